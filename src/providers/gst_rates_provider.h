#pragma once

// The GST rates (slabs) offered in this machine's pickers: one ascending list of distinct percents,
// kept in the preferences store, one list per machine.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

class Preferences;

// Preference key of the stored list: a JSON array of reals, "[0.0,5.0,12.0,18.0,28.0,40.0]".
inline constexpr char kGstSlabsPreferenceKey[] = "app_custom_gst_slabs_v2";

// 0, 5, 12, 18, 28, 40.
std::vector<double> defaultGstRates();

// The list held after start-up, from the stored text (absent when nothing is stored). Text that is not
// a JSON list of numbers gives the defaults; repeats are dropped; 0 and 40 are always present.
std::vector<double> gstRatesFromStoredText(const std::optional<QString>& text);

// The stored form of a list: each rate as a real with a fraction, no spaces.
QString gstRatesToStoredText(const std::vector<double>& rates);

// The rates with the given one merged in (rounded to two decimals; a negative rate adds nothing),
// repeats removed, ascending. The given list is not changed.
std::vector<double> getRatesWith(const std::vector<double>& rates, double rate);

// The label of a rate: "18%", "0%", "2.5%", "0.25%".
QString formatGstRate(double rate);

// Holds the slab list. Each change replaces the state at once and then writes the list to the store;
// a store that cannot be written is ignored (the new list stays for this run).
class GstRatesNotifier : public StateNotifier<std::vector<double>> {
public:
    // `store` may be null: the defaults, kept in memory only.
    explicit GstRatesNotifier(Preferences* store);

    // Adds a rate of 0 to 100 (rounded to two decimals); anything else is ignored.
    void addRate(double rate);
    // Removes a rate; 0 is never removed.
    void removeRate(double rate);
    void resetToDefaults();

private:
    void save();

    Preferences* m_store = nullptr;
};

// The holder over the store of sharedPreferencesProvider; without a store when that has none.
std::unique_ptr<GstRatesNotifier> createGstRatesNotifier(Ref& ref);

// Created on first use and kept for the whole run; the list belongs to the machine, not the user.
inline const Provider<GstRatesNotifier> gstRatesProvider{QStringLiteral("gstRates"), createGstRatesNotifier};

} // namespace kelvora
