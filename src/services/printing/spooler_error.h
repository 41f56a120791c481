#pragma once

#include <QString>
#include <QtGlobal>

namespace kelvora {

// Error codes of the print spooler that have a readable reason of their own.
namespace SpoolerError {
inline constexpr quint32 NotResponding = 0;
inline constexpr quint32 FileNotFound = 2;
inline constexpr quint32 AccessDenied = 5;
inline constexpr quint32 InvalidParameter = 87;
inline constexpr quint32 SpoolerOffline = 1722;
inline constexpr quint32 InvalidPrinterName = 1801;
} // namespace SpoolerError

// "<prefix>: <reason>" for a spooler error code; codes without a reason read "Windows Error Code <n>".
QString spoolerErrorMessage(quint32 code, const QString& prefix);

// The steps of a raw job, as they name a failure.
namespace SpoolerStep {
inline const QString OpenPrinter = QStringLiteral("Printer not found or access denied");
inline const QString StartJob = QStringLiteral("Failed to start print job");
inline const QString StartPage = QStringLiteral("Failed to start page");
inline const QString Write = QStringLiteral("Failed to write data to printer");
} // namespace SpoolerStep

} // namespace kelvora
