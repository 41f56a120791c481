/*
 * Checks and formats what the master list forms take in, and filters and sums up the tariffs. The
 * two checks return either a number or a message, so a caller can tell success by the value being
 * present. filterTariffs returns positions in the list it was given, which are valid only while
 * that list keeps its order and size.
 */
#include "features/hms/logic/master_rules.h"

#include "core/typed_number.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace kelvora::hms {

std::optional<QString> suggestedCode(const QString& name, const QString& suffix)
{
    QString letters;
    for (const QChar c : name.trimmed()) {
        // Digits, signs and accented letters are skipped, not counted: "X-Ray" gives "XRA" and
        // "Élan" gives "LAN".
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            letters += c;
        if (letters.size() == 3)
            return letters.toUpper() + suffix;
    }
    return std::nullopt;
}

AmountCheck checkAmount(const QString& text, const QString& required, const QString& invalid)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {std::nullopt, required};
    static const QRegularExpression plain(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!plain.match(t).hasMatch())
        return {std::nullopt, invalid};
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Text of plain digits can still be too large for a double, for example one with 400 digits.
    if (!ok || !std::isfinite(value))
        return {std::nullopt, invalid};
    return {value, QString()};
}

AmountCheck checkFee(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {std::nullopt, QStringLiteral("Fee required")};
    // Reads through typedNumber and skips checkAmount's digits-only pattern, so a minus sign is
    // not refused by that rule.
    const std::optional<double> value = typedNumber(text);
    if (!value)
        return {std::nullopt, QStringLiteral("Invalid number")};
    return {value, QString()};
}

QString exactAmountText(double amount)
{
    if (!std::isfinite(amount))
        return QString();
    // Fifteen significant digits bring a typed decimal back unchanged while hiding binary residue:
    // 0.1 + 0.2 is written "0.3", where 17 digits would show 0.30000000000000004.
    return QString::number(amount, 'g', 15);
}

const QStringList& tariffCategories()
{
    static const QStringList list{QStringLiteral("All"),       QStringLiteral("Consultation"), QStringLiteral("Lab"),
                                  QStringLiteral("Surgery"),   QStringLiteral("Room"),         QStringLiteral("Procedure"),
                                  QStringLiteral("Radiology"), QStringLiteral("Pharmacy"),     QStringLiteral("Nursing"),
                                  QStringLiteral("Other")};
    return list;
}

std::vector<int> filterTariffs(const std::vector<ServiceChargeMasterDto>& tariffs, const QString& query,
                               const QString& category, const QString& status)
{
    const QString q = query.trimmed().toLower();
    const bool anyCategory = category == QLatin1String("All");
    const bool anyStatus = status == QLatin1String("All");
    // Any status other than "All" and "Active" selects the inactive tariffs.
    const bool wantActive = status == QLatin1String("Active");
    std::vector<int> out;
    for (int i = 0; i < int(tariffs.size()); ++i) {
        const ServiceChargeMasterDto& t = tariffs[size_t(i)];
        if (!anyCategory && t.category != category)
            continue;
        if (!anyStatus && t.isActive != wantActive)
            continue;
        if (!q.isEmpty() && !t.serviceName.contains(q, Qt::CaseInsensitive) && !t.serviceCode.contains(q, Qt::CaseInsensitive)
            && !t.category.contains(q, Qt::CaseInsensitive))
            continue;
        out.push_back(i);
    }
    return out;
}

TariffFigures tariffFigures(const std::vector<ServiceChargeMasterDto>& tariffs)
{
    TariffFigures f;
    QSet<QString> categories;
    double sum = 0;
    for (const ServiceChargeMasterDto& t : tariffs) {
        ++f.total;
        f.active += t.isActive;
        categories.insert(t.category);
        sum += t.basePrice;
    }
    f.categories = int(categories.size());
    // The guard gives 0 for an empty list, which would otherwise divide by zero.
    f.average = f.total ? sum / f.total : 0.0;
    return f;
}

QString dayLine(const std::optional<QDateTime>& moment, const QString& prefix, const QString& none)
{
    if (!moment || !moment->isValid())
        return none;
    // The local conversion must come before date(): 20:00 UTC on 5 March is already 6 March at
    // UTC+5:30, shown as "6/3/2024" in day, month, year order.
    const QDate day = moment->toLocalTime().date();
    return prefix + QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

// The text is taken by value because remove edits it in place. "Exception: Failed: Exception:
// timeout" becomes "Failed: timeout".
QString toastError(QString text) { return text.remove(QStringLiteral("Exception: ")); }

} // namespace kelvora::hms
