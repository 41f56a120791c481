#include "features/hms/screens/hms_pages.h"

#include "features/hms/screens/doctor_desk_screen.h"
#include "widgets/page_window.h"

#include <QPointer>
#include "widgets/placeholder_page.h"

namespace kelvora {

PageWindow* openDoctorDesk(HmsService& service, const QString& encounterId, QWidget* opener)
{
    auto* desk = new DoctorDeskScreen(service, encounterId);
    PageWindow* page = PageWindow::open(desk, QStringLiteral("Doctor Desk"), opener);
    page->setCloseGuard([desk = QPointer<DoctorDeskScreen>(desk)] { return !desk || desk->mayLeave(); });
    return page;
}

PageWindow* openBedMap(QWidget* opener)
{
    auto* page = new PlaceholderPage(QStringLiteral("Bed Management"));
    page->setObjectName(QStringLiteral("bedMapScreen"));
    return PageWindow::open(page, QStringLiteral("Bed Map"), opener);
}

} // namespace kelvora
