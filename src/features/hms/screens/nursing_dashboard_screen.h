#pragma once

// The nurses' view of the inpatients: every occupied bed with its patient from the hospital holder's ward
// list, three counters (patients, vitals due, admitted today), and per patient a vital signs form and a
// shift note form. Neither form can be stored yet: saving says so instead of pretending it was kept.

#include "features/hms/logic/nursing_rows.h"
#include "features/hms/providers/hms_provider.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace kelvora {

class KpiCard;
class LoadStateStack;
class ProviderContainer;
class TextTableModel;
class TextTableView;

class NursingDashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit NursingDashboardScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    explicit NursingDashboardScreen(HmsNotifier& hms, QWidget* parent = nullptr);

    const std::vector<hms::Inpatient>& inpatients() const { return m_inpatients; }
    TextTableModel* table() const { return m_table; }
    TextTableView* tableView() const { return m_tableView; }

    void showVitalsDialog(const QString& bedNumber, const QString& patient);
    void showNotesDialog(const QString& bedNumber, const QString& patient);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();

    HmsNotifier& m_hms;
    bool m_firstShown = false;
    std::vector<hms::Inpatient> m_inpatients;
    LoadStateStack* m_body = nullptr;
    KpiCard* m_kpis[3] = {};
    TextTableModel* m_table = nullptr;
    TextTableView* m_tableView = nullptr;
};

// The vital signs form of one bed: four fields with example values as hints.
class VitalsDialog : public QDialog {
    Q_OBJECT
public:
    VitalsDialog(const QString& bedNumber, const QString& patient, QWidget* parent = nullptr);
    QLineEdit* field(int i) const { return m_fields[i]; }

private:
    QLineEdit* m_fields[4] = {};
};

// The shift note form of one bed.
class NursingNoteDialog : public QDialog {
    Q_OBJECT
public:
    NursingNoteDialog(const QString& bedNumber, const QString& patient, QWidget* parent = nullptr);
    QPlainTextEdit* note() const { return m_note; }

private:
    QPlainTextEdit* m_note = nullptr;
};

} // namespace kelvora
