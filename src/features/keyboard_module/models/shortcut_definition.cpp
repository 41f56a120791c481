#include "features/keyboard_module/models/shortcut_definition.h"

#include <Qt>

namespace kelvora {

const QVector<ShortcutDefinition>& navigationShortcuts()
{
    static const QVector<ShortcutDefinition> list{
        {QStringLiteral("nav.dashboard"), Qt::Key_D, 0},
        {QStringLiteral("nav.billing"), Qt::Key_B, 1},
        {QStringLiteral("nav.invoices"), Qt::Key_I, 2},
        {QStringLiteral("nav.purchases"), Qt::Key_P, 3},
        {QStringLiteral("nav.challans"), Qt::Key_H, 4},
        {QStringLiteral("nav.inventory"), Qt::Key_V, 5},
        {QStringLiteral("nav.customers"), Qt::Key_C, 6},
        {QStringLiteral("nav.suppliers"), Qt::Key_U, 7},
        {QStringLiteral("nav.returns"), Qt::Key_R, 8},
        {QStringLiteral("nav.reports"), Qt::Key_T, 9},
        {QStringLiteral("nav.prescriptions"), Qt::Key_X, 11},
        {QStringLiteral("nav.stock_adjustment"), Qt::Key_A, 12},
        {QStringLiteral("nav.gst_compliance"), Qt::Key_G, 13},
        {QStringLiteral("nav.settings"), Qt::Key_S, 14},
        {QStringLiteral("nav.catalogs"), Qt::Key_L, 15},
        {QStringLiteral("nav.customer_orders"), Qt::Key_O, 16},
        {QStringLiteral("nav.notifications"), Qt::Key_N, std::nullopt},
    };
    return list;
}

const ShortcutDefinition* navigationShortcutFor(int key)
{
    for (const ShortcutDefinition& definition : navigationShortcuts()) {
        if (definition.key == key)
            return &definition;
    }
    return nullptr;
}

QString screenNameForIndex(int navIndex)
{
    switch (navIndex) {
    case 0: return QStringLiteral("dashboard");
    case 1: return QStringLiteral("billing");
    case 2: return QStringLiteral("invoices");
    case 3: return QStringLiteral("purchases");
    case 4: return QStringLiteral("challans");
    case 5: return QStringLiteral("inventory");
    case 6: return QStringLiteral("customers");
    case 7: return QStringLiteral("suppliers");
    case 8: return QStringLiteral("returns");
    case 9: return QStringLiteral("reports");
    case 11: return QStringLiteral("prescriptions");
    case 12: return QStringLiteral("stock_adjustment");
    case 13: return QStringLiteral("gst_compliance");
    case 14: return QStringLiteral("settings");
    case 15: return QStringLiteral("catalogs");
    case 16: return QStringLiteral("orders");
    default: return {};
    }
}

} // namespace kelvora
