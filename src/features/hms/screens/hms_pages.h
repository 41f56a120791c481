#pragma once

// Pages the front desk opens over the window for screens of the clinical side: the doctor desk of one
// encounter and the bed map (with its back button).

#include <QString>

class QWidget;

namespace kelvora {

class HmsNotifier;
class HmsService;
class PageWindow;

// The doctor desk of the encounter (DoctorDeskScreen, named "doctorDeskScreen" with the encounter id in
// its property "encounterId"); closing the page asks first when the desk holds unsaved changes.
PageWindow* openDoctorDesk(HmsService& service, const QString& encounterId, QWidget* opener);
PageWindow* openBedMap(HmsNotifier& hms, HmsService& service, QWidget* opener);

} // namespace kelvora
