/*
 * Words a spooler error code as "prefix: reason" for display, the prefix being the step that
 * failed.
 */
#include "services/printing/spooler_error.h"

namespace kelvora {

QString spoolerErrorMessage(quint32 code, const QString& prefix)
{
    QString reason;
    switch (code) {
    case SpoolerError::NotResponding: reason = QStringLiteral("Printer not responding"); break;
    case SpoolerError::FileNotFound: reason = QStringLiteral("File/Port Not Found"); break;
    case SpoolerError::AccessDenied: reason = QStringLiteral("Access Denied"); break;
    case SpoolerError::InvalidParameter: reason = QStringLiteral("Invalid Parameter"); break;
    case SpoolerError::SpoolerOffline: reason = QStringLiteral("Print Spooler Service is offline"); break;
    case SpoolerError::InvalidPrinterName:
        reason = QStringLiteral("Invalid Printer Name (Printer not installed or offline)");
        break;
    // A code without a case above keeps its decimal number in the text, so it can still be told
    // from others. This wording names Windows on every platform.
    default: reason = QStringLiteral("Windows Error Code %1").arg(code); break;
    }
    return prefix + QStringLiteral(": ") + reason;
}

} // namespace kelvora
