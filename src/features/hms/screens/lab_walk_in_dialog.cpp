/*
 * Turns ticks in a filtered checklist into one lab order. The ticked ids live in m_selected, apart
 * from the list widget, because showTests() empties and refills that widget at each chip or search
 * change. setTicked() alone edits m_selected, and refresh() then derives the summary, the button's
 * caption and its enabled state from it, the patient box and m_creating. create() sends what
 * request() builds and waits for the reply, during which the dialog may be closed or destroyed.
 */
#include "features/hms/screens/lab_walk_in_dialog.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "features/hms/logic/lab_rules.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/logic/hms_texts.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/elided_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvora {

// The lists are moved into the members, so m_categories is worked out from m_tests and not from
// the emptied parameter. That holds only while the header declares m_tests before m_categories,
// since members are initialised in declaration order.
WalkInOrderDialog::WalkInOrderDialog(HmsService& service, std::vector<HmsPatientDto> patients, std::vector<HmsDoctorDto> doctors,
                                     std::vector<LabTestMasterDto> tests, QWidget* parent)
    : QDialog(parent), m_service(service), m_patients(std::move(patients)), m_doctors(std::move(doctors)), m_tests(std::move(tests)),
      m_categories(hms::walkInCategories(m_tests))
{
    setObjectName(QStringLiteral("walkInDialog"));
    setWindowTitle(QStringLiteral("Create Walk-in Lab Order"));
    setFixedWidth(580);
    auto* outer = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(shellIconPixmap(QStringLiteral("science"), AppColors::primary, 22));
    title->addWidget(icon);
    auto* titleText = new QLabel(QStringLiteral("Create Walk-in Lab Order"), this);
    titleText->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    title->addWidget(titleText, 1);
    outer->addLayout(title);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setSpacing(10);

    // Both boxes are filled in the order of their vectors and are not sorted, since request() uses
    // the box's index directly as the vector's index.
    m_patient = new QComboBox(body);
    fitNamesToBox(m_patient); // names from data
    m_patient->setObjectName(QStringLiteral("walkInPatient"));
    m_patient->setPlaceholderText(QStringLiteral("Choose a patient"));
    for (const HmsPatientDto& p : m_patients)
        m_patient->addItem(p.fullName + QStringLiteral(" (") + (p.mrn.isEmpty() ? QStringLiteral("No MRN") : p.mrn) + QStringLiteral(") \u2022 ")
                           + p.phoneNumber.value_or(QString()));
    // The first loaded patient starts chosen (none when there are none).
    m_patient->setCurrentIndex(m_patients.empty() ? -1 : 0);
    // Connected only after the first choice is made: refresh() writes to m_summary and m_create,
    // which are still null at this point.
    connect(m_patient, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    column->addWidget(new LabelledField(QStringLiteral("Select Patient *"), m_patient, body));

    m_doctor = new QComboBox(body);
    fitNamesToBox(m_doctor); // names from data
    m_doctor->setObjectName(QStringLiteral("walkInDoctor"));
    // No setCurrentIndex() is needed here: a box without placeholder text selects its first item
    // as soon as one is added. With no doctors the index stays -1, which request() handles.
    for (const HmsDoctorDto& d : m_doctors)
        m_doctor->addItem(hms::doctorTitle(d.fullName) + QStringLiteral(" (") + d.specialty + QLatin1Char(')'));
    column->addWidget(new LabelledField(QStringLiteral("Ordering Doctor"), m_doctor, body));

    auto* testsLine = new QHBoxLayout;
    auto* testsLabel = new QLabel(QStringLiteral("Select Laboratory Tests *"), body);
    testsLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
    testsLine->addWidget(testsLabel);
    testsLine->addStretch(1);
    m_summary = new QLabel(body);
    m_summary->setObjectName(QStringLiteral("walkInSummary"));
    m_summary->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(AppColors::primaryDark.name()));
    testsLine->addWidget(m_summary);
    column->addLayout(testsLine);

    m_chips = new FilterChips(m_categories, m_category, QStringLiteral("walkInCategory"), body);
    // The category is stored first because showTests() filters by m_category, not by the chip.
    connect(m_chips, &FilterChips::chosen, this, [this](const QString& c) {
        m_category = c;
        showTests();
    });
    column->addWidget(sidewaysScroll(m_chips, body));
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("walkInSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search tests by name or test code..."));
    m_search->addAction(shellIcon(QStringLiteral("search"), AppColors::textGrey, 16), QLineEdit::LeadingPosition);
    m_search->setStyleSheet(hmsFieldStyle());
    connect(m_search, &QLineEdit::textChanged, this, [this] { showTests(); });
    column->addWidget(m_search);
    m_list = new QListWidget(body);
    m_list->setObjectName(QStringLiteral("walkInTests"));
    m_list->setFixedHeight(220);
    m_list->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid %1; border-radius: 8px; } QListWidget::item { border-bottom: 1px solid %1; padding: 4px; }")
                              .arg(AppColors::border.name()));
    // itemChanged reports a change of any item data, not just of the tick, so the handler passes
    // on the present check state and setTicked() ignores what it already knows.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        setTicked(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
    });
    m_none = new QLabel(QStringLiteral("No diagnostic tests found for this filter."), body);
    m_none->setObjectName(QStringLiteral("walkInNone"));
    m_none->setAlignment(Qt::AlignCenter);
    // As high as the list, so that swapping the two in showTests() does not move the rest of the
    // form.
    m_none->setFixedHeight(220);
    m_none->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %2; border-radius: 8px;").arg(AppColors::textGrey.name(), AppColors::border.name()));
    column->addWidget(m_list);
    column->addWidget(m_none);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = hmsSecondaryButton(QStringLiteral("Cancel"), QStringLiteral("walkInCancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The caption is left empty because refresh() writes it, with the total.
    m_create = hmsPrimaryButton(QString(), QStringLiteral("walkInCreate"), this);
    m_create->setIcon(shellIcon(QStringLiteral("checkCircle"), Qt::white, 16));
    // The returned task is dropped: a QCoro task starts at once and runs on without being awaited.
    connect(m_create, &QPushButton::clicked, this, [this] { create(); });
    buttons->addWidget(cancel);
    buttons->addWidget(m_create);
    outer->addLayout(buttons);
    // Must come last: it fills the list and, through refresh(), uses the summary label and the
    // create button.
    showTests();
}

WalkInOrderDialog::~WalkInOrderDialog() { endGuards(this); }

// Adds or removes one id and keeps the rest in the order they were ticked: ticking A, then B, then
// unticking A leaves B alone. Repeating a call changes nothing, so an id is never held twice and
// the total does not count it double.
void WalkInOrderDialog::setTicked(const QString& testId, bool ticked)
{
    const auto at = std::find(m_selected.begin(), m_selected.end(), testId);
    if (ticked && at == m_selected.end())
        m_selected.push_back(testId);
    else if (!ticked && at != m_selected.end())
        m_selected.erase(at);
    refresh();
}

void WalkInOrderDialog::showTests()
{
    // Each item is already in the list when its data is set, so every setter below would emit
    // itemChanged. Setting the id alone would report the row as unticked, and setTicked() would
    // drop the test from m_selected before its tick could be restored. The list still repaints, as
    // its model's signals are not blocked.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const LabTestMasterDto& t : m_tests) {
        // A ticked test that the filter hides stays in m_selected: tick one, choose a category
        // without it, and the summary still counts 1 and the order still includes it.
        if (!hms::walkInListed(t, m_search->text(), m_category))
            continue;
        const QString range = t.normalRange && !t.normalRange->isEmpty() ? *t.normalRange : QStringLiteral("N/A");
        auto* item = new QListWidgetItem(t.testName + QStringLiteral("  [") + t.category + QStringLiteral("]   ") + formatRupeesWhole(t.price)
                                             + QStringLiteral("\nCode: ") + t.testCode + QStringLiteral("  \u2022  Normal: ") + range
                                             + QLatin1Char(' ') + t.unit.value_or(QString()),
                                         m_list);
        // The row carries the test's id because, once filtered, its row number no longer matches
        // the position in m_tests.
        item->setData(Qt::UserRole, t.id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(std::find(m_selected.begin(), m_selected.end(), t.id) != m_selected.end() ? Qt::Checked : Qt::Unchecked);
    }
    m_list->setVisible(m_list->count() > 0);
    m_none->setVisible(m_list->count() == 0);
    refresh();
}

void WalkInOrderDialog::refresh()
{
    // The total is looked up in the whole catalogue, not in the visible rows, so filtering does
    // not change it.
    const QString total = formatRupeesWhole(hms::walkInTotal(m_tests, m_selected));
    m_summary->setText(QStringLiteral("%1 test(s) selected \u2022 ").arg(m_selected.size()) + total);
    m_create->setText(m_creating ? QStringLiteral("Creating...") : QStringLiteral("Create Order (") + total + QLatin1Char(')'));
    // The same three conditions that create() checks; keep the two in step, or the button could be
    // enabled and do nothing.
    m_create->setEnabled(!m_creating && m_patient->currentIndex() >= 0 && !m_selected.empty());
}

// Without a chosen patient the id is left empty, which create() never sends because it returns
// earlier. The doctor falls back to noEncounter when the box has no choice.
CreateLabOrderRequest WalkInOrderDialog::request() const
{
    CreateLabOrderRequest r;
    const int patient = m_patient->currentIndex();
    r.patientId = patient >= 0 ? m_patients[size_t(patient)].id : QString();
    r.encounterId = noEncounter;
    const int doctor = m_doctor->currentIndex();
    r.orderingDoctorId = doctor >= 0 && doctor < int(m_doctors.size()) ? m_doctors[size_t(doctor)].id : noEncounter;
    r.testMasterIds = m_selected;
    return r;
}

QCoro::Task<void> WalkInOrderDialog::create()
{
    // Checked again here because create() is public and can be called without the button;
    // m_creating also stops a second order while the first is under way.
    if (m_creating || m_patient->currentIndex() < 0 || m_selected.empty())
        co_return;
    const hms::StillShown<WalkInOrderDialog> self(this);
    m_creating = true;
    refresh();
    // A named local lives in the coroutine's frame until create() ends, so the request outlasts
    // the wait and later ticks do not alter it.
    const CreateLabOrderRequest r = request();
    const Result<json> created = co_await m_service.createLabOrder(r);
    // The dialog may be gone by the time the reply arrives, so no member or widget may be touched
    // before this check.
    if (!self)
        co_return;
    // Cleared for success and failure alike, so that after a failure the button is enabled again
    // and the same choices can be sent once more.
    m_creating = false;
    refresh();
    if (created.isFailure()) {
        AppNotification::show(this, created.failure().message, AppNotificationType::Error, {.title = QStringLiteral("Error Creating Lab Order")});
        co_return;
    }
    accept();
}

} // namespace kelvora
