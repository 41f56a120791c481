#pragma once

// The pure steps of reading a supplier bill into the purchase form: the staged progress shown while the
// server works, the outcome by confidence, and the bill's date.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace kelvora::purchase_scan {

using namespace std::chrono_literals;

inline const QString kPreparing = QStringLiteral("Preparing file...");
inline const QString kUploading = QStringLiteral("Uploading bill...");
inline const QString kMapping = QStringLiteral("Mapping extracted data...");

// The two easings before the upload: five steps each, this far apart.
inline constexpr int kEaseSteps = 5;
inline constexpr std::chrono::milliseconds kEaseStep = 60ms;
inline constexpr double kPreparedAt = 0.05;
inline constexpr double kUploadedAt = 0.15;
// While the server works: a tick this often, at most this many before the display rests.
inline constexpr std::chrono::milliseconds kTick = 500ms;
inline constexpr int kMaxTicks = 60;

// The texts shown while the server reads the bill, in order.
const QStringList& stageTexts();

// What tick number `tick` (from 0) shows: the progress climbs fast from 0.15, then slows towards 0.85.
struct TickDisplay {
    double progress = 0;
    QString stage;
};
TickDisplay tickDisplay(int tick);

// How a bill read with confidence c ends: the stage text and either a warning (below 0.5, as an error)
// or a success text. `itemCount` lines were read; `method` is the server's extraction method.
struct ScanOutcome {
    QString stage;
    std::optional<QString> errorMessage;
    std::optional<QString> successMessage;
};
ScanOutcome finishByConfidence(double confidence, int itemCount, const std::optional<QString>& method);
// The confidence as a whole percent: 0.826 gives "83".
QString percentText(double confidence);

// The bill's date: the server's normalised ISO 8601 date when it reads, else the printed date read day
// first (15/03/24, 15.03.2024, 15-3-2024). None when neither gives a real calendar date after 2000.
std::optional<QDateTime> billDate(const std::optional<QString>& invoiceDateParsed,
                                  const std::optional<QString>& invoiceDate);

} // namespace kelvora::purchase_scan
