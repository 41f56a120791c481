#pragma once

// The hospital's wards and beds set up in one dialog: create a ward (name and type), open a ward's row to
// see its beds as tiles, add a bed (number and daily rent) in a small dialog of its own, delete a bed
// that is not occupied and a ward whose beds are all free, each after a question. It shows the hospital
// holder's ward list and redraws with every reload of it; every change reloads the list before its toast.

#include "features/hms/providers/hms_provider.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QSet>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace kelvora {

class LabelledField;
class SendButton;

class WardConfigDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int minWidth = 480;
    static constexpr int maxWidth = 760;

    WardConfigDialog(HmsNotifier& hms, HmsService& service, QWidget* parent = nullptr);
    ~WardConfigDialog() override;

    QLineEdit* wardName() const { return m_name; }
    QComboBox* wardType() const { return m_type; }
    SendButton* addWardButton() const { return m_addWard; }
    bool isAdding() const { return m_adding; }
    // Opens or closes a ward's row of beds.
    void setExpanded(const QString& wardId, bool expanded);

    QCoro::Task<void> addWard();
    void openAddBed(const WardDto& ward);
    QCoro::Task<void> confirmDeleteBed(BedDto bed);
    QCoro::Task<void> confirmDeleteWard(WardDto ward);

    // The add-bed dialog's hint: "e.g. " and the first three letters of the ward's name in capitals + "-01".
    static QString bedNumberHint(const QString& wardName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showWards();
    QWidget* wardRow(const WardDto& ward, int columns);

    HmsNotifier& m_hms;
    HmsService& m_service;
    bool m_adding = false;
    int m_shownRevision = -1;
    int m_shownColumns = 0;
    QSet<QString> m_expanded;

    QLabel* m_subtitle = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    SendButton* m_addWard = nullptr;
    QLabel* m_listHeading = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QLabel* m_footer = nullptr;
};

// The add-bed dialog of one ward: a bed number and a daily rent (a number of 0 or more), added through
// the holder, which then reloads the wards.
class AddBedDialog : public QDialog {
    Q_OBJECT
public:
    AddBedDialog(WardDto ward, HmsNotifier& hms, QWidget* parent = nullptr);
    ~AddBedDialog() override;

    QLineEdit* bedNumber() const { return m_number; }
    QLineEdit* rent() const { return m_rent; }
    SendButton* addButton() const { return m_add; }
    QCoro::Task<void> add();

private:
    WardDto m_ward;
    HmsNotifier& m_hms;
    bool m_saving = false;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_rent = nullptr;
    SendButton* m_add = nullptr;
};

} // namespace kelvora
