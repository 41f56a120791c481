#pragma once

// The search card at the top of a new medicine's form: one field searching the local stock and the
// master catalogue, the hits listed below it (a box at most 280 px high that scrolls), chosen by click or
// by keyboard (Down, Up, Enter). Choosing fills the form and says where the details came from.

#include <QAbstractListModel>
#include <QFrame>
#include <QStringList>

#include <optional>

class QLineEdit;
class QListView;
class QToolButton;

namespace kelvora {

class BusyMark;
class MedicineFormNotifier;

class MasterHitsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HighlightRole = Qt::UserRole + 1, FromMasterRole, DetailRole, BadgeRole };
    explicit MasterHitsModel(MedicineFormNotifier& form, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void reload();
    std::optional<int> highlight() const { return m_highlight; }
    void setHighlight(std::optional<int> row);

private:
    MedicineFormNotifier& m_form;
    std::optional<int> m_highlight;
};

class MasterSearchCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 72;
    static constexpr int kBoxHeight = 280;

    MasterSearchCard(MedicineFormNotifier& form, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QListView* hitList() const { return m_list; }
    std::optional<int> highlight() const { return m_model->highlight(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stateChanged();
    void moveHighlight(int step);
    void scrollToSelected();
    void choose(int row);

    MedicineFormNotifier& m_form;
    QLineEdit* m_field;
    QToolButton* m_clear;
    BusyMark* m_busy;
    QListView* m_list;
    MasterHitsModel* m_model;
    QStringList m_shown; // the hits the list holds
};

} // namespace kelvora
