#include "features/hms/screens/hms_pages.h"

#include "widgets/page_window.h"
#include "widgets/placeholder_page.h"

namespace kelvora {

PageWindow* openDoctorDesk(const QString& encounterId, QWidget* opener)
{
    auto* page = new PlaceholderPage(QStringLiteral("Doctor Desk"));
    page->setObjectName(QStringLiteral("doctorDeskScreen"));
    page->setProperty("encounterId", encounterId);
    return PageWindow::open(page, QStringLiteral("Doctor Desk"), opener);
}

PageWindow* openBedMap(QWidget* opener)
{
    auto* page = new PlaceholderPage(QStringLiteral("Bed Management"));
    page->setObjectName(QStringLiteral("bedMapScreen"));
    return PageWindow::open(page, QStringLiteral("Bed Map"), opener);
}

} // namespace kelvora
