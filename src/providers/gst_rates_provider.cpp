/*
 * Keeps a list of GST percents and converts it to and from the JSON text in the preferences store.
 * The notifier starts from the stored text; each accepted change updates the state first, since
 * save() writes out whatever the state then holds. Repeats are found by exact equality of doubles,
 * so added rates are rounded before they are merged.
 */
#include "providers/gst_rates_provider.h"

#include "core/calc_engine/helpers.h"
#include "core/json_parse.h"
#include "providers/shared_preferences_provider.h"
#include "services/preferences.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kelvora {

namespace {

using json = nlohmann::ordered_json;

bool contains(const std::vector<double>& rates, double rate)
{
    return std::find(rates.begin(), rates.end(), rate) != rates.end();
}

// -0.0 equals 0.0 but would be written "-0.0"
double plainZero(double rate)
{
    return rate == 0.0 ? 0.0 : rate;
}

void sortAndDedupe(std::vector<double>& rates)
{
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    std::sort(rates.begin(), rates.end());
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
}

} // namespace

std::vector<double> defaultGstRates()
{
    return {0.0, 5.0, 12.0, 18.0, 28.0, 40.0};
}

std::vector<double> gstRatesFromStoredText(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return defaultGstRates();

    const json decoded = parseJson(*text).value;
    if (!decoded.is_array())
        return defaultGstRates();

    std::vector<double> rates;
    // One element that is not a finite number discards the whole stored list: [5.0, "x"] gives the
    // defaults, not [5.0].
    for (const json& element : decoded) {
        if (!element.is_number())
            return defaultGstRates();
        const double rate = plainZero(element.get<double>());
        if (!std::isfinite(rate))
            return defaultGstRates();
        if (!contains(rates, rate))
            rates.push_back(rate);
    }
    // The two fixed rates are filled in here, so [5.0] is read as [0.0, 5.0, 40.0].
    if (!contains(rates, 0.0))
        rates.insert(rates.begin(), 0.0);
    if (!contains(rates, 40.0))
        rates.push_back(40.0);
    std::sort(rates.begin(), rates.end());
    return rates;
}

QString gstRatesToStoredText(const std::vector<double>& rates)
{
    json list = json::array();
    for (double rate : rates)
        list.push_back(rate); // a real: 5 is written 5.0
    return QString::fromStdString(list.dump());
}

std::vector<double> getRatesWith(const std::vector<double>& rates, double rate)
{
    std::vector<double> out = rates;
    // Also false for NaN, which would break the ordering std::sort relies on.
    if (rate >= 0.0)
        out.push_back(plainZero(roundTo2(rate)));
    sortAndDedupe(out);
    return out;
}

QString formatGstRate(double rate)
{
    if (std::isfinite(rate) && rate == std::trunc(rate)) {
        // The largest finite double has 309 digits before the point, so the buffer holds any whole
        // rate and its sign.
        char buf[400];
        const auto res = std::to_chars(buf, buf + sizeof buf, rate, std::chars_format::fixed, 0);
        QString text = QString::fromLatin1(buf, res.ptr - buf);
        if (text == QStringLiteral("-0"))
            text = QStringLiteral("0");
        return text + QLatin1Char('%');
    }
    QString text = QString::fromStdString(toFixed2(rate));
    // Zeros go only after a point, so "2.50" becomes "2.5" while a text such as "10" would keep
    // its zero.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text + QLatin1Char('%');
}

namespace {

std::vector<double> loadInitial(const Preferences* store)
{
    if (!store)
        return defaultGstRates();
    return gstRatesFromStoredText(store->getString(QString::fromLatin1(kGstSlabsPreferenceKey)));
}

} // namespace

GstRatesNotifier::GstRatesNotifier(Preferences* store)
    : StateNotifier(loadInitial(store)), m_store(store)
{
}

void GstRatesNotifier::addRate(double rate)
{
    // Negating the range test refuses NaN too, as NaN fails both comparisons.
    if (!(rate >= 0.0 && rate <= 100.0))
        return;
    update([&](std::vector<double>& s) {
        s.push_back(plainZero(roundTo2(rate)));
        sortAndDedupe(s);
    });
    save();
}

void GstRatesNotifier::removeRate(double rate)
{
    // Holds for -0.0 as well, which compares equal to 0.0.
    if (rate == 0.0)
        return;
    update([&](std::vector<double>& s) {
        // The match is exact and unrounded: with 12.5 in the list, 12.501 removes nothing, though
        // the list is still saved.
        s.erase(std::remove(s.begin(), s.end(), rate), s.end());
        std::sort(s.begin(), s.end());
    });
    save();
}

void GstRatesNotifier::resetToDefaults()
{
    setState(defaultGstRates());
    save();
}

void GstRatesNotifier::save()
{
    if (!m_store)
        return;
    // A failed write leaves the new list in place for this run; nothing is reported.
    m_store->setString(QString::fromLatin1(kGstSlabsPreferenceKey), gstRatesToStoredText(state()));
}

std::unique_ptr<GstRatesNotifier> createGstRatesNotifier(Ref& ref)
{
    Preferences* store = nullptr;
    try {
        store = &ref.watch(sharedPreferencesProvider);
    } catch (const std::exception&) {
        // no store was opened: the list lives in memory only
    }
    return std::make_unique<GstRatesNotifier>(store);
}

} // namespace kelvora
