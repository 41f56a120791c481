/*
 * Shows the day's waiting room: patients and today's appointments from the shared notifier, merged
 * into one list by its model. Data flows one way: reload asks the notifier to load, its changed
 * signal runs showState, and that hands both lists to the model. Choosing a row opens a sheet of
 * statuses, whose choice goes through setStatus to the server and, when accepted, back into
 * reload. The registration and booking dialogs end in reload as well, so no step edits the list
 * directly.
 */
#include "features/hms/screens/reception_dashboard_screen.h"

#include "core/container/provider_container.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_notification.h"
#include "features/hms/screens/book_appointment_dialog.h"
#include "features/hms/screens/hms_pages.h"
#include "features/hms/screens/patient_registration_dialog.h"
#include "features/hms/widgets/hms_form_parts.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "features/hms/logic/hms_texts.h"
#include "features/hms/widgets/reception_list.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/elided_label.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPushButton>

namespace kelvora {

namespace {

// The status sheet: the patient's name and the four statuses the desk may set. For a patient without an
// appointment today the status goes to the patient's id, and the server opens that patient's visit of
// the day.
class StatusSheet : public QDialog {
public:
    // Builds one button per status and reports the choice through the callback, so the sheet knows
    // nothing of the notifier or the request. The row is read only while building; the callback is
    // copied into each button's handler, because the sheet lives on after this constructor
    // returns.
    StatusSheet(const ReceptionRow& row, std::function<void(QString)> chosen, QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("receptionStatusSheet"));
        setWindowTitle(QStringLiteral("Update Status"));
        setStyleSheet(QStringLiteral("QDialog { background: white; }"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 16, 20, 16);
        ElidedLabel* heading = nameLabel(QStringLiteral("Update Status for ") + row.fullName, this, 2);
        heading->setObjectName(QStringLiteral("receptionStatusHeading"));
        heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
        column->addWidget(heading);
        auto* rule = new QFrame(this);
        rule->setFrameShape(QFrame::HLine);
        rule->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::border.name()));
        column->addWidget(rule);
        // Each status with its icon, in the status's colour.
        const std::pair<QString, QString> options[] = {
            {AppointmentStatus::scheduled, QStringLiteral("clock")},
            {AppointmentStatus::checkedIn, QStringLiteral("checkCircle")},
            {AppointmentStatus::inConsultation, QStringLiteral("healing")},
            {AppointmentStatus::completed, QStringLiteral("doneAll")},
        };
        for (const auto& [status, icon] : options) {
            auto* option = new QPushButton(status, this);
            option->setObjectName(QStringLiteral("receptionStatus") + status);
            const hms::StatusColors colors = hms::statusColors(status == AppointmentStatus::scheduled ? QString() : status);
            option->setIcon(shellIcon(icon, colors.text, 20));
            option->setIconSize(QSize(20, 20));
            // Focus looks the same as hover, so someone moving through the options by keyboard
            // sees where they are.
            option->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; border: none; border-radius: 8px;"
                                                 " color: %1; font-weight: 600; background: white; }"
                                                 "QPushButton:hover, QPushButton:focus { background: %2; }")
                                      .arg(colors.text.name(), colors.background.name()));
            column->addWidget(option);
            // Closes the sheet before reporting, so a message shown by the screen does not appear
            // behind it. If the sheet is cancelled, the callback is not called at all.
            connect(option, &QPushButton::clicked, this, [this, status, chosen] {
                accept();
                chosen(status);
            });
        }
    }
};

} // namespace

// Reads the notifier and the service from the container and passes them on.
ReceptionDashboardScreen::ReceptionDashboardScreen(ProviderContainer& scope, QWidget* parent)
    : ReceptionDashboardScreen(scope.read(hmsProvider), scope.read(hmsServiceProvider), parent)
{
}

// The order matters: showState uses the widgets made by build, and the signal is connected before
// the first reload so that none of its changes is missed. Loading begins on construction, not on
// first show.
ReceptionDashboardScreen::ReceptionDashboardScreen(HmsNotifier& hms, HmsService& service, QWidget* parent)
    : QWidget(parent), m_hms(hms), m_service(service)
{
    setObjectName(QStringLiteral("receptionDashboardScreen"));
    build();
    connect(&m_hms, &StateNotifierBase::changed, this, &ReceptionDashboardScreen::showState);
    showState();
    reload(true);
}

// Ends the guards on this screen, which both the status sheet's callback and a waiting setStatus
// test before they use it.
ReceptionDashboardScreen::~ReceptionDashboardScreen() { endGuards(this); }

// Called once, from the constructor, before anything reads the member widgets. It leaves the
// choice between the list and the empty text to showState.
void ReceptionDashboardScreen::build()
{
    auto* column = hmsTitledPage(this, QStringLiteral("Outpatient Waiting Room"));
    // The header's buttons move under the heading on a narrow screen rather than widening it.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(20, 16, 20, 16);
    content->setSpacing(12);
    column->addLayout(content, 1);

    // A plain QBoxLayout rather than a QHBoxLayout member, as resizeEvent turns its direction when
    // the width changes.
    m_header = new QBoxLayout(QBoxLayout::LeftToRight);
    m_header->setSpacing(10);
    auto* heading = new QLabel(QStringLiteral("Today's Appointments"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(AppColors::text.name()));
    m_header->addWidget(heading);
    m_header->addStretch(1);
    // The buttons have a layout of their own, so they stay side by side when the header turns
    // vertical; only the group moves below the heading.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPushButton* bedMap = hmsSecondaryButton(QStringLiteral("View Bed Map"), QStringLiteral("receptionBedMap"), this);
    bedMap->setIcon(shellIcon(QStringLiteral("bed"), AppColors::primaryDark, 18));
    QPushButton* registerButton = hmsSecondaryButton(QStringLiteral("New Patient Registration"), QStringLiteral("receptionRegister"), this);
    registerButton->setIcon(shellIcon(QStringLiteral("personAdd"), AppColors::primaryDark, 18));
    QPushButton* book = hmsPrimaryButton(QStringLiteral("Book Appointment"), QStringLiteral("receptionBook"), this);
    book->setIcon(shellIcon(QStringLiteral("calendar"), AppColors::white, 18));
    buttons->addWidget(bedMap);
    buttons->addWidget(registerButton);
    buttons->addWidget(book);
    buttons->addStretch(0);
    m_header->addLayout(buttons);
    content->addLayout(m_header);

    m_body = new LoadStateStack(QStringLiteral("reception"), this);

    auto* card = new QFrame(m_body);
    card->setObjectName(QStringLiteral("receptionListCard"));
    card->setStyleSheet(QStringLiteral("#receptionListCard { background: white; border: 1px solid %1; border-radius: 12px; }")
                            .arg(AppColors::border.name()));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(1, 6, 1, 6);
    // Shares the card with the list; showState makes exactly one of the two visible.
    m_empty = new QLabel(QStringLiteral("No patients or appointments found for today."), card);
    m_empty->setObjectName(QStringLiteral("receptionEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: %1; padding: 40px;").arg(AppColors::textGrey.name()));
    cardColumn->addWidget(m_empty);
    m_model = new ReceptionListModel(this);
    m_list = new QListView(card);
    m_list->setObjectName(QStringLiteral("receptionList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ReceptionRowDelegate(m_list));
    // The view then measures one item and uses its size for all, which is quick on long lists but
    // requires the delegate to give every row the same size.
    m_list->setUniformItemSizes(true);
    // Without tracking, the view receives mouse moves only while a button is held, so a row could
    // not follow the pointer.
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    cardColumn->addWidget(m_list, 1);
    m_body->setContent(card);
    content->addWidget(m_body, 1);

    // A click opens the sheet for the row under the mouse; the activated signal below adds the
    // keyboard's way in.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { openStatusSheet(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { openStatusSheet(index.row()); });
    connect(bedMap, &QPushButton::clicked, this, [this] { openBedMap(m_hms, m_service, this); });
    connect(registerButton, &QPushButton::clicked, this, [this] {
        auto* dialog = new PatientRegistrationDialog(m_hms, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // However it closed, the lists are loaded again.
        connect(dialog, &QDialog::finished, this, [this] { reload(true); });
        // Does not block, so the reload hangs on the finished signal. It covers the patients too,
        // because a registration adds to that list.
        dialog->open();
    });
    connect(book, &QPushButton::clicked, this, [this] {
        auto* dialog = new BookAppointmentDialog(m_hms, m_service, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Reloads today's appointments alone, whether or not a booking was made.
        connect(dialog, &QDialog::finished, this, [this] { reload(false); });
        dialog->open();
    });
}

// Reads the answer from the layout itself, so there is no second flag that could disagree with
// what is on screen.
bool ReceptionDashboardScreen::headerIsWide() const { return m_header->direction() == QBoxLayout::LeftToRight; }

// Compares the screen's whole width with wideHeader; a width equal to it still counts as wide.
// Setting the direction it already has changes nothing.
void ReceptionDashboardScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_header->setDirection(width() >= wideHeader ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Starts the loads and returns without waiting for them; results and errors arrive through the
// notifier's state. Pass true whenever the patient list itself may have changed.
void ReceptionDashboardScreen::reload(bool patients)
{
    if (patients)
        m_hms.loadPatients();
    m_hms.loadTodayAppointments();
}

// Runs on every change of the shared state, including those caused by other screens. The model
// gets the lists even while the loading view is up, so they are in place when the content returns.
void ReceptionDashboardScreen::showState()
{
    const HmsState& s = m_hms.state();
    if (s.isLoading)
        m_body->showLoading();
    else
        m_body->showContent();
    // Both lists must be empty: registered patients without any appointment today still fill the
    // list.
    const bool empty = s.patients.empty() && s.todayAppointments.empty();
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
    m_model->setLists(s.patients, s.todayAppointments);
}

// Ignores a row outside the model, which can happen when an index has gone stale after a reload.
void ReceptionDashboardScreen::openStatusSheet(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, because a reload may replace the model's rows while the sheet is open. The status
    // then still goes to the patient named in the heading, not to whoever has moved into that row.
    const ReceptionRow chosenRow = m_model->row(row);
    auto* sheet = new StatusSheet(chosenRow, [this, chosenRow, self = Guarded<ReceptionDashboardScreen>(this)](QString status) {
        if (self)
            setStatus(chosenRow, status);
    }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Never wider than the screen: a width of 1000 gives 420, a width of 360 gives 360.
    sheet->resize(std::min(width(), 420), sheet->sizeHint().height());
    sheet->open();
}

// Row and status are taken by value so they live in the coroutine; references to the caller's
// objects could dangle once it is suspended. A row with an appointment id uses that id, one
// without falls back to the patient's.
QCoro::Task<void> ReceptionDashboardScreen::setStatus(ReceptionRow row, QString status)
{
    // No appointment today: the patient's id in its place, to the same status route.
    const QString id = row.appointmentId.value_or(row.patientId);
    // With neither id there is nothing to address, so no request is sent and no message appears.
    if (id.isEmpty())
        co_return;
    const Guarded<ReceptionDashboardScreen> self(this);
    const bool ok = co_await m_hms.updateAppointmentStatus(id, status);
    // The screen may have been closed during the wait. Everything below uses its members or shows
    // a message on it, so this test has to come first.
    if (!self)
        co_return;
    if (ok) {
        AppNotification::show(this, QStringLiteral("Appointment status updated to %1 for %2").arg(status, row.fullName),
                              AppNotificationType::Success, {.title = QStringLiteral("Status Updated")});
        // The change is not written into the list by hand. Loading both lists again also brings in
        // a visit the server may have opened for a patient who had no appointment.
        reload(true);
    } else {
        // The request itself returns only true or false, so the reason is taken from the
        // notifier's state straight after it, with a general text when none is given. The list
        // stays as it is.
        const QString text = m_hms.state().error.value_or(QString());
        AppNotification::show(this, text.isEmpty() ? QStringLiteral("Could not update status") : text, AppNotificationType::Error,
                              {.title = QStringLiteral("Update Failed")});
    }
}

} // namespace kelvora
