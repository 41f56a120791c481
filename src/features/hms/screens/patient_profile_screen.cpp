/*
 * Builds a page for one patient and keeps it in step with the server by reloading rather than
 * patching. The load stores the patient, allergies and timeline in fields, then builds a new page
 * from them, so the cards read those fields and must run after they are set. Three of the four
 * tabs start with a spinner and are filled by detached coroutines as their replies arrive.
 * Deleting or adding an allergy sends the change, reports the outcome and, on success, runs the
 * load again. Code that resumes after an await first checks that its screen or tab still exists.
 */
#include "features/hms/screens/patient_profile_screen.h"

#include "core/clock.h"
#include "core/date_text.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "features/hms/models/hms_desk_rules.h"
#include "features/hms/models/hms_json.h"
#include "features/hms/services/hms_replies.h"
#include "features/hms/services/hms_service.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/elided_label.h"

#include <QComboBox>
#include <QPointer>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The fallback is used when the reader yields no value for the key; without a given fallback the
// result is an empty string.
QString textOf(const json& o, std::string_view key, const QString& fallback = {}) { return hms::text(o, key).value_or(fallback); }

// A moment of the server's record on the local clock ("19 Dec 2026, 03:18 PM"), or its day ("19 Dec
// 2026"); a text that is no moment as it is.
QString momentOf(const json& o, std::string_view key, bool withTime, const QString& fallback)
{
    const std::optional<QString> written = hms::text(o, key);
    if (!written)
        return fallback;
    // A text that does not parse is returned unchanged, so the reader still sees what the server
    // recorded. For the day alone the moment goes through the local calendar first: 18 Dec 20:00
    // UTC on a clock at +05:30 is 01:30 on 19 Dec, so the day shown is the 19th.
    const std::optional<QDateTime> moment = parseIsoDateTime(*written);
    if (!moment)
        return *written;
    return withTime ? dateTime12h(*moment) : displayDate(localDay(*moment));
}

// A tab's list: a spinner, the failure, the empty line or the rows.
struct TabList {
    // These are plain pointers to widgets owned by their Qt parents, so a TabList is cheap to copy
    // but does not keep its widgets alive. A coroutine that holds one across an await must check
    // that `body` still exists before using any of them.
    LoadStateStack* body;
    // Page 0 is the empty line and page 1 the list; showRows switches by these numbers.
    QStackedWidget* listOrEmpty;
    QLabel* empty;
    QListWidget* list;
};

// Builds the widgets of one tab and leaves it on the spinner until showRows or showError is
// called. The name is also the stem of the object names: "profileLab" gives "profileLabEmpty" and
// "profileLabList".
TabList makeTabList(const QString& name, const QString& emptyText, QWidget* parent)
{
    TabList t{};
    t.body = new LoadStateStack(name, parent);
    t.listOrEmpty = new QStackedWidget(t.body);
    t.empty = new QLabel(emptyText, t.listOrEmpty);
    t.empty->setObjectName(name + QStringLiteral("Empty"));
    t.empty->setAlignment(Qt::AlignCenter);
    setTextColour(t.empty, AppColors::textGrey);
    // Added before the list so that it becomes page 0. Swapping the two addWidget calls would show
    // the empty line when there are rows.
    t.listOrEmpty->addWidget(t.empty);
    t.list = new QListWidget(t.listOrEmpty);
    t.list->setObjectName(name + QStringLiteral("List"));
    t.list->setFrameShape(QFrame::NoFrame);
    t.list->setIconSize(QSize(22, 22));
    t.list->setSpacing(2);
    t.list->setStyleSheet(QStringLiteral("QListWidget::item { padding: 8px; border-bottom: 1px solid %1; color: %2; }")
                              .arg(AppColors::border.name(), AppColors::text.name()));
    t.listOrEmpty->addWidget(t.list);
    t.body->setContent(t.listOrEmpty);
    t.body->showLoading();
    return t;
}

// Rows of a tab: a title and a line under it, an icon on the left.
void showRows(const TabList& t, const std::vector<std::pair<QString, QString>>& rows, const QString& icon)
{
    // Clearing first makes a second call replace the rows instead of appending to them.
    t.list->clear();
    for (const auto& [title, line] : rows) {
        // Passing the list to the constructor appends the item and gives the list ownership, so no
        // addItem call follows. The line break puts the title and its detail in one item.
        auto* item = new QListWidgetItem(title + QLatin1Char('\n') + line, t.list);
        item->setIcon(shellIcon(icon, AppColors::primary, 22));
    }
    // The page is chosen before the spinner is taken away, so the tab opens directly on the right
    // one.
    t.listOrEmpty->setCurrentIndex(rows.empty() ? 0 : 1);
    t.body->showContent();
}

} // namespace

// The order here is the order of the choices in the add dialog, whose combo box starts on the
// first entry, "Mild". The list is built once and the returned reference stays valid for the rest
// of the program.
const QStringList& PatientProfileScreen::severities()
{
    static const QStringList list{QStringLiteral("Mild"), QStringLiteral("Moderate"), QStringLiteral("Severe"), QStringLiteral("Life-Threatening")};
    return list;
}

// Tests the named severities in turn and falls through to green, so "Mild", an empty text and an
// unknown word all look alike. The allergy chips use the result for their text, border, icon and
// tint.
QColor PatientProfileScreen::severityColour(const QString& severity)
{
    if (hms::sameStatus(severity, QStringLiteral("Life-Threatening")))
        return AppColors::error;
    if (hms::sameStatus(severity, QStringLiteral("Severe")))
        return AppColors::orange600;
    if (hms::sameStatus(severity, QStringLiteral("Moderate")))
        return AppColors::warning;
    return AppColors::success;
}

// Keeps a reference to the service, which must therefore outlive the screen. The first load starts
// here; its returned task is dropped, and the coroutine carries on by itself when the replies
// arrive.
PatientProfileScreen::PatientProfileScreen(HmsService& service, QString patientId, QWidget* parent)
    : QWidget(parent), m_service(service), m_patientId(std::move(patientId))
{
    setObjectName(QStringLiteral("patientProfileScreen"));
    auto* column = hmsTitledPage(this, QStringLiteral("Patient Profile"));
    m_body = new LoadStateStack(QStringLiteral("profile"), this);
    m_body->setRetry([this] { load(); });
    column->addWidget(m_body, 1);
    load();
}

// Runs while the members still exist, and ends the guards that load, deleteAllergy and the add
// handler hold across their awaits. Each of them tests its guard before touching the screen again.
PatientProfileScreen::~PatientProfileScreen() { endGuards(this); }

// Fetches everything first and assigns afterwards: a failure returns before any field is changed,
// so a failed reload leaves the previous patient, allergies and timeline in the fields while the
// body shows the error.
QCoro::Task<void> PatientProfileScreen::load()
{
    const Guarded<PatientProfileScreen> self(this);
    m_body->showLoading();
    // The three requests run together; the profile is shown only when all of them came.
    auto patientTask = m_service.getPatientById(m_patientId);
    auto allergiesTask = m_service.getPatientAllergies(m_patientId);
    auto timelineTask = m_service.getPatientTimeline(m_patientId);
    // A QCoro task starts when its function is called, so awaiting the three in turn does not
    // queue the requests; the wait is about as long as the slowest one.
    Result<json> patient = co_await std::move(patientTask);
    Result<RawList> allergies = co_await std::move(allergiesTask);
    Result<RawList> timeline = co_await std::move(timelineTask);
    // One check after the third await is enough, because the steps between the awaits store
    // replies in locals and do not touch the screen.
    if (!self)
        co_return;
    // Collects a pointer to each failure message, or null for a success, and shows the first one
    // in the order patient, allergies, timeline. If allergies and timeline both fail, the
    // allergies message is the one shown. The pointers refer to the local results, which live
    // until the coroutine ends.
    for (const QString* failure : {patient.isFailure() ? &patient.failure().message : nullptr,
                                   allergies.isFailure() ? &allergies.failure().message : nullptr,
                                   timeline.isFailure() ? &timeline.failure().message : nullptr})
        if (failure) {
            m_body->showError(QStringLiteral("Error: ") + *failure);
            co_return;
        }
    // A successful reply that is not a JSON object, such as null, empties the field, and buildPage
    // then shows "Patient not found" instead of an error.
    m_patient = patient.data().is_object() ? std::optional<json>(patient.data()) : std::nullopt;
    m_allergies = std::move(allergies.data());
    m_timeline = std::move(timeline.data());
    // Must follow the three assignments, since buildPage reads the fields and takes no data as
    // arguments.
    m_body->setContent(buildPage());
    m_body->showContent();
}

// Returns a widget without a parent, for the caller to hand to the load-state body. Without a
// patient it is a single centred label, and none of the cards is built.
QWidget* PatientProfileScreen::buildPage()
{
    if (!m_patient) {
        auto* none = new QLabel(QStringLiteral("Patient not found"));
        none->setObjectName(QStringLiteral("profileNotFound"));
        none->setAlignment(Qt::AlignCenter);
        return none;
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("profilePage"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page follow the width of the viewport; otherwise it would keep its own preferred
    // size.
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    setBackgroundColour(page, AppColors::pageBackground);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(16);
    column->addWidget(headerCard(page));
    column->addWidget(allergiesCard(page));
    column->addWidget(tabs(page));
    // Takes up spare height, so the cards stay together at the top of a tall window.
    column->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

QWidget* PatientProfileScreen::headerCard(QWidget* parent)
{
    // Dereferences the optional without a test; buildPage has already returned when there is no
    // patient, so any other caller must check first.
    const json& p = *m_patient;
    QFrame* card = hmsCard(parent, QStringLiteral("profileHeader"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(16);
    // The first letter of the first name in upper case; a missing name gives an empty string and
    // so a blank circle.
    auto* avatar = new QLabel(textOf(p, "firstName").left(1).toUpper(), card);
    avatar->setObjectName(QStringLiteral("profileAvatar"));
    // The 64 pixel square and the 32 pixel corner radius in the style below belong together: the
    // radius is half the side, which makes a circle. Change both or neither.
    avatar->setFixedSize(64, 64);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 32px; font-size: 26px; font-weight: 700;")
                              .arg(AppColors::highlight.name(), AppColors::primaryDark.name()));
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    ElidedLabel* name = nameLabel(textOf(p, "fullName"), card, 2);
    name->setObjectName(QStringLiteral("profileName"));
    AppTypography::h2().applyTo(name);
    QPushButton* edit = hmsSecondaryButton(QStringLiteral("Edit"), QStringLiteral("profileEdit"), card);
    edit->setIcon(shellIcon(QStringLiteral("edit"), AppColors::hint));
    // No operation changes a patient's record yet.
    edit->setEnabled(false);
    edit->setToolTip(QStringLiteral("Editing a patient's record is not available yet"));
    nameRow->addWidget(name, 1);
    nameRow->addWidget(edit, 0, Qt::AlignTop);
    text->addLayout(nameRow);
    const QString na = QStringLiteral("N/A");
    // Blood group, phone and email say "N/A" when missing, while the other three are left blank
    // after their caption. The date of birth is shown as the server wrote it and does not go
    // through momentOf.
    const std::pair<const char*, QString> facts[] = {
        {"MRN: ", textOf(p, "mrn")},
        {"DOB: ", textOf(p, "dateOfBirth")},
        {"Gender: ", textOf(p, "gender")},
        {"Blood Group: ", textOf(p, "bloodGroup", na)},
        {"Phone: ", textOf(p, "phoneNumber", na)},
        {"Email: ", textOf(p, "email", na)},
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    int n = 0;
    for (const auto& [caption, value] : facts) {
        // The label is rich text, so the server's values are escaped; a "<" or "&" in one would
        // otherwise be read as markup. The three-argument form of arg fills all places in one
        // pass, so a "%1" inside a value is left as it is.
        auto* fact = new QLabel(QStringLiteral("<span style='color:%1'>%2</span>%3")
                                    .arg(AppColors::textGrey.name(), QString::fromLatin1(caption).toHtmlEscaped(), value.toHtmlEscaped()),
                                card);
        fact->setObjectName(QStringLiteral("profileFact%1").arg(n));
        fact->setTextFormat(Qt::RichText);
        fact->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Fills rows of three from left to right: fact 4, the phone, lands in row 4 / 3 = 1,
        // column 4 % 3 = 1. The six facts make two full rows.
        grid->addWidget(fact, n / 3, n % 3);
        ++n;
    }
    text->addLayout(grid);
    row->addLayout(text, 1);
    return card;
}

QWidget* PatientProfileScreen::allergiesCard(QWidget* parent)
{
    QFrame* card = hmsCard(parent, QStringLiteral("profileAllergies"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 14, 20, 16);
    auto* head = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Allergies"), card);
    AppTypography::semiBold().withSize(16).applyTo(heading);
    QPushButton* add = hmsSecondaryButton(QStringLiteral("＋ Add Allergy"), QStringLiteral("profileAddAllergy"), card);
    head->addWidget(heading);
    head->addStretch(1);
    head->addWidget(add);
    column->addLayout(head);
    // Connected before the early return below, so the first allergy can be added to an empty list.
    connect(add, &QPushButton::clicked, this, [this] { openAddAllergy(); });
    if (m_allergies.empty()) {
        auto* none = new QLabel(QStringLiteral("No known allergies."), card);
        none->setObjectName(QStringLiteral("profileNoAllergies"));
        setTextColour(none, AppColors::textGrey);
        column->addWidget(none);
        return card;
    }
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    int n = 0;
    for (const json& allergy : m_allergies) {
        const QString severity = textOf(allergy, "severity");
        const QColor colour = severityColour(severity);
        // The same colour at a tenth of its opacity, for the background of the chip. It is written
        // as HexArgb below because the plain name() leaves out the alpha and would give a solid
        // fill.
        QColor tint = colour;
        tint.setAlphaF(0.1);
        auto* chip = new QFrame(card);
        // The style sheet selects the chip by this numbered name. Without the selector the border
        // and background would also apply to the label and button inside, so name and selector
        // must change together.
        chip->setObjectName(QStringLiteral("allergyChip%1").arg(n));
        chip->setProperty("colour", colour);
        // The number goes in by a call of its own because the several-argument form of arg takes
        // strings.
        chip->setStyleSheet(QStringLiteral("#allergyChip%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                                .arg(n)
                                .arg(tint.name(QColor::HexArgb), colour.name()));
        auto* line = new QHBoxLayout(chip);
        line->setContentsMargins(12, 4, 6, 4);
        auto* label = new QLabel(textOf(allergy, "allergenName") + QStringLiteral(" (") + severity + QLatin1Char(')'), chip);
        label->setObjectName(QStringLiteral("allergyChipText%1").arg(n));
        setTextColour(label, colour);
        auto* remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("allergyDelete%1").arg(n));
        remove->setIcon(shellIcon(QStringLiteral("close"), colour, 14));
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("Delete Allergy"));
        line->addWidget(label);
        line->addWidget(remove);
        chips->addWidget(chip);
        // The lambda keeps its own copy of the id instead of the position in the list, so it does
        // not depend on m_allergies, which a reload replaces.
        const QString id = textOf(allergy, "id");
        connect(remove, &QToolButton::clicked, this, [this, id] { deleteAllergy(id); });
        ++n;
    }
    chips->addStretch(1);
    column->addLayout(chips);
    return card;
}

// Encounters are filled at once from the timeline already loaded. The other three tabs are
// returned still waiting, and each one shows its own failure without disturbing its neighbours.
QWidget* PatientProfileScreen::tabs(QWidget* parent)
{
    auto* tabs = new QTabWidget(parent);
    tabs->setObjectName(QStringLiteral("profileTabs"));
    tabs->setFixedHeight(400);
    tabs->setStyleSheet(QStringLiteral("QTabWidget::pane { background: white; border: 1px solid %1; border-radius: 8px; }").arg(AppColors::border.name()));

    TabList encounters = makeTabList(QStringLiteral("profileEncounters"), QStringLiteral("No encounters yet."), tabs);
    std::vector<std::pair<QString, QString>> rows;
    // An entry reads, for example, "Visit - 19 Dec 2026, 03:18 PM", where "Visit" stands in for a
    // missing encounter type.
    for (const json& e : m_timeline)
        rows.emplace_back(textOf(e, "encounterType", QStringLiteral("Visit")) + QStringLiteral(" - ") + momentOf(e, "startTime", true, QString()),
                          QStringLiteral("Status: ") + textOf(e, "status") + QStringLiteral(" | Chief Complaint: ")
                              + textOf(e, "chiefComplaint", QStringLiteral("N/A")));
    showRows(encounters, rows, QStringLiteral("chevron"));
    tabs->addTab(encounters.body, QStringLiteral("Encounters"));

    const TabList lab = makeTabList(QStringLiteral("profileLab"), QStringLiteral("No Lab Results found."), tabs);
    const TabList prescriptions = makeTabList(QStringLiteral("profilePrescriptions"), QStringLiteral("No Prescriptions found."), tabs);
    const TabList invoices = makeTabList(QStringLiteral("profileInvoices"), QStringLiteral("No Invoices found."), tabs);
    tabs->addTab(lab.body, QStringLiteral("Lab Results"));
    tabs->addTab(prescriptions.body, QStringLiteral("Prescriptions"));
    tabs->addTab(invoices.body, QStringLiteral("Invoices"));

    // Each list asks for itself; a page rebuilt after the next load asks again.
    [](HmsService& service, QString id, TabList t, QPointer<QWidget> alive) -> QCoro::Task<void> {
        // The lambda captures nothing on purpose: it is a temporary that is gone after this
        // statement, and its captures would go with it. Parameters passed by value are copied into
        // the coroutine and survive the await; the service is passed by reference and must outlive
        // the request.
        Result<std::vector<LabOrderDto>> orders = co_await service.getPatientLabOrders(id);
        // A reload or a closed screen can destroy the tab while the request is out. The QPointer
        // then turns null, and the raw pointers in `t` must not be used.
        if (!alive)
            co_return;
        if (orders.isFailure())
            co_return t.body->showError(QStringLiteral("Error: ") + orders.failure().message);
        std::vector<std::pair<QString, QString>> rows;
        // One row per order, titled by its first result's test.
        for (const LabOrderDto& o : orders.data()) {
            // Both steps can be missing: an order may have no results yet, and a result may carry
            // no test record. Either way the row is titled "Lab Test".
            const LabResultDto* first = o.results.empty() ? nullptr : &o.results.front();
            rows.emplace_back(first && first->labTestMaster ? first->labTestMaster->testName : QStringLiteral("Lab Test"),
                              QStringLiteral("Status: ") + o.status + QStringLiteral(" | Date: ") + displayDate(localDay(o.orderedAt)));
        }
        showRows(t, rows, QStringLiteral("science"));
    }(m_service, m_patientId, lab, lab.body);
    [](HmsService& service, QString id, TabList t, QPointer<QWidget> alive) -> QCoro::Task<void> {
        Result<RawList> list = co_await service.getPatientPrescriptions(id);
        // The same rule as for the lab orders: the tab is checked before its reply is looked at,
        // so a late answer for a destroyed tab is dropped.
        if (!alive)
            co_return;
        if (list.isFailure())
            co_return t.body->showError(QStringLiteral("Error: ") + list.failure().message);
        std::vector<std::pair<QString, QString>> rows;
        for (const json& p : list.data()) {
            // Without the time, this gives just the local day; "-" stands for a missing creation
            // date.
            rows.emplace_back(QStringLiteral("Prescription Date: ") + momentOf(p, "createdAt", false, QStringLiteral("-")),
                              QStringLiteral("Status: ") + textOf(p, "status", QStringLiteral("Unknown")));
        }
        showRows(t, rows, QStringLiteral("medical"));
    }(m_service, m_patientId, prescriptions, prescriptions.body);
    [](HmsService& service, QString id, TabList t, QPointer<QWidget> alive) -> QCoro::Task<void> {
        Result<std::vector<PatientInvoiceDto>> list = co_await service.getInvoices(std::nullopt, id);
        // Checked before the failure branch as well, since showing an error also touches the tab.
        if (!alive)
            co_return;
        if (list.isFailure())
            co_return t.body->showError(QStringLiteral("Error: ") + list.failure().message);
        std::vector<std::pair<QString, QString>> rows;
        for (const PatientInvoiceDto& i : list.data())
            rows.emplace_back(QStringLiteral("Invoice #") + i.invoiceNumber,
                              QStringLiteral("Amount: ") + hms::listRupees(i.totalAmount) + QStringLiteral(" | Status: ") + i.status);
        showRows(t, rows, QStringLiteral("receipt"));
    }(m_service, m_patientId, invoices, invoices.body);
    return tabs;
}

// The id is taken by value so that it lasts across both awaits, even if the chip whose button
// supplied it is destroyed meanwhile.
QCoro::Task<void> PatientProfileScreen::deleteAllergy(QString allergyId)
{
    const Guarded<PatientProfileScreen> self(this);
    ConfirmText question;
    question.title = QStringLiteral("Delete Allergy?");
    question.message = QStringLiteral("Are you sure you want to delete this allergy?");
    question.confirmLabel = QStringLiteral("Delete");
    question.confirmStyle = QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 8px 18px; }")
                                .arg(AppColors::error.name());
    question.objectName = QStringLiteral("allergyDeleteConfirm");
    const bool yes = co_await ConfirmDialog::ask(question, this);
    // The screen may be gone by the time the question is answered, so the guard is tested before
    // m_service is reached through it.
    if (!self || !yes)
        co_return;
    const Result<void> done = co_await m_service.deleteAllergy(allergyId);
    if (!self)
        co_return;
    // On failure the page stays as it is, with the chip still there to try again.
    if (done.isFailure()) {
        AppNotification::show(this, hms::withoutExceptionPrefix(done.failure().message), AppNotificationType::Error,
                              {.title = QStringLiteral("Failed to Delete")});
        co_return;
    }
    AppNotification::show(this, QStringLiteral("Allergy record has been removed."), AppNotificationType::Info,
                          {.title = QStringLiteral("Allergy Deleted")});
    // Asks the server again instead of erasing the entry locally, so the chips show what is really
    // recorded. This also rebuilds the tabs, which send their requests again.
    load();
}

// Opens the dialog without blocking and returns it at once. The dialog deletes itself when closed,
// so a caller that keeps the pointer must expect it to become invalid.
QDialog* PatientProfileScreen::openAddAllergy()
{
    auto* dialog = new AddAllergyDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<AddAllergyDialog> held(dialog);
    connect(dialog, &AddAllergyDialog::submitted, this, [this, held] {
        [](PatientProfileScreen* screen, QPointer<AddAllergyDialog> dialog) -> QCoro::Task<void> {
            const Guarded<PatientProfileScreen> self(screen);
            // Used without a test because the dialog is emitting the signal at this moment and
            // therefore exists. After the await that no longer holds.
            dialog->setBusy(true);
            // The body is built from the fields before the coroutine suspends, so later typing
            // does not change what was sent.
            const Result<void> done = co_await screen->m_service.addPatientAllergy(screen->m_patientId, dialog->body(Clock::now()));
            if (!self)
                co_return;
            // Screen and dialog are checked separately: the dialog can be closed and deleted while
            // the screen lives on. The outcome is still announced in that case, and a success
            // still reloads.
            if (dialog)
                dialog->setBusy(false);
            if (done.isFailure()) {
                // The dialog keeps what was typed.
                AppNotification::show(screen, hms::withoutExceptionPrefix(done.failure().message), AppNotificationType::Error,
                                      {.title = QStringLiteral("Failed to Add Allergy")});
                co_return;
            }
            // Closing happens on success alone, and through the delete-on-close attribute it also
            // disposes of the dialog.
            if (dialog)
                dialog->accept();
            AppNotification::show(screen, QStringLiteral("Patient allergy recorded successfully."), AppNotificationType::Success,
                                  {.title = QStringLiteral("Allergy Added")});
            screen->load();
        }(this, held);
    });
    dialog->open();
    return dialog;
}

// Collects the input but sends nothing itself: Add emits submitted() and the dialog stays open,
// leaving it to the receiver to mark it busy, read body() and close it.
AddAllergyDialog::AddAllergyDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("addAllergyDialog"));
    setWindowTitle(QStringLiteral("Add Allergy"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Add Allergy"), this);
    AppTypography::h2().applyTo(title);
    column->addWidget(title);
    // Appends each field to the column as it is called, so the order of the calls is the order on
    // screen. The severity box is added by hand between the second and third call for that reason.
    const auto field = [&](const QString& caption, const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setStyleSheet(hmsFieldStyle());
        edit->setAccessibleName(caption);
        column->addWidget(new LabelledField(caption, edit, this));
        return edit;
    };
    m_type = field(QStringLiteral("Allergy Type (e.g. Drug, Food)"), QStringLiteral("allergyType"));
    m_allergen = field(QStringLiteral("Allergen Name (e.g. Penicillin)"), QStringLiteral("allergyName"));
    m_severity = new QComboBox(this);
    m_severity->setObjectName(QStringLiteral("allergySeverity"));
    m_severity->setAccessibleName(QStringLiteral("Severity"));
    m_severity->addItems(PatientProfileScreen::severities());
    m_severity->setStyleSheet(hmsFieldStyle());
    column->addWidget(new LabelledField(QStringLiteral("Severity"), m_severity, this));
    m_reaction = field(QStringLiteral("Reaction Description (Optional)"), QStringLiteral("allergyReaction"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = hmsSecondaryButton(QStringLiteral("Cancel"), QStringLiteral("allergyCancel"), this);
    m_add = new SendButton(QStringLiteral("Add"), QStringLiteral("allergyAdd"), this);
    // Lets the Enter key press Add from the text fields.
    m_add->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, [this] {
        // Drops further presses while a request is out, so one entry is not sent twice.
        if (!m_add->isBusy())
            Q_EMIT submitted();
    });
}

// Can be called while the dialog is open without changing it. The moment is converted to local
// time and written without an offset, for example "2026-12-19T15:18:00.000". A new allergy is sent
// as active.
json AddAllergyDialog::body(const QDateTime& now) const
{
    return json{{"allergyType", m_type->text().toStdString()},
                {"allergenName", m_allergen->text().toStdString()},
                {"severity", m_severity->currentText().toStdString()},
                {"reactionDescription", m_reaction->text().toStdString()},
                {"reportedDate", now.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString()},
                {"isActive", true}};
}

// Call with true before sending and with false once the reply is in. Cancel is locked meanwhile,
// but the text fields stay editable.
void AddAllergyDialog::setBusy(bool busy)
{
    m_add->setBusy(busy);
    m_cancel->setEnabled(!busy);
}

} // namespace kelvora
