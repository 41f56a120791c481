/*
 * Turns an icon name into a pixmap in a given colour and size. A name is looked up first in a
 * private table of SVG path fragments, and a hit is drawn through lineIconPixmap; any other name
 * goes on to shellIconPixmap. The table therefore wins when both sources know a name, and callers
 * need not know which one holds their icon.
 */
#include "features/keyboard_module/widgets/keyboard_icons.h"

#include "widgets/icons/line_icon.h"

#include "widgets/icons/shell_icons.h"

#include <QHash>

namespace kelvora {

namespace {

// 24 x 24 line drawings.
const QHash<QString, QString>& drawings()
{
    // Built on the first call and kept for the life of the program, so the reference handed out
    // stays valid and later lookups do not rebuild it.
    static const QHash<QString, QString> table{
        {"addCart", R"(<path d="M2 3h3l2.5 12h11L21 7H7"/><circle cx="9" cy="19.5" r="1.5"/><circle cx="17" cy="19.5" r="1.5"/><path d="M13 8v5M10.5 10.5h5"/>)"},
        {"search", R"(<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L21 21"/>)"},
        {"personAdd", R"(<circle cx="9" cy="8" r="3.5"/><path d="M2.5 20c0-3.6 2.9-6 6.5-6s6.5 2.4 6.5 6M19 8v6M16 11h6"/>)"},
        {"addBox", R"(<rect x="3" y="3" width="18" height="18" rx="2"/><path d="M12 8v8M8 12h8"/>)"},
        {"trendingUp", R"(<path d="M3 17l6-6 4 4 8-8M15 7h6v6"/>)"},
        {"print", R"(<path d="M7 8V3h10v5M7 17H4v-8h16v8h-3"/><rect x="7" y="14" width="10" height="7"/>)"},
        {"sync", R"(<path d="M4 12a8 8 0 0 1 13.7-5.7L20 8.5M20 4v4.5h-4.5M20 12a8 8 0 0 1-13.7 5.7L4 15.5M4 20v-4.5h4.5"/>)"},
        {"warning", R"(<path d="M12 3L2 21h20z"/><path d="M12 10v5M12 18v.5"/>)"},
        {"assignment", R"(<rect x="4" y="4" width="16" height="18" rx="2"/><path d="M9 2h6v4H9zM8 11h8M8 15h8M8 19h5"/>)"},
        {"keyboard", R"(<rect x="2" y="6" width="20" height="13" rx="2"/><path d="M6 10h1M10 10h1M14 10h1M18 10h0M6 13.5h1M10 13.5h1M14 13.5h1M18 13.5h0M8 16.5h8"/>)"},
        {"navigation", R"(<path d="M12 2l7 19-7-4-7 4z"/>)"},
        {"swapVert", R"(<path d="M8 20V5M4 9l4-4 4 4M16 4v15M12 15l4 4 4-4"/>)"},
        {"globe", R"(<circle cx="12" cy="12" r="9"/><path d="M3 12h18M12 3c2.5 2.5 3.8 5.5 3.8 9s-1.3 6.5-3.8 9c-2.5-2.5-3.8-5.5-3.8-9S9.5 5.5 12 3z"/>)"},
    };
    return table;
}

} // namespace

QPixmap keyboardIconPixmap(const QString& name, const QColor& color, int size)
{
    const QString body = drawings().value(name);
    // value() gives an empty string for a name that is not a key: "billing" and "close" take this
    // branch, "globe" and "keyboard" do not.
    if (body.isEmpty())
        return shellIconPixmap(name, color, size);
    return lineIconPixmap(body, color, size);
}

} // namespace kelvora
