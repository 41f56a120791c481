/*
 * Swaps whole hospital screens in and out beside a navigation rail, keeping one live at a time. A
 * destination is just a number: the rail reports it, navigateTo checks it and records it in
 * m_index, and buildContent turns it into a new widget inside m_contentArea. The constructor must
 * have the rail and the content layout in place before the first navigateTo. The rail's width is
 * decided separately, in followWidth, which runs on each resize and show.
 */
#include "features/hms/screens/hms_shell_screen.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/hms/screens/appointment_queue_screen.h"
#include "features/hms/screens/bed_map_screen.h"
#include "features/hms/screens/doctor_desk_hub_screen.h"
#include "features/hms/screens/hms_admin_settings_screen.h"
#include "features/hms/screens/hms_billing_checkout_screen.h"
#include "features/hms/screens/hms_reports_screen.h"
#include "features/hms/screens/insurance_master_screen.h"
#include "features/hms/screens/patient_invoice_list_screen.h"
#include "features/hms/screens/lab_dashboard_screen.h"
#include "features/hms/screens/lab_test_master_screen.h"
#include "features/hms/screens/nursing_dashboard_screen.h"
#include "features/hms/screens/ot_schedule_screen.h"
#include "features/hms/screens/patient_search_screen.h"
#include "features/hms/screens/payment_history_screen.h"
#include "features/hms/screens/reception_dashboard_screen.h"
#include "widgets/placeholder_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

const std::vector<NavigationRail::Destination>& HmsShellScreen::destinations()
{
    // A destination's index is its position here, so the order must match the constants in the
    // header: "Bed Management" is the fifth row and bedMap is 4. Moving a row without its constant
    // would open a different screen from the one the label names.
    static const std::vector<NavigationRail::Destination> table{
        {QStringLiteral("Reception Dashboard"), QStringLiteral("dashboard")},
        {QStringLiteral("Patient Search"), QStringLiteral("search")},
        {QStringLiteral("Appointment Queue"), QStringLiteral("queue")},
        {QStringLiteral("Doctor Desk"), QStringLiteral("medical")},
        {QStringLiteral("Bed Management"), QStringLiteral("bed")},
        {QStringLiteral("Lab Dashboard"), QStringLiteral("science")},
        {QStringLiteral("Lab Test Master"), QStringLiteral("biotech")},
        {QStringLiteral("OT Schedule"), QStringLiteral("eventAvailable")},
        {QStringLiteral("Billing"), QStringLiteral("longReceipt")},
        {QStringLiteral("Insurance"), QStringLiteral("healthSafety")},
        {QStringLiteral("Invoices"), QStringLiteral("receipt")},
        {QStringLiteral("Payments"), QStringLiteral("payments")},
        {QStringLiteral("Nursing Station"), QStringLiteral("hospital")},
        {QStringLiteral("Reports"), QStringLiteral("analytics")},
        {QStringLiteral("Admin Settings"), QStringLiteral("adminPanel")},
    };
    return table;
}

HmsShellScreen::HmsShellScreen(ProviderContainer& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("hmsShell"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_rail = new NavigationRail(destinations(), true, this);
    m_rail->setObjectName(QStringLiteral("hmsRail"));
    row->addWidget(m_rail);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    setTextColour(divider, AppColors::border);
    row->addWidget(divider);
    m_contentArea = new QWidget(this);
    m_contentArea->setObjectName(QStringLiteral("hmsContent"));
    setBackgroundColour(m_contentArea, AppColors::pageBackground);
    auto* contentLayout = new QVBoxLayout(m_contentArea);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_contentArea, 1);

    connect(m_rail, &NavigationRail::chosen, this, &HmsShellScreen::navigateTo);
    connect(m_rail, &NavigationRail::menuPressed, this, [this] {
        // From now on the user's choice holds, whatever the width.
        m_userExtended = !m_rail->isExtended();
        m_rail->setExtended(*m_userExtended);
    });
    // m_index is still -1 here, so this call gets past the check for an unchanged index and builds
    // the first screen.
    navigateTo(reception);
    followWidth();
}

QWidget* HmsShellScreen::buildContent(int index)
{
    // The cases go by constant, so their order is free. The default branch indexes the table
    // directly and therefore needs an index within it, which navigateTo ensures before calling.
    switch (index) {
    case reception: return new ReceptionDashboardScreen(m_scope, m_contentArea);
    case patientSearch: return new PatientSearchScreen(m_scope, m_contentArea);
    case appointmentQueue: return new AppointmentQueueScreen(m_scope, m_contentArea);
    case doctorDesk: return new DoctorDeskHubScreen(m_scope, m_contentArea);
    case labDashboard: return new LabDashboardScreen(m_scope, m_contentArea);
    case otSchedule: return new OTScheduleScreen(m_scope, m_contentArea);
    case bedMap: return new BedMapScreen(m_scope, m_contentArea);
    case labTestMaster: return new LabTestMasterScreen(m_scope, m_contentArea);
    case billing: return new HmsBillingCheckoutScreen(m_scope, m_contentArea);
    case insurance: return new InsuranceMasterScreen(m_scope, m_contentArea);
    case invoices: return new hms::InvoiceListScreen(m_scope, m_contentArea);
    case payments: return new PaymentHistoryScreen(m_scope, m_contentArea);
    case nursingStation: return new NursingDashboardScreen(m_scope, m_contentArea);
    case reports: return new HmsReportsScreen(m_scope, m_contentArea);
    case adminSettings: return new HmsAdminSettingsScreen(m_scope, m_contentArea);
    default:
        // The clinical and administrative screens arrive with their own items.
        return new PlaceholderPage(destinations()[size_t(index)].label, m_contentArea);
    }
}

void HmsShellScreen::navigateTo(int index)
{
    if (index < 0 || index >= int(destinations().size()))
        index = reception;
    // Choosing the current destination again keeps its screen and whatever was entered there.
    if (index == m_index)
        return;
    // Recorded before the rail is told, so a nested call with the same index would stop at the
    // check above.
    m_index = index;
    m_rail->setCurrent(index);
    // The old screen may be the one whose signal led here, so it is deleted later, from the event
    // loop, not under its own running code. Hiding it first keeps it from sharing the area with
    // its successor until then.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = buildContent(index);
    m_contentArea->layout()->addWidget(m_content);
    m_content->show();
}

void HmsShellScreen::followWidth()
{
    // The user's choice wins once it is set. Until then the top-level window is measured, not this
    // widget: 1200 pixels gives the compact rail, 1201 the extended one.
    m_rail->setExtended(m_userExtended.value_or(window()->width() > wideWindow));
}

void HmsShellScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    followWidth();
}

void HmsShellScreen::showEvent(QShowEvent* event)
{
    // The constructor may have measured before this widget was placed in its final window, so the
    // width is taken again on show.
    QWidget::showEvent(event);
    followWidth();
}

} // namespace kelvora
