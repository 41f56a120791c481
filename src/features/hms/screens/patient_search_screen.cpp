/*
 * Shows the patients held by the shared hospital notifier in a table that is narrowed locally,
 * without asking the server again. Each notifier change runs showState, which picks the loading,
 * error or content view and rebuilds the rows when the list differs. The search field and the
 * chips only alter the filter placed between model and table, so row numbers from the table must
 * go through patientAt to reach a patient. From there the details sheet leads on to the profile or
 * to booking. m_patients and the model's rows are replaced together and have to stay in the same
 * order.
 */
#include "features/hms/screens/patient_search_screen.h"

#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/hms/models/hms_desk_rules.h"
#include "features/hms/screens/book_appointment_dialog.h"
#include "features/hms/screens/patient_profile_screen.h"
#include "features/hms/screens/patient_registration_dialog.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/widgets/patient_filter.h"
#include "widgets/floating_button.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"
#include "widgets/text_table.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// A missing text and an empty one look the same to the user: both become "-".
QString orDash(const std::optional<QString>& text) { return text && !text->isEmpty() ? *text : QStringLiteral("-"); }

// The values follow the order of the icon buttons built in showState: the eye is 0 and the
// calendar is 1. Reordering the buttons means renumbering these.
enum Action { viewPatient = 0, bookAppointment = 1 };

} // namespace

// Takes both dependencies from the container and hands over to the other constructor, which does
// all the building.
PatientSearchScreen::PatientSearchScreen(ProviderContainer& scope, QWidget* parent)
    : PatientSearchScreen(scope.read(hmsProvider), scope.read(hmsServiceProvider), parent)
{
}

// Both references are kept and must outlive the screen. Nothing is loaded here; the last step only
// shows what the notifier already holds, and the first showEvent asks for the list.
PatientSearchScreen::PatientSearchScreen(HmsNotifier& hms, HmsService& service, QWidget* parent)
    : QWidget(parent), m_hms(hms), m_service(service)
{
    setObjectName(QStringLiteral("patientSearchScreen"));
    auto* column = hmsTitledPage(this, QStringLiteral("Patient Search & Lookup"));

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(20, 16, 20, 16);
    inner->setSpacing(12);
    column->addLayout(inner, 1);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("patientSearchField"));
    m_search->setPlaceholderText(QStringLiteral("Search by Name, MRN, or Phone..."));
    m_search->setAccessibleName(QStringLiteral("Search by Name, MRN, or Phone"));
    m_search->addAction(shellIcon(QStringLiteral("search"), AppColors::textGrey), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    m_search->setStyleSheet(hmsFieldStyle());
    inner->addWidget(m_search);
    m_chips = new FilterChips({hms::filterAll, hms::filterToday, hms::filterThisWeek}, hms::filterAll, QStringLiteral("patientFilter"), this);
    inner->addWidget(m_chips);

    m_body = new LoadStateStack(QStringLiteral("patientSearch"), this);
    // Retry only starts the load. Its outcome comes back through the notifier's changed signal and
    // showState, like that of any other load.
    m_body->setRetry([this] { m_hms.loadPatients(); });
    inner->addWidget(m_body, 1);
    QFrame* card = hmsCard(m_body, QStringLiteral("patientResultsCard"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(1, 12, 1, 1);
    m_count = new QLabel(card);
    m_count->setObjectName(QStringLiteral("patientCount"));
    m_count->setContentsMargins(16, 0, 16, 4);
    AppTypography::semiBold().applyTo(m_count);
    cardColumn->addWidget(m_count);
    m_model = new TextTableModel({QStringLiteral("MRN"), QStringLiteral("Patient Name"), QStringLiteral("Gender"), QStringLiteral("DOB"),
                                  QStringLiteral("Phone"), QStringLiteral("Actions")},
                                 this);
    // The table sees the filter, not the model, so the indexes it reports count filtered rows.
    // With only source row 5 left visible, the table calls it row 0.
    m_filter = new PatientFilter(this);
    m_filter->setSourceModel(m_model);
    m_table = new TextTableView(card);
    m_table->setObjectName(QStringLiteral("patientTable"));
    m_table->setModel(m_filter);
    // The patient's name gives way to the MRN, the birth date, the phone and the button.
    m_table->fitColumns({1});
    cardColumn->addWidget(m_table, 1);
    m_body->setContent(card);

    m_register = new FloatingButton(QStringLiteral("personAdd"), QStringLiteral("Register New Patient"), this);
    m_register->setObjectName(QStringLiteral("patientRegister"));
    m_register->setMargins(24, 24);
    // Read after the margins are set, so they can count towards the room left below the last row
    // for the button floating above the table.
    m_table->setEndSpace(m_register->clearance());

    // Runs on every keystroke and on the clear button. The count is renewed after the filter has
    // changed, as it is read from the filter.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter->setQuery(text);
        showCount();
    });
    connect(m_chips, &FilterChips::chosen, this, [this](const QString& choice) {
        m_filter->setRegistered(choice);
        showCount();
    });
    connect(m_table, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int action) {
        // Only viewing needs the row. Booking opens without a patient, whichever row its button
        // was pressed in.
        if (action == viewPatient)
            openDetails(index.row());
        else
            openBooking();
    });
    connect(m_register, &QPushButton::clicked, this, [this] {
        auto* dialog = new PatientRegistrationDialog(m_hms, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Registered or not, the list is loaded again once it closes.
        connect(dialog, &QDialog::finished, this, [this] { m_hms.loadPatients(); });
        // open() returns at once, so the outcome cannot be read here; the finished handler above
        // does what has to follow. The dialog deletes itself when closed.
        dialog->open();
    });
    // Connected before the first call to showState, so the screen starts with the present state
    // and then follows each change.
    connect(&m_hms, &StateNotifierBase::changed, this, &PatientSearchScreen::showState);
    showState();
}

// Ends guards held on this screen before its members go.
PatientSearchScreen::~PatientSearchScreen() { endGuards(this); }

// A widget is shown again each time its page or window comes back, so the flag limits the
// automatic load to the first time.
void PatientSearchScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_firstShown) {
        m_firstShown = true;
        m_hms.loadPatients();
    }
}

// Brings the whole page in line with the notifier's state. As that state is shared, changes set
// off by other screens come through here too.
void PatientSearchScreen::showState()
{
    const HmsState& s = m_hms.state();
    // A finished load may bring changed records under the same ids.
    const bool loaded = m_wasLoading && !s.isLoading;
    // Updated before the early returns below. If it were set only on the content path, a loading
    // state would go unnoticed and the load that follows would not count as finished.
    m_wasLoading = s.isLoading;
    if (s.isLoading) {
        m_body->showLoading();
        return;
    }
    // Only the visible page changes on an error; m_patients and the table rows stay as they were.
    if (s.error) {
        m_body->showError(*s.error);
        return;
    }
    // Rebuilds after a finished load or when the ids or their order differ. A change that leaves
    // ids 1, 2, 3 in place, such as a new error text being cleared, keeps the rows. The sizes are
    // compared first because this form of std::equal reads as many elements from the second list
    // as the first one has.
    if (loaded || m_patients.size() != s.patients.size() || !std::equal(m_patients.begin(), m_patients.end(), s.patients.begin(),
                                                              [](const HmsPatientDto& a, const HmsPatientDto& b) { return a.id == b.id; })) {
        // A copy of its own, so patientAt keeps matching the table while the notifier's list moves
        // on. Pointers returned earlier by patientAt end here.
        m_patients = s.patients;
        std::vector<TableRow> rows;
        rows.reserve(m_patients.size());
        for (const HmsPatientDto& p : m_patients)
            rows.push_back({TableCell::plain(p.mrn.isEmpty() ? QStringLiteral("-") : p.mrn), TableCell::strong(p.fullName),
                            TableCell::plain(p.gender), TableCell::plain(hms::birthDay(p.dateOfBirth)), TableCell::plain(orDash(p.phoneNumber)),
                            TableCell::iconButtons({{QStringLiteral("eye"), QStringLiteral("View Patient")},
                                                    {QStringLiteral("calendar"), QStringLiteral("Book Appointment")}})});
        // The filter's keys first, so the rows it sees are those of the same list.
        m_filter->setPatients(m_patients);
        m_model->setRows(std::move(rows));
    }
    showCount();
    m_body->showContent();
}

// Counts what the filter lets through, not what was loaded: 7 matches among 120 patients give
// "Total Results: 7".
void PatientSearchScreen::showCount() { m_count->setText(QStringLiteral("Total Results: %1").arg(m_filter->rowCount())); }

// Translates a filtered row to a source row and returns null when that falls outside the list. The
// pointer leads into m_patients and is good only until the next rebuild, so take a copy of
// anything needed later.
const HmsPatientDto* PatientSearchScreen::patientAt(int filteredRow) const
{
    const int row = m_filter->sourceRow(filteredRow);
    if (row < 0 || row >= int(m_patients.size()))
        return nullptr;
    return &m_patients[size_t(row)];
}

// Returns null for a row without a patient. The returned sheet deletes itself on closing, so a
// caller must not hold on to it beyond that.
QDialog* PatientSearchScreen::openDetails(int filteredRow)
{
    const HmsPatientDto* patient = patientAt(filteredRow);
    if (!patient)
        return nullptr;
    auto* sheet = new PatientDetailsSheet(*patient, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Copied because the button is pressed later, when a reload may have replaced m_patients and
    // left the pointer dangling.
    const QString id = patient->id;
    connect(sheet, &PatientDetailsSheet::profileChosen, this, [this, id] { openProfile(id); });
    connect(sheet, &PatientDetailsSheet::bookingChosen, this, &PatientSearchScreen::openBooking);
    // At most 460 wide and no wider than the screen: a screen of 800 gives 460, one of 380 gives
    // 380.
    sheet->resize(std::min(width(), 460), sheet->sizeHint().height());
    sheet->open();
    return sheet;
}

void PatientSearchScreen::openProfile(const QString& patientId)
{
    PageWindow::open(new PatientProfileScreen(m_service, patientId), QStringLiteral("Patient Profile"), this);
}

void PatientSearchScreen::openBooking()
{
    // The patient is chosen again inside the dialog.
    auto* dialog = new BookAppointmentDialog(m_hms, m_service, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Copies the patient's values into labels and keeps no reference to the record, so a reload of the
// list does not touch an open sheet. It only emits what was chosen; the screen opens the next
// page.
PatientDetailsSheet::PatientDetailsSheet(const HmsPatientDto& p, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("patientDetailsSheet"));
    setWindowTitle(p.fullName);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    auto* heading = new QLabel(p.fullName, this);
    heading->setObjectName(QStringLiteral("patientDetailsName"));
    AppTypography::h2().applyTo(heading);
    column->addWidget(heading);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    setTextColour(rule, AppColors::border);
    column->addWidget(rule);
    // Captions are plain literals and values are already formatted. With no emergency contact at
    // all, the last line reads "- (-)".
    const std::pair<const char*, QString> lines[] = {
        {"MRN: ", p.mrn},
        {"DOB: ", hms::birthDay(p.dateOfBirth)},
        {"Gender: ", p.gender},
        {"Blood Group: ", orDash(p.bloodGroup)},
        {"Phone: ", orDash(p.phoneNumber)},
        {"Email: ", orDash(p.email)},
        {"Emergency: ", orDash(p.emergencyContactName) + QStringLiteral(" (") + orDash(p.emergencyContactPhone) + QLatin1Char(')')},
    };
    int n = 0;
    for (const auto& [caption, value] : lines) {
        // The label renders rich text, so the value is escaped; a name containing "<" would
        // otherwise be read as markup. Both places are filled by one arg call, which leaves a "%1"
        // inside a value alone.
        auto* line = new QLabel(QStringLiteral("<b>%1</b>%2").arg(QString::fromLatin1(caption).toHtmlEscaped(), value.toHtmlEscaped()), this);
        line->setTextFormat(Qt::RichText);
        line->setObjectName(QStringLiteral("patientDetailsLine%1").arg(n++));
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(line);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* book = hmsSecondaryButton(QStringLiteral("Book Appointment"), QStringLiteral("patientDetailsBook"), this);
    QPushButton* profile = hmsPrimaryButton(QStringLiteral("View Profile"), QStringLiteral("patientDetailsProfile"), this);
    buttons->addWidget(book);
    buttons->addWidget(profile);
    column->addSpacing(8);
    column->addLayout(buttons);
    // Enter in the sheet opens the profile, not the booking.
    profile->setDefault(true);
    // Closes first, so the sheet is gone from view when the next window opens. With
    // WA_DeleteOnClose the deletion waits for the event loop, which is why emitting after accept
    // still works.
    connect(profile, &QPushButton::clicked, this, [this] {
        accept();
        Q_EMIT profileChosen();
    });
    connect(book, &QPushButton::clicked, this, [this] {
        accept();
        Q_EMIT bookingChosen();
    });
}

} // namespace kelvora
