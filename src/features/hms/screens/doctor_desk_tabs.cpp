// The doctor desk's four tabs and what they save: vital signs, the SOAP note, the prescription with its
// Add Medication dialog, and the lab order.

#include "features/hms/screens/doctor_desk_screen.h"

#include "core/settled_result.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace kelvora {

namespace {

// The message is the notification's main text and the title travels as an option, so the argument
// order here differs from the order AppNotification::show takes.
void toast(QWidget* on, AppNotificationType type, const QString& title, const QString& message)
{
    AppNotification::show(on, message, type, {.title = title});
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: %1;").arg(AppColors::text.name()));
    return label;
}

// Stacks a label over an input and returns the box that holds both. Adding the field to the box's
// layout makes the box its parent, so the caller places and owns one widget, and the field goes
// when the box goes. The field gets the stretch, so extra height goes to the input and the label
// keeps its own.
QWidget* captioned(const QString& caption, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(caption, box);
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(AppColors::textSecondary.name()));
    column->addWidget(label);
    column->addWidget(field, 1);
    return box;
}

// Reads one value of a prescription line for display. A key that is absent and a key that holds
// null both give an empty string, so an incomplete line still fills its row with blank cells.
QString lineText(const json& line, const char* key)
{
    const json* v = jsonField(line, key);
    return v && !v->is_null() ? jsonText(*v) : QString();
}

} // namespace

// --- Vitals and the note ---

QWidget* DoctorDeskScreen::buildVitalsTab()
{
    // The page is made without a parent, so whoever calls this has to place it in a parent, which
    // then owns it and the inputs inside.
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(16, 16, 16, 16);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    // Each row holds caption, placeholder and object name. The row number is also the index into
    // m_vitals, and typedVitals, fillVitals and the field number of a reported problem all rely on
    // this order, so moving a row means changing those too. The texts are read as UTF-8 because
    // the degree sign takes two bytes, which Latin-1 would show as two characters.
    const char* labels[4][3] = {{"Blood Pressure (mmHg)", "e.g. 120/80", "vitalsBloodPressure"},
                                {"Heart Rate (bpm)", "e.g. 72", "vitalsHeartRate"},
                                {"Temperature (°F)", "e.g. 98.6", "vitalsTemperature"},
                                {"Weight (kg)", "e.g. 70.5", "vitalsWeight"}};
    // The index fixes the place in a grid two columns wide: i = 2 gives row 1, column 0, so
    // temperature sits under blood pressure. The Enter handler takes i by value, since the loop
    // variable is gone by the time a key is pressed; the last field gets no handler because
    // nothing follows it.
    for (int i = 0; i < 4; ++i) {
        m_vitals[i] = new QLineEdit(tab);
        m_vitals[i]->setObjectName(QString::fromLatin1(labels[i][2]));
        m_vitals[i]->setPlaceholderText(QString::fromUtf8(labels[i][1]));
        m_vitals[i]->setStyleSheet(hmsFieldStyle());
        grid->addWidget(captioned(QString::fromUtf8(labels[i][0]), m_vitals[i], tab), i / 2, i % 2);
        if (i > 0)
            QWidget::setTabOrder(m_vitals[i - 1], m_vitals[i]);
        // Enter moves on to the next field, as the keyboard's next action.
        if (i < 3)
            connect(m_vitals[i], &QLineEdit::returnPressed, this, [this, i] { m_vitals[i + 1]->setFocus(); });
    }
    column->addLayout(grid);
    m_saveVitals = hmsPrimaryButton(QStringLiteral("Save Vitals"), QStringLiteral("deskSaveVitals"), tab);
    connect(m_saveVitals, &QPushButton::clicked, this, [this] { saveVitals(); });
    column->addWidget(m_saveVitals, 0, Qt::AlignLeft);
    column->addStretch(1);
    return tab;
}

QWidget* DoctorDeskScreen::buildNotesTab()
{
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    // Same layout as the table of the vitals tab: the row number is the index into m_notes, which
    // typedNotes and fillNotes map to the four parts of the note. These texts are plain ASCII, so
    // reading them as Latin-1 is enough.
    const char* labels[4][3] = {{"Subjective", "Chief complaints and patient reported symptoms...", "noteSubjective"},
                                {"Objective", "Physical examination findings, vitals summary...", "noteObjective"},
                                {"Assessment", "Diagnosis or medical impression...", "noteAssessment"},
                                {"Plan", "Treatment plan, further tests, patient education...", "notePlan"}};
    for (int i = 0; i < 4; ++i) {
        m_notes[i] = new QPlainTextEdit(tab);
        m_notes[i]->setObjectName(QString::fromLatin1(labels[i][2]));
        m_notes[i]->setPlaceholderText(QString::fromLatin1(labels[i][1]));
        // Tab would otherwise insert a tab character into the note; with this it moves to the next
        // section, so the whole note can be filled in from the keyboard.
        m_notes[i]->setTabChangesFocus(true);
        m_notes[i]->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 8px; padding: 4px; background: white; }"
                                                 "QPlainTextEdit:focus { border: 2px solid %2; }")
                                      .arg(AppColors::border.name(), AppColors::primary.name()));
        // Every section has the same stretch, so the four editors share the height of the tab
        // equally.
        column->addWidget(captioned(QString::fromLatin1(labels[i][0]), m_notes[i], tab), 1);
    }
    m_saveNotes = hmsPrimaryButton(QStringLiteral("Save Notes"), QStringLiteral("deskSaveNotes"), tab);
    connect(m_saveNotes, &QPushButton::clicked, this, [this] { saveNotes(); });
    column->addWidget(m_saveNotes, 0, Qt::AlignLeft);
    return tab;
}

// The struct is filled by position, not by name: blood pressure, heart rate, temperature, weight.
// It must match the order buildVitalsTab uses for m_vitals. The texts are returned as typed;
// checking them is left to saveVitals.
hms::VitalsTexts DoctorDeskScreen::typedVitals() const
{
    return {m_vitals[0]->text(), m_vitals[1]->text(), m_vitals[2]->text(), m_vitals[3]->text()};
}

// Filled by position as well: subjective, objective, assessment, plan, the order in which
// buildNotesTab creates the editors.
hms::NoteTexts DoctorDeskScreen::typedNotes() const
{
    return {m_notes[0]->toPlainText(), m_notes[1]->toPlainText(), m_notes[2]->toPlainText(), m_notes[3]->toPlainText()};
}

// The inverse of typedVitals: filling from a set of texts and reading the fields back gives the
// same texts, as long as both use the same indices. It replaces whatever is typed at the moment.
void DoctorDeskScreen::fillVitals(const hms::VitalsTexts& t)
{
    m_vitals[0]->setText(t.bloodPressure);
    m_vitals[1]->setText(t.heartRate);
    m_vitals[2]->setText(t.temperature);
    m_vitals[3]->setText(t.weight);
}

// Replaces the text of all four editors, so anything typed and not yet saved is lost. setPlainText
// also clears the undo history, which means the old text can't be brought back with undo.
void DoctorDeskScreen::fillNotes(const hms::NoteTexts& t)
{
    m_notes[0]->setPlainText(t.subjective);
    m_notes[1]->setPlainText(t.objective);
    m_notes[2]->setPlainText(t.assessment);
    m_notes[3]->setPlainText(t.plan);
}

QCoro::Task<void> DoctorDeskScreen::saveVitals()
{
    // The notes, prescription, finalize and lab order actions test the same flag, so while one of
    // them is running none of the others starts.
    if (m_saving)
        co_return;
    // The same values as last saved are sent too: a repeat measurement is a new record of its own.
    const hms::VitalsTexts typed = typedVitals();
    // A field that cannot be read is refused with what it takes: nothing typed is left out unseen.
    if (const std::optional<hms::VitalsProblem> problem = hms::vitalsProblem(typed)) {
        toast(this, AppNotificationType::Warning, QStringLiteral("Vitals Not Saved"), problem->message);
        // The problem's field number is used directly as an index into m_vitals, so it has to stay
        // within 0 to 3 and follow the order of the form. The text is selected so that typing
        // replaces the refused value at once.
        m_vitals[problem->field]->setFocus();
        m_vitals[problem->field]->selectAll();
        co_return;
    }
    // Taken before the first suspension, because the screen can be closed while the reply is on
    // its way. After each co_await it is tested before any member is touched, and when the screen
    // is gone the coroutine ends without a toast or a reset of the saving state.
    const hms::StillShown<DoctorDeskScreen> self(this);
    setSaving(true);
    // The request is a local of the coroutine, so it stays alive in the coroutine's frame until
    // the reply has come.
    const CreateVitalsRequest request = hms::vitalsRequest(m_encounterId, typed);
    const Result<VitalSignDto> saved = co_await settled(m_service.addVitals(request));
    if (!self)
        co_return;
    if (saved.isFailure()) {
        toast(this, AppNotificationType::Error, QStringLiteral("Error Saving Vitals"), saved.failure().message);
    } else {
        // Records the texts that were sent, not what the fields hold now. If the heart rate went
        // from 72 to 80 while the save was running, 72 is what counts as saved and 80 is still a
        // change.
        m_savedVitals = typed;
        toast(this, AppNotificationType::Success, QStringLiteral("Vitals Saved"),
              QStringLiteral("Patient vital signs have been successfully updated."));
    }
    setSaving(false);
}

QCoro::Task<void> DoctorDeskScreen::saveNotes()
{
    // A press while a save runs sends nothing; a note as last saved is sent again.
    if (m_saving)
        co_return;
    // Unlike the vitals, the note is not checked here, so empty sections are passed on as they
    // are. The copy is taken before the wait and becomes m_savedNotes on success, so text typed
    // meanwhile isn't counted as saved.
    const hms::NoteTexts typed = typedNotes();
    const hms::StillShown<DoctorDeskScreen> self(this);
    setSaving(true);
    const CreateClinicalNoteRequest request = hms::noteRequest(m_encounterId, hms::deskDoctorId(m_encounter), typed);
    const Result<ClinicalNoteDto> saved = co_await settled(m_service.addClinicalNote(request));
    if (!self)
        co_return;
    if (saved.isFailure()) {
        toast(this, AppNotificationType::Error, QStringLiteral("Error Saving Notes"), saved.failure().message);
    } else {
        m_savedNotes = typed;
        toast(this, AppNotificationType::Success, QStringLiteral("Notes Saved"), QStringLiteral("Clinical notes have been saved to encounter."));
    }
    setSaving(false);
}

// --- The prescription ---

QWidget* DoctorDeskScreen::buildPrescriptionTab()
{
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->addWidget(heading(QStringLiteral("Prescriptions"), tab));
    top->addStretch(1);
    QPushButton* add = hmsSecondaryButton(QStringLiteral("Add Medication"), QStringLiteral("deskAddMedication"), tab);
    add->setIcon(shellIcon(QStringLiteral("add"), AppColors::primary, 16));
    connect(add, &QPushButton::clicked, this, [this] { showAddMedicationDialog(); });
    top->addWidget(add);
    column->addLayout(top);
    m_rxEmpty = new QLabel(QStringLiteral("No prescriptions yet. Add medications below."), tab);
    m_rxEmpty->setObjectName(QStringLiteral("deskRxEmpty"));
    m_rxEmpty->setAlignment(Qt::AlignCenter);
    m_rxEmpty->setStyleSheet(QStringLiteral("color: %1; padding: 24px;").arg(AppColors::textGrey.name()));
    column->addWidget(m_rxEmpty);
    // The model has the screen as its parent, because a Qt view does not take ownership of the
    // model it is given.
    m_rxModel = new TextTableModel({QStringLiteral("Medicine"), QStringLiteral("Dosage"), QStringLiteral("Frequency"),
                                    QStringLiteral("Duration"), QStringLiteral("Route"), QStringLiteral("Action")},
                                   this);
    m_rxTable = new TextTableView(tab);
    m_rxTable->setObjectName(QStringLiteral("deskRxTable"));
    m_rxTable->setModel(m_rxModel);
    // The medicine takes what the short columns leave after their contents.
    m_rxTable->fitColumns({0});
    // The row number serves as the index into m_lines. That holds because showLines makes one row
    // per line in the same order.
    connect(m_rxTable, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int) { removeLine(index.row()); });
    column->addWidget(m_rxTable, 1);
    auto* buttons = new QHBoxLayout;
    m_savePrescription = hmsPrimaryButton(QStringLiteral("Save Prescription"), QStringLiteral("deskSavePrescription"), tab);
    connect(m_savePrescription, &QPushButton::clicked, this, [this] { savePrescription(); });
    m_finalize = hmsSecondaryButton(QStringLiteral("Finalize"), QStringLiteral("deskFinalize"), tab);
    connect(m_finalize, &QPushButton::clicked, this, [this] { finalizePrescription(); });
    buttons->addWidget(m_savePrescription);
    buttons->addWidget(m_finalize);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Comes last because it writes to the model, the empty label and the table, all of which have
    // to exist. It also sets the first state: with no lines the label shows and the table is
    // hidden.
    showLines();
    return tab;
}

// Rebuilds the whole table from m_lines, which is the one source for the rows. Whatever changes
// m_lines has to call this afterwards, as addLine and removeLine do; otherwise the row numbers
// used for removal no longer match the lines.
void DoctorDeskScreen::showLines()
{
    std::vector<TableRow> rows;
    for (const json& line : m_lines) {
        const TableCell remove = TableCell::iconButtons({{QStringLiteral("delete"), QStringLiteral("Remove"), AppColors::error}});
        // The cells follow the column headings set in buildPrescriptionTab. The instructions have
        // no column, but they stay in the line and are sent with it.
        rows.push_back({TableCell::strong(lineText(line, "drugName")), TableCell::plain(lineText(line, "dosage")),
                        TableCell::plain(lineText(line, "frequency")), TableCell::plain(lineText(line, "duration")),
                        TableCell::plain(lineText(line, "route")), remove});
    }
    m_rxModel->setRows(std::move(rows));
    m_rxEmpty->setVisible(m_lines.empty());
    m_rxTable->setVisible(!m_lines.empty());
}

void DoctorDeskScreen::addLine(json line)
{
    m_lines.push_back(std::move(line));
    showLines();
}

// Rows outside the list are ignored, including the -1 that an invalid model index gives. Only the
// lines on screen change: m_savedLines keeps its old content, and that difference is how
// finalizePrescription knows there is something to save.
void DoctorDeskScreen::removeLine(int row)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    m_lines.erase(m_lines.begin() + row);
    showLines();
}

// Collects one medication and appends it to the lines on screen; nothing is sent until the
// prescription is saved. The function returns while the dialog is still open, so the dialog lives
// on the heap and deletes itself when closed.
void DoctorDeskScreen::showAddMedicationDialog()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("addMedicationDialog"));
    dialog->setWindowTitle(QStringLiteral("Add Medication"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(380);
    auto* form = new QFormLayout(dialog);
    const auto field = [&](const char* name, const QString& hint) {
        auto* edit = new QLineEdit(dialog);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(hint);
        return edit;
    };
    QLineEdit* drug = field("medDrugName", {});
    QLineEdit* dosage = field("medDosage", QStringLiteral("e.g. 500mg"));
    auto* frequency = new QComboBox(dialog);
    frequency->setObjectName(QStringLiteral("medFrequency"));
    frequency->addItems({QStringLiteral("OD"), QStringLiteral("BD"), QStringLiteral("TDS"), QStringLiteral("QID"), QStringLiteral("SOS")});
    QLineEdit* duration = field("medDuration", QStringLiteral("e.g. 5 days"));
    auto* route = new QComboBox(dialog);
    route->setObjectName(QStringLiteral("medRoute"));
    route->addItems({QStringLiteral("Oral"), QStringLiteral("IV"), QStringLiteral("IM"), QStringLiteral("Topical"), QStringLiteral("Sublingual")});
    QLineEdit* instructions = field("medInstructions", {});
    form->addRow(QStringLiteral("Drug Name"), drug);
    form->addRow(QStringLiteral("Dosage"), dosage);
    form->addRow(QStringLiteral("Frequency"), frequency);
    form->addRow(QStringLiteral("Duration"), duration);
    form->addRow(QStringLiteral("Route"), route);
    form->addRow(QStringLiteral("Instructions"), instructions);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("medOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("medCancel"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The handler copies the pointers to the inputs, since the local variables are gone when OK is
    // pressed. The inputs are children of the dialog, and the dialog is also the connection's
    // context, so the handler can't run after they are deleted.
    connect(buttons, &QDialogButtonBox::accepted, dialog, [=, this] {
        // The keys have to match those showLines reads, because a key spelled differently would
        // show as a blank cell rather than an error.
        json line = json::object();
        line["drugName"] = drug->text().toStdString();
        line["dosage"] = dosage->text().toStdString();
        line["frequency"] = frequency->currentText().toStdString();
        line["duration"] = duration->text().toStdString();
        line["route"] = route->currentText().toStdString();
        line["instructions"] = instructions->text().toStdString();
        addLine(std::move(line));
        // The button box only signals that OK was pressed, so the dialog has to be closed here.
        // The line is added first, while the inputs it was read from still exist. Cancel goes
        // straight to reject and adds nothing.
        dialog->accept();
    });
    // Blocks input to the desk's window but returns at once, without a nested event loop.
    dialog->open();
}

// The shared sending step of savePrescription and finalizePrescription. It leaves the saving state
// to its callers, which set it before the call and clear it after. False means either a failure,
// already reported here by a toast, or a screen that is gone, so a caller has to test its own
// guard before it acts on the result.
QCoro::Task<bool> DoctorDeskScreen::sendPrescription()
{
    const hms::StillShown<DoctorDeskScreen> self(this);
    // A copy, because lines can be added or removed while the request is on its way. What was sent
    // becomes m_savedLines, so a line added meanwhile still counts as unsaved: two lines sent and
    // a third added leaves m_lines with three and m_savedLines with two.
    const std::vector<json> lines = m_lines;
    const json body = hms::prescriptionBody(m_encounterId, m_encounter, lines);
    const Result<json> saved = co_await settled(m_service.createPrescription(body));
    if (!self)
        co_return false;
    if (saved.isFailure()) {
        toast(this, AppNotificationType::Error, QStringLiteral("Error Saving Prescription"), saved.failure().message);
        co_return false;
    }
    // Replaces the id of any earlier save, so finalizing acts on the latest prescription. The
    // reply may bring no id, which is why finalizePrescription tests for one again after sending.
    m_prescriptionId = readOptString(saved.data(), "id");
    m_savedLines = lines;
    co_return true;
}

QCoro::Task<void> DoctorDeskScreen::savePrescription()
{
    // Every save makes a new prescription on the server; a press while one is on its way is ignored.
    if (m_saving)
        co_return;
    const hms::StillShown<DoctorDeskScreen> self(this);
    setSaving(true);
    // Only success is reported below, since sendPrescription has already shown a toast for a
    // failure.
    const bool saved = co_await sendPrescription();
    if (!self)
        co_return;
    if (saved)
        toast(this, AppNotificationType::Success, QStringLiteral("Prescription Saved"), QStringLiteral("Prescription draft saved successfully."));
    setSaving(false);
}

QCoro::Task<void> DoctorDeskScreen::finalizePrescription()
{
    // Does nothing until a save has brought back an id, so a first prescription has to be saved
    // before it can be finalized.
    if (m_saving || !m_prescriptionId)
        co_return;
    const hms::StillShown<DoctorDeskScreen> self(this);
    setSaving(true);
    // Lines changed since the last save are saved first, so that what is finalized is what the table shows.
    if (m_lines != m_savedLines) {
        const bool saved = co_await sendPrescription();
        if (!self)
            co_return;
        // Stops when the save failed or its reply had no id. The screen still exists on this path,
        // so the saving state has to be cleared before leaving, or the save actions would stay
        // blocked.
        if (!saved || !m_prescriptionId) {
            setSaving(false);
            co_return;
        }
    }
    // Read only after the possible save above, because that save puts a new id in place. The local
    // copy also keeps the id unchanged while the call is suspended.
    const QString id = *m_prescriptionId;
    const Result<void> finalized = co_await m_service.finalizePrescription(id);
    if (!self)
        co_return;
    if (finalized.isFailure())
        toast(this, AppNotificationType::Error, QStringLiteral("Error Finalizing Prescription"), finalized.failure().message);
    else
        toast(this, AppNotificationType::Success, QStringLiteral("Prescription Finalized"),
              QStringLiteral("Prescription finalized and ready for pharmacy dispensing."));
    setSaving(false);
}

// --- Lab orders ---

QWidget* DoctorDeskScreen::buildLabTab()
{
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(heading(QStringLiteral("Order Lab Tests"), tab));
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    m_labList = new QListWidget(tab);
    m_labList->setObjectName(QStringLiteral("deskLabCatalogue"));
    m_labList->setFixedHeight(300);
    m_labList->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid %1; border-radius: 8px; }").arg(AppColors::border.name()));
    // Ticks made by the user arrive here. The list row is the index into m_catalogue, since
    // showLabTests adds one item per test in the same order. itemChanged fires for any change to
    // an item, not just its tick, so the state is compared with the selection and a change that
    // leaves the tick as it was does nothing.
    connect(m_labList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int at = m_labList->row(item);
        if (at < 0 || at >= int(m_catalogue.size()))
            return;
        const bool ticked = item->checkState() == Qt::Checked;
        if (ticked != hms::isTicked(m_selection, m_catalogue[size_t(at)].id))
            tick(m_catalogue[size_t(at)], ticked);
    });
    row->addWidget(m_labList, 1, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    auto* sub = new QLabel(QStringLiteral("Selected Tests"), tab);
    sub->setStyleSheet(QStringLiteral("font-weight: 700;"));
    right->addWidget(sub);
    m_noneSelected = new QLabel(QStringLiteral("No tests selected."), tab);
    m_noneSelected->setObjectName(QStringLiteral("deskLabNone"));
    m_noneSelected->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textGrey.name()));
    right->addWidget(m_noneSelected);
    // The second column holds the remove button and has no title; the header is hidden below, so
    // the titles here mainly fix the number of columns.
    m_selectedModel = new TextTableModel({QStringLiteral("Test"), QString()}, this);
    m_selectedTable = new TextTableView(tab);
    m_selectedTable->setObjectName(QStringLiteral("deskLabSelected"));
    m_selectedTable->setModel(m_selectedModel);
    m_selectedTable->horizontalHeader()->hide();
    m_selectedTable->fitColumns({0});
    connect(m_selectedTable, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int) {
        if (index.row() >= 0 && index.row() < int(m_selection.size()))
            tick(m_selection[size_t(index.row())], false);
    });
    right->addWidget(m_selectedTable, 1);
    m_submitLab = hmsPrimaryButton(QStringLiteral("Submit Lab Order"), QStringLiteral("deskSubmitLab"), tab);
    connect(m_submitLab, &QPushButton::clicked, this, [this] { submitLabOrder(); });
    right->addWidget(m_submitLab, 0, Qt::AlignLeft);
    row->addLayout(right, 1);
    column->addLayout(row, 1);
    // Called once the list, the selected table and the submit button exist, as it uses all three.
    showLabTests();
    return tab;
}

// Both ways of changing the selection, a tick in the catalogue and the remove button on the right,
// come through here. Redrawing both sides from m_selection is what clears the tick in the list
// when a test is removed on the right.
void DoctorDeskScreen::tick(const LabTestMasterDto& test, bool ticked)
{
    hms::tickTest(m_selection, test, ticked);
    showLabTests();
}

void DoctorDeskScreen::showLabTests()
{
    // Setting a check state emits itemChanged, whose handler can call tick and so come back into
    // this function. Blocking the list's signals for the whole redraw keeps changes made by code
    // apart from those made by the user.
    const QSignalBlocker quiet(m_labList);
    // Items are rebuilt only when their number differs from the catalogue's, as after the first
    // load, when the list goes from none to one per test. A plain tick keeps the items, and so the
    // scroll position, and the item whose signal is being handled isn't deleted under its handler.
    if (m_labList->count() != int(m_catalogue.size())) {
        m_labList->clear();
        for (const LabTestMasterDto& test : m_catalogue) {
            // Giving the list as parent appends the item and hands it over to the list, so clear()
            // above deletes it.
            auto* item = new QListWidgetItem(test.testName + QLatin1Char('\n') + test.testCode, m_labList);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        }
    }
    // The block above has made the counts equal, so each row is a valid index into m_catalogue.
    for (int i = 0; i < m_labList->count(); ++i)
        m_labList->item(i)->setCheckState(hms::isTicked(m_selection, m_catalogue[size_t(i)].id) ? Qt::Checked : Qt::Unchecked);
    std::vector<TableRow> rows;
    for (const LabTestMasterDto& test : m_selection) {
        const TableCell remove = TableCell::iconButtons({{QStringLiteral("close"), QStringLiteral("Remove"), AppColors::error}});
        rows.push_back({TableCell::plain(test.testName), remove});
    }
    m_selectedModel->setRows(std::move(rows));
    m_noneSelected->setVisible(m_selection.empty());
    m_selectedTable->setVisible(!m_selection.empty());
    // Tested first so that no button is refreshed before buildLabTab has made the submit button.
    if (m_submitLab)
        refreshButtons();
}

// Fetches the tests that can be ordered. A failure is only logged: the catalogue already held,
// empty or not, stays in use and the doctor sees no message.
QCoro::Task<void> DoctorDeskScreen::loadLabTests()
{
    const hms::StillShown<DoctorDeskScreen> self(this);
    const Result<json> reply = co_await m_service.getLabTests();
    if (!self)
        co_return;
    // The tests are gathered in a local list and moved into m_catalogue only once all of them have
    // been read. If one entry throws while being read, the whole reply is dropped and the list on
    // screen doesn't change.
    std::vector<LabTestMasterDto> tests;
    try {
        // A failed call and a reply of the wrong shape are thrown too, so they end in the same
        // handler as an entry that can't be read. The expected shape is an object whose "data" is
        // an array.
        if (reply.isFailure())
            throw std::runtime_error(reply.failure().message.toStdString());
        const json* data = jsonField(reply.data(), "data");
        if (!data || !data->is_array())
            throw std::runtime_error("the reply has no list of tests");
        for (const json& t : *data)
            tests.push_back(LabTestMasterDto::fromJson(t));
    } catch (const std::exception& e) {
        qDebug().noquote() << "Error loading lab tests: " << e.what();
        co_return;
    }
    m_catalogue = std::move(tests);
    showLabTests();
}

QCoro::Task<void> DoctorDeskScreen::submitLabOrder()
{
    if (m_saving || m_selection.empty())
        co_return;
    const hms::StillShown<DoctorDeskScreen> self(this);
    setSaving(true);
    CreateLabOrderRequest request;
    // Without a loaded encounter the patient id is sent empty, while the encounter id comes from
    // the screen itself.
    request.patientId = m_encounter ? m_encounter->patientId : QString();
    request.encounterId = m_encounterId;
    request.orderingDoctorId = hms::deskDoctorId(m_encounter);
    request.testMasterIds = hms::testIds(m_selection);
    const Result<json> created = co_await settled(m_service.createLabOrder(request));
    if (!self)
        co_return;
    if (created.isFailure()) {
        toast(this, AppNotificationType::Error, QStringLiteral("Error Creating Lab Order"), created.failure().message);
    } else {
        toast(this, AppNotificationType::Success, QStringLiteral("Lab Order Created"), QStringLiteral("Lab test requisition submitted successfully."));
        // Only the tests the order carried leave the selection: one ticked while it was sent stays
        // ticked, for the next order.
        const std::vector<QString> ordered = request.testMasterIds;
        // If tests A and B were sent and C was ticked during the wait, A and B go and C stays.
        // After a failed order this is not reached, so the selection is kept and can be submitted
        // again.
        std::erase_if(m_selection, [&](const LabTestMasterDto& test) {
            return std::find(ordered.begin(), ordered.end(), test.id) != ordered.end();
        });
        // The selection was changed directly and not through tick, so both sides have to be
        // redrawn here.
        showLabTests();
    }
    setSaving(false);
}

} // namespace kelvora
