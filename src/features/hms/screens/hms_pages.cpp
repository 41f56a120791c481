/*
 * Builds a clinical screen for each request and hands it to PageWindow::open() with a title and
 * its opener.
 */
#include "features/hms/screens/hms_pages.h"

#include "features/hms/screens/bed_map_screen.h"
#include "features/hms/screens/doctor_desk_screen.h"
#include "widgets/page_window.h"

#include <QPointer>
#include "widgets/placeholder_page.h"

namespace kelvora {

PageWindow* openDoctorDesk(HmsService& service, const QString& encounterId, QWidget* opener)
{
    auto* desk = new DoctorDeskScreen(service, encounterId);
    PageWindow* page = PageWindow::open(desk, QStringLiteral("Doctor Desk"), opener);
    // The QPointer turns null once the desk is destroyed, and the guard then answers true without
    // calling mayLeave() on a dead object.
    page->setCloseGuard([desk = QPointer<DoctorDeskScreen>(desk)] { return !desk || desk->mayLeave(); });
    return page;
}

PageWindow* openBedMap(HmsNotifier& hms, HmsService& service, QWidget* opener)
{
    auto* screen = new BedMapScreen(hms, service);
    screen->setShowsBack(true);
    return PageWindow::open(screen, QStringLiteral("Bed Map"), opener);
}

} // namespace kelvora
