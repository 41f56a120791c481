#pragma once

// The record of one clinical encounter: the notes already written on the left, and four tabs on the
// right where the doctor records vital signs and a SOAP note, writes the prescription and orders lab
// tests. "Save Draft" and Ctrl+S save what the current tab holds (vitals, note, or the prescription on
// both of the last two tabs); "End Encounter" closes the encounter on the server and the desk. One
// saving flag guards every request of the desk.
//
// A closed encounter opens read-only: its record is shown, every field and action of the tabs is
// disabled, and neither a save nor End Encounter is sent.
//
// The desk remembers what each tab held when it was last loaded or saved: Esc and the page's close ask
// first when a tab holds changes that would be lost (the back arrow and End Encounter leave at once),
// and Finalize saves changed prescription lines before it finalizes.

#include "features/hms/logic/doctor_desk_rules.h"
#include "features/hms/services/hms_service.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QListWidget;
class QTabWidget;
class QVBoxLayout;

namespace kelvora {

class LoadStateStack;
class SendButton;
class TextTableModel;
class TextTableView;

class DoctorDeskScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { vitalsTab = 0, notesTab = 1, prescriptionTab = 2, labTab = 3 };

    DoctorDeskScreen(HmsService& service, QString encounterId, QWidget* parent = nullptr);
    ~DoctorDeskScreen() override;

    QString encounterId() const { return m_encounterId; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    // The loaded encounter has been closed: the desk only shows it.
    bool isClosed() const { return m_closed; }
    const std::optional<QString>& prescriptionId() const { return m_prescriptionId; }
    const std::vector<json>& prescriptionLines() const { return m_lines; }
    const std::vector<LabTestMasterDto>& selectedTests() const { return m_selection; }
    const std::vector<LabTestMasterDto>& labCatalogue() const { return m_catalogue; }

    // The tabs whose content differs from what was last loaded or saved ("Vitals", "Clinical Notes",
    // "E-Prescriptions", "Lab Orders"); empty when nothing would be lost.
    QStringList unsavedTabs() const;

    QCoro::Task<void> loadEncounter();
    QCoro::Task<void> saveEncounter(); // by the selected tab
    QCoro::Task<void> saveVitals();
    QCoro::Task<void> saveNotes();
    QCoro::Task<void> savePrescription();
    QCoro::Task<void> finalizePrescription();
    QCoro::Task<void> submitLabOrder();
    QCoro::Task<void> endEncounter();
    // Asks before the desk goes with unsaved changes; closes it when the user agrees.
    QCoro::Task<void> askToLeave();
    // For the page that holds the desk (Esc, the window's close): true when it may close now; otherwise
    // asks, and closes the desk itself when the user agrees. The back arrow leaves without asking.
    bool mayLeave();

    // Adds a medication line as the Add Medication dialog's OK does.
    void addLine(json line);
    void removeLine(int row);
    void tick(const LabTestMasterDto& test, bool ticked);

private:
    void build();
    QWidget* buildHistoryPanel(QWidget* parent);
    QWidget* buildVitalsTab();
    QWidget* buildNotesTab();
    QWidget* buildPrescriptionTab();
    QWidget* buildLabTab();
    void showHistory();
    void showLines();
    void showLabTests();
    void setSaving(bool saving);
    void refreshButtons();
    hms::VitalsTexts typedVitals() const;
    hms::NoteTexts typedNotes() const;
    void fillVitals(const hms::VitalsTexts& texts);
    void fillNotes(const hms::NoteTexts& texts);
    QCoro::Task<bool> sendPrescription();
    QCoro::Task<bool> confirmLosing(QString action);
    QCoro::Task<void> loadLabTests();
    void showAddMedicationDialog();

    HmsService& m_service;
    QString m_encounterId;
    bool m_loading = true;
    bool m_saving = false;
    bool m_leaving = false;
    bool m_closed = false;
    std::optional<QString> m_error;
    std::optional<HmsEncounterDto> m_encounter;
    std::vector<json> m_lines;
    std::vector<json> m_savedLines;
    std::optional<QString> m_prescriptionId;
    std::vector<LabTestMasterDto> m_catalogue;
    std::vector<LabTestMasterDto> m_selection;
    hms::VitalsTexts m_savedVitals;
    hms::NoteTexts m_savedNotes;

    SendButton* m_saveDraft = nullptr;
    QPushButton* m_end = nullptr;
    LoadStateStack* m_body = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_closedNotice = nullptr;
    QVBoxLayout* m_historyList = nullptr;
    QLineEdit* m_vitals[4] = {};
    QPlainTextEdit* m_notes[4] = {};
    QPushButton* m_saveVitals = nullptr;
    QPushButton* m_saveNotes = nullptr;
    QLabel* m_rxEmpty = nullptr;
    TextTableModel* m_rxModel = nullptr;
    TextTableView* m_rxTable = nullptr;
    QPushButton* m_savePrescription = nullptr;
    QPushButton* m_finalize = nullptr;
    QListWidget* m_labList = nullptr;
    TextTableModel* m_selectedModel = nullptr;
    TextTableView* m_selectedTable = nullptr;
    QLabel* m_noneSelected = nullptr;
    QPushButton* m_submitLab = nullptr;
};

} // namespace kelvora
