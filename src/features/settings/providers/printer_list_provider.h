#pragma once

#include "core/container/provider_container.h"
#include "services/printing/printer_list_service.h"

namespace kelvora {

// The installed printers of this machine (PowerShell on Windows, the CUPS destinations elsewhere).
inline const Provider<PrinterListService> printerListServiceProvider{
    QStringLiteral("printerListService"), [](Ref&) { return makeSystemPrinterListService(); }};

} // namespace kelvora
