/*
 * Looks up values in a parsed report reply and turns them into numbers or the text the screens
 * show. Lookups by key pass through member(), which settles on one non-null value or nullptr, so a
 * caller has two cases left to decide: nothing there, or a value of the wrong kind. The strict
 * readers throw on the wrong kind, while others fall back to a dash, zero or an empty container.
 * quickStats() is built on the strict ones, so a malformed census ends in an exception and no
 * half-filled figures leave it.
 */
#include "features/hms/models/hms_report_reader.h"

#include "core/number_text.h"
#include "features/hms/models/hms_care_models.h"
#include "features/hms/models/hms_json.h"

#include <QLocale>

namespace kelvora::hms::report {

namespace {

// Touches ASCII a to z alone, whatever the locale: "totalBeds" becomes "TotalBeds", and an empty
// or already capitalised key comes back unchanged.
std::string upperFirst(std::string_view key)
{
    std::string out(key);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = char(out[0] - 'a' + 'A');
    return out;
}

const QString kNotAFigure = QStringLiteral("—");

} // namespace

const json* member(const json& o, std::string_view key, std::string_view alternate)
{
    if (!o.is_object())
        return nullptr;
    // A null here does not end the search: {"cash": null, "Cash": 5} still yields 5.
    if (const json* v = jsonField(o, key); v && !v->is_null())
        return v;
    // A given alternate replaces the capitalised form and is not tried besides it: "upi" with
    // "UPI" never looks for "Upi".
    const std::string other = alternate.empty() ? upperFirst(key) : std::string(alternate);
    if (const json* v = jsonField(o, other); v && !v->is_null())
        return v;
    return nullptr;
}

qint64 strictCount(const json& o, std::string_view key, std::string_view alternate)
{
    const json* v = member(o, key, alternate);
    if (!v)
        return 0;
    if (!v->is_number_integer() && !v->is_number_unsigned())
        throw JsonKindError(key, "an integer");
    return v->get<qint64>();
}

double strictNumber(const json& o, std::string_view key, std::string_view alternate)
{
    const json* v = member(o, key, alternate);
    if (!v)
        return 0.0;
    if (!v->is_number())
        throw JsonKindError(key, "a number");
    return v->get<double>();
}

QString countText(const json& o, std::string_view key, std::string_view alternate)
{
    const json* v = member(o, key, alternate);
    if (!v)
        return QStringLiteral("0");
    if (v->is_number_integer() || v->is_number_unsigned())
        return QString::number(v->get<qint64>());
    return kNotAFigure;
}

QString amountText(const json& o, std::string_view key, std::string_view alternate)
{
    const json* v = member(o, key, alternate);
    if (!v)
        return rupees(0.0);
    if (v->is_number())
        return rupees(v->get<double>());
    return kNotAFigure;
}

QString text(const json& o, std::string_view key, const QString& fallback, std::string_view alternate)
{
    const json* v = member(o, key, alternate);
    return v ? jsonText(*v) : fallback;
}

double number(const json& o, std::string_view key, std::string_view alternate)
{
    const json* v = member(o, key, alternate);
    return v && v->is_number() ? v->get<double>() : 0.0;
}

json object(const json& o, std::string_view key, std::string_view alternate)
{
    const json* v = member(o, key, alternate);
    return v && v->is_object() ? *v : json::object();
}

json list(const json& o, std::string_view key, std::string_view alternate)
{
    const json* v = member(o, key, alternate);
    return v && v->is_array() ? *v : json::array();
}

QString rupees(double amount) { return QStringLiteral("₹") + formatMoney2(amount); }

QString percent1(double value) { return QString::number(value, 'f', 1) + QLatin1Char('%'); }

QString shortDate(const QDate& day) { return QLocale::c().toString(day, QStringLiteral("MMM d, yyyy")); }

std::optional<QDate> dayOf(const QString& text)
{
    const std::optional<QDateTime> moment = parseDate(text);
    if (!moment)
        return std::nullopt;
    // The shift to local time must come before the date is taken: 20:00 UTC on 5 March is 01:30 on
    // 6 March at +05:30.
    return moment->toLocalTime().date();
}

} // namespace kelvora::hms::report

namespace kelvora::hms::report {

QuickStats quickStats(const json& census)
{
    QuickStats s;
    s.totalInpatients = strictCount(census, "totalInpatients");
    s.admissionsToday = strictCount(census, "admissionsToday");
    s.dischargesToday = strictCount(census, "dischargesToday");
    const json* wards = member(census, "wardWise");
    if (!wards)
        return s;
    if (!wards->is_array())
        throw JsonKindError("wardWise", "a list");
    qint64 beds = 0, occupied = 0;
    for (const json& ward : *wards) {
        if (!ward.is_object())
            throw JsonKindError("wardWise", "a list of objects");
        // Beds are added up over the wards before the percentage is taken, so large wards weigh
        // more: 9 of 10 and 1 of 30 count as 10 of 40, not as the mean of two ward percentages.
        beds += strictCount(ward, "totalBeds");
        occupied += strictCount(ward, "occupied");
    }
    s.wardOccupancy = occupancyPercent(occupied, beds);
    return s;
}

} // namespace kelvora::hms::report
