#pragma once

// A challan printed through the system print dialog as its PDF, under the job "Challan_<number>".

#include "features/challans/models/challan_models.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace kelvora {

class ProviderContainer;

// Prints only under the store's own name, GSTIN and licence: settings not loaded yet are loaded first.
// Whatever fails (the settings, the document, the printer) is shown as an error toast over `view`; the
// answer is whether the print dialog was reached.
QCoro::Task<bool> printChallan(ProviderContainer& scope, ChallanDetail challan, QWidget* view);

} // namespace kelvora
