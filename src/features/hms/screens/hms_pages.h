#pragma once

// Pages the front desk opens over the window for screens of the clinical side: the doctor desk of one
// encounter and the bed map. Until those screens exist they are titled pages.

#include <QString>

class QWidget;

namespace kelvora {

class PageWindow;

// The doctor desk of the encounter, named "doctorDeskScreen" with the encounter id in its property
// "encounterId".
PageWindow* openDoctorDesk(const QString& encounterId, QWidget* opener);
PageWindow* openBedMap(QWidget* opener);

} // namespace kelvora
