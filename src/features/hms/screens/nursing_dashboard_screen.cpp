/*
 * Shows the inpatients found in the shared ward state as counters and a table, and opens a vital
 * signs or note form for a row. The screen asks the notifier for wards when first shown and on
 * Refresh; the answer comes back through the changed signal, which runs showState(). That method
 * rebuilds m_inpatients, the counters and the rows together, because a row's buttons find their
 * patient by row number. The forms receive the bed number and patient name as text and do not
 * touch the notifier.
 */
#include "features/hms/screens/nursing_dashboard_screen.h"

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/logic/hms_texts.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

using namespace hms;

const QString kNotStored = QStringLiteral("Nursing entries are not stored yet.");

// The frame of the two forms: a title with its icon, the patient, the fields, "Cancel" and the save button.
QVBoxLayout* formFrame(QDialog* dialog, const QString& icon, const QColor& colour, const QString& title, const QString& patient,
                       const QString& save, QPushButton** saveButton)
{
    // Callers must set the dialog's object name before calling this, since the names of both
    // buttons are built from it: "vitalsDialog" gives "vitalsDialogCancel" and "vitalsDialogSave".
    dialog->setModal(true);
    dialog->setMinimumWidth(420);
    dialog->setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(22, 18, 22, 16);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    auto* picture = new QLabel(dialog);
    picture->setPixmap(shellIconPixmap(icon, colour, 22));
    auto* titleLabel = new QLabel(title, dialog);
    titleLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 700;").arg(AppColors::text.name()));
    head->addWidget(picture);
    head->addWidget(titleLabel, 1);
    column->addLayout(head);
    // The label is rich text for the bold name, so the name is escaped first: "A < B" goes in as
    // "A &lt; B" and is shown as typed, not read as a tag.
    auto* who = new QLabel(QStringLiteral("Patient: <b>%1</b>").arg(patient.toHtmlEscaped()), dialog);
    who->setTextFormat(Qt::RichText);
    column->addWidget(who);
    // Added while still empty to hold its place between the patient and the buttons. The caller
    // fills it later through the returned pointer, but the dialog's layout owns it.
    auto* fields = new QVBoxLayout;
    column->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = hmsSecondaryButton(QStringLiteral("Cancel"), dialog->objectName() + QStringLiteral("Cancel"), dialog);
    // Push buttons in a QDialog are auto-default, so Enter in a field could otherwise press Cancel
    // and throw the entries away.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    *saveButton = hmsPrimaryButton(save, dialog->objectName() + QStringLiteral("Save"), dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(*saveButton);
    column->addLayout(buttons);
    return fields;
}

} // namespace

// formFrame() hands back two things: the layout for the fields as its result, and the save button
// through the pointer, which is connected here because each form reacts to it differently.
VitalsDialog::VitalsDialog(const QString& bedNumber, const QString& patient, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("vitalsDialog"));
    QPushButton* save = nullptr;
    QVBoxLayout* fields = formFrame(this, QStringLiteral("medical"), AppColors::error, QStringLiteral("Record Vitals • Bed ") + bedNumber, patient,
                                    QStringLiteral("Save Vitals"), &save);
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    const char* labels[4] = {"BP (mmHg)", "Pulse (bpm)", "Temp (°F)", "SpO2 (%)"};
    const char* filled[4] = {"120/80", "72", "98.6", "98"}; // every opening starts from these
    for (int i = 0; i < 4; ++i) {
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setObjectName(QStringLiteral("vitalsField%1").arg(i));
        // These are ordinary text, not placeholders: field(1)->text() gives "72" until someone
        // edits the pulse.
        m_fields[i]->setText(QString::fromLatin1(filled[i]));
        m_fields[i]->setStyleSheet(hmsFieldStyle());
        // Two fields to a row: i = 2, the temperature, goes to row 1, column 0. The labels are
        // read as UTF-8 because the degree sign takes two bytes there and would turn into two
        // characters as Latin-1.
        grid->addWidget(new LabelledField(QString::fromUtf8(labels[i]), m_fields[i], this), i / 2, i % 2);
    }
    fields->addLayout(grid);
    // Nothing can be stored yet: say so and keep what was typed on screen.
    connect(save, &QPushButton::clicked, this, [this] {
        AppNotification::show(this, kNotStored, AppNotificationType::Warning, {.title = QStringLiteral("Not Saved")});
    });
}

NursingNoteDialog::NursingNoteDialog(const QString& bedNumber, const QString& patient, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("nursingNoteDialog"));
    QPushButton* save = nullptr;
    QVBoxLayout* fields = formFrame(this, QStringLiteral("edit"), AppColors::primary, QStringLiteral("Nursing Shift Notes • Bed ") + bedNumber,
                                    patient, QStringLiteral("Save Note"), &save);
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("nursingNote"));
    m_note->setPlaceholderText(QStringLiteral("Enter nursing observations, IV fluids, medication administration, or shift handover notes..."));
    // Four lines of the field's own font plus 16 pixels for its edges: a line spacing of 15 gives
    // 76.
    m_note->setFixedHeight(QFontMetrics(m_note->font()).lineSpacing() * 4 + 16);
    fields->addWidget(m_note);
    connect(save, &QPushButton::clicked, this, [this] {
        // A note of nothing but spaces or line breaks is ignored without a message, and the form
        // stays open.
        if (m_note->toPlainText().trimmed().isEmpty())
            return;
        AppNotification::show(this, kNotStored, AppNotificationType::Warning, {.title = QStringLiteral("Not Saved")});
    });
}

// Reads the notifier from the container and leaves all the building to the other constructor.
NursingDashboardScreen::NursingDashboardScreen(ProviderContainer& scope, QWidget* parent)
    : NursingDashboardScreen(scope.read(hmsProvider), parent)
{
}

// Keeps a reference to the notifier, not a copy, so the notifier must outlive the screen.
NursingDashboardScreen::NursingDashboardScreen(HmsNotifier& hms, QWidget* parent) : QWidget(parent), m_hms(hms)
{
    setObjectName(QStringLiteral("nursingDashboardScreen"));
    QHBoxLayout* titleRow = nullptr;
    auto* column = hmsTitledPage(this, QStringLiteral("Nursing Station Dashboard"), &titleRow);
    auto* refresh = new QPushButton(this);
    refresh->setObjectName(QStringLiteral("nursingRefresh"));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::text, 18));
    refresh->setFlat(true);
    // Only starts the load; the new rows arrive through the changed signal, as they do after the
    // first showing.
    connect(refresh, &QPushButton::clicked, this, [this] { m_hms.loadWards(); });
    titleRow->addWidget(refresh);

    m_body = new LoadStateStack(QStringLiteral("nursing"), this);
    auto* page = new QWidget(m_body);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(20, 16, 20, 16);
    pageColumn->setSpacing(14);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    const struct {
        const char* title;
        QColor colour;
        const char* icon;
        const char* name;
    } looks[3] = {{"Total Active Patients", AppColors::primary, "people", "nursingKpiPatients"},
                  {"Vitals Due", AppColors::amber600, "medical", "nursingKpiVitals"},
                  {"New Admissions", AppColors::success, "bed", "nursingKpiAdmissions"}};
    for (int i = 0; i < 3; ++i) {
        m_kpis[i] = new KpiCard(QString::fromLatin1(looks[i].title), looks[i].colour, QString::fromLatin1(looks[i].icon),
                                QString::fromLatin1(looks[i].name), page);
        // No click is connected to these counters, so they stay out of the tab order and show the
        // plain arrow.
        m_kpis[i]->setFocusPolicy(Qt::NoFocus);
        m_kpis[i]->setCursor(Qt::ArrowCursor);
        cards->addWidget(m_kpis[i], 1);
    }
    pageColumn->addLayout(cards);
    auto* heading = new QLabel(QStringLiteral("Active Inpatients"), page);
    heading->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 700;").arg(AppColors::text.name()));
    pageColumn->addWidget(heading);
    QFrame* card = hmsCard(page, QStringLiteral("nursingTableCard"));
    auto* cardColumn = new QVBoxLayout(card);
    // The table reaches the card's edges: its columns keep the width the window leaves.
    cardColumn->setContentsMargins(1, 1, 1, 1);
    // The order of the columns is fixed in three places: here, in the rows showState() builds, and
    // in fitColumns() below, where 0, 1 and 3 are the patient, the ward and the doctor.
    m_table = new TextTableModel({QStringLiteral("Patient Name"), QStringLiteral("Ward"), QStringLiteral("Bed"), QStringLiteral("Doctor"),
                                  QStringLiteral("Admitted"), QStringLiteral("Vitals"), QStringLiteral("Actions")},
                                 this);
    m_tableView = new TextTableView(card);
    m_tableView->setObjectName(QStringLiteral("nursingTable"));
    m_tableView->setModel(m_table);
    // The names give way; the bed, the day, the tag and both buttons are shown whole.
    m_tableView->fitColumns({0, 1, 3});
    // Action 0 is "Record Vitals", the first caption showState() gives to the buttons cell, and
    // anything else opens the notes; reordering the captions means changing this test too.
    connect(m_tableView, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int action) {
        // The row indexes m_inpatients directly, so one outside the present list is ignored.
        if (index.row() < 0 || index.row() >= int(m_inpatients.size()))
            return;
        const BedDto& bed = m_inpatients[size_t(index.row())].bed;
        if (action == 0)
            showVitalsDialog(bed.bedNumber, bed.patientName.value_or(QString()));
        else
            showNotesDialog(bed.bedNumber, bed.patientName.value_or(QString()));
    });
    cardColumn->addWidget(m_tableView);
    pageColumn->addWidget(card, 1);
    m_body->setContent(page);
    column->addWidget(m_body, 1);

    // The signal tells only of later changes, so showState() is also called once to draw what the
    // notifier already holds. Both come last because showState() uses the stack, the counters and
    // the table.
    connect(&m_hms, &StateNotifierBase::changed, this, &NursingDashboardScreen::showState);
    showState();
}

void NursingDashboardScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it reappears, and only the first one loads. The flag is
    // set before the call, so a show event during it cannot start a second load.
    if (m_firstShown)
        return;
    m_firstShown = true;
    m_hms.loadWards();
}

void NursingDashboardScreen::showState()
{
    const HmsState& s = m_hms.state();
    // While loading, the method stops before touching the list, so inpatients() and the rows keep
    // the previous result until the next change.
    if (s.isLoading) {
        m_body->showLoading();
        return;
    }
    m_body->showContent();
    // Read once, so the admissions counter and the "Admitted" column go by the same day even if
    // midnight passes in between.
    const QDate today = Clock::today();
    m_inpatients = activeInpatients(s.wards);
    m_kpis[0]->setValue(int(m_inpatients.size()));
    // Every listed patient counts as due, matching the "Due" tag each row gets: with 5 inpatients
    // both this counter and the first show 5.
    m_kpis[1]->setValue(int(m_inpatients.size()));
    m_kpis[2]->setValue(admittedOn(m_inpatients, today));
    std::vector<TableRow> rows;
    rows.reserve(m_inpatients.size());
    for (const Inpatient& i : m_inpatients) {
        const BedDto& b = i.bed;
        // One row per inpatient, none skipped, which keeps row numbers equal to positions in
        // m_inpatients. A missing patient name gives an empty cell; a missing or empty doctor's
        // name gives a dash and never reaches doctorTitle().
        rows.push_back({TableCell::strong(b.patientName.value_or(QString())), TableCell::plain(i.wardName), TableCell::plain(b.bedNumber),
                        TableCell::plain(b.doctorName && !b.doctorName->isEmpty() ? doctorTitle(*b.doctorName) : QStringLiteral("—")),
                        TableCell::plain(admittedText(b.admittedDate, today)), TableCell::tag(QStringLiteral("Due"), AppColors::error),
                        TableCell::buttons({QStringLiteral("Record Vitals"), QStringLiteral("Notes")})});
    }
    m_table->setRows(std::move(rows));
}

void NursingDashboardScreen::showVitalsDialog(const QString& bedNumber, const QString& patient)
{
    auto* dialog = new VitalsDialog(bedNumber, patient, this);
    // The screen is the dialog's parent and would otherwise keep every closed form in memory until
    // it is destroyed itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once. With exec(), a ward update could run showState() while the form is
    // up and replace m_inpatients, leaving the table handler's reference to the bed dangling.
    dialog->open();
}

void NursingDashboardScreen::showNotesDialog(const QString& bedNumber, const QString& patient)
{
    auto* dialog = new NursingNoteDialog(bedNumber, patient, this);
    // Closing the form deletes it together with the typed note, so each opening starts with an
    // empty field.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace kelvora
