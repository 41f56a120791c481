/*
 * Pure helpers for a bill scan: what to show while waiting, how to word the result, and which date
 * the bill carries. They hold no form state; the scan and the step that applies the verified lines
 * call them and store what they return.
 */
#include "features/purchase/providers/purchase_scan_steps.h"

#include "core/json_readers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kelvora::purchase_scan {

const QStringList& stageTexts()
{
    static const QStringList texts{
        QStringLiteral("AI is analyzing your bill..."),    QStringLiteral("Reading line items..."),
        QStringLiteral("Extracting prices & quantities..."), QStringLiteral("Identifying batch numbers..."),
        QStringLiteral("Processing GST & discounts..."),   QStringLiteral("Almost done..."),
    };
    return texts;
}

TickDisplay tickDisplay(int tick)
{
    const double t = std::min(1.0, double(tick) / kMaxTicks);
    // Ease-out: fast at first, then slowing. Halfway through the ticks, eased is 1 - 0.5^2.5,
    // about 0.82, which adds about 0.58 to the progress and picks text index 4 of 0 to 5.
    const double eased = 1.0 - std::pow(1.0 - t, 2.5);
    const int last = int(stageTexts().size()) - 1;
    // At the last tick eased is 1 and the product equals the list size, one past the end, hence
    // the cap.
    const int index = std::min(last, int(std::floor(eased * stageTexts().size())));
    return {kUploadedAt + 0.7 * eased, stageTexts().at(index)};
}

QString percentText(double confidence)
{
    return QString::number(confidence * 100, 'f', 0);
}

ScanOutcome finishByConfidence(double confidence, int itemCount, const std::optional<QString>& method)
{
    const QString p = percentText(confidence);
    const QString n = QString::number(itemCount);
    const QString m = method.value_or(QStringLiteral("unknown"));
    // Compares the raw value, not the rounded text: 0.496 is shown as 50% but still counts as low.
    if (confidence < 0.5) {
        return {QStringLiteral("Done — low confidence"),
                QStringLiteral("⚠ Low confidence (%1%) — extracted %2 items via %3. Please review ALL fields carefully before saving.")
                    .arg(p, n, m),
                std::nullopt};
    }
    if (confidence < 0.7) {
        return {QStringLiteral("Done — review recommended"), std::nullopt,
                QStringLiteral("Extracted %1 items (%2% confidence) via %3. Some fields may need correction.").arg(n, p, m)};
    }
    return {QStringLiteral("Done!"), std::nullopt,
            QStringLiteral("Extracted %1 items (%2% confidence) via %3").arg(n, p, m)};
}

namespace {

int wholeNumberOrZero(const QString& part)
{
    // Text that is not a number gives 0, which billDate then rejects, so a month written as "Mar"
    // yields no date.
    bool ok = false;
    const int value = part.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

std::optional<QDateTime> billDate(const std::optional<QString>& invoiceDateParsed,
                                  const std::optional<QString>& invoiceDate)
{
    if (invoiceDateParsed) {
        // A parsed date that cannot be read falls through to the bill's own text.
        if (auto parsed = parseIsoDateTime(*invoiceDateParsed))
            return parsed;
    }
    if (!invoiceDate)
        return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[/.\\-]"));
    const QStringList parts = invoiceDate->split(separators);
    if (parts.size() < 3)
        return std::nullopt;
    // Day comes first: "05/03/24" is 5 March 2024.
    const int day = wholeNumberOrZero(parts.at(0));
    const int month = wholeNumberOrZero(parts.at(1));
    int year = wholeNumberOrZero(parts.at(2));
    // Two-digit years belong to this century. An unreadable year becomes 2000 here, which is why
    // the check below refuses 2000 itself.
    if (year < 100)
        year += 2000;
    if (day <= 0 || month <= 0 || year <= 2000)
        return std::nullopt;
    // A day or month beyond its range is a misread, not a date to roll over into the next month.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date.startOfDay();
}

} // namespace kelvora::purchase_scan
