#pragma once

// Which main screen is on show, and two small companion values that screens hand to each other.

#include "core/container/provider_container.h"

#include <QString>

namespace kelvora {

using NavigationIndexController = StateController<int>;
using TextController = StateController<QString>;

// The main screen on show in the active workspace tab (a NavigationIndex; the screens in destinations.h).
inline const Provider<NavigationIndexController> navigationIndexProvider{
    "navigationIndex", [](Ref&) { return std::make_unique<NavigationIndexController>(0); }};

// The status filter the invoice list opens with ("All", "Unpaid", ...).
inline const Provider<TextController> invoiceFilterProvider{
    "invoiceFilter", [](Ref&) { return std::make_unique<TextController>(QStringLiteral("All")); }};

// The settings tab to open on; the settings screen records here every tab the user moves to.
inline const Provider<NavigationIndexController> settingsTabProvider{
    "settingsTab", [](Ref&) { return std::make_unique<NavigationIndexController>(0); }};

// The indexes of the main screens; each has its row in the table of destinations (destinations.h).
struct NavigationIndex {
    static constexpr int dashboard = 0;
    static constexpr int billing = 1;
    static constexpr int invoices = 2;
    static constexpr int purchases = 3;
    static constexpr int challans = 4;
    static constexpr int inventory = 5;
    static constexpr int customers = 6;
    static constexpr int suppliers = 7;
    static constexpr int returns = 8;
    static constexpr int reports = 9;
    static constexpr int prescriptions = 11;
    static constexpr int stockAdjustment = 12;
    static constexpr int gstCompliance = 13;
    static constexpr int settings = 14;
    static constexpr int catalogs = 15;
    static constexpr int orders = 16;
    static constexpr int auditLogs = 17;
    static constexpr int priceHistory = 18;
    static constexpr int accounting = 19;
    static constexpr int hms = 20;
};

// Whether the index has a row in the table of destinations; any other index shows the dashboard.
bool isKnownNavigationIndex(int index);

// The title a tab bears while it shows this index; "New Tab" for an index without a screen of its own or
// whose screen does not title its tab.
QString navigationTitle(int index);

} // namespace kelvora
