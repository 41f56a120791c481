/*
 * Holds the drawings of a fixed set of icons and hands them out as pixmaps in the colour and size
 * asked for. returnsIcon() goes to one shared set, which is built on the first call and kept until
 * the program ends. A new icon needs an entry in this table under the name its callers use.
 */
#include "features/returns/widgets/returns_icons.h"

#include "widgets/icons/line_icon.h"

namespace kelvora {

namespace {

// 24 x 24 drawings.
const LineIconSet& icons()
{
    // A local static is built once, on first use. The drawings name no colour, since that comes
    // with each request, and raw strings let their quotes stand unescaped.
    static const LineIconSet set({
        {"return", R"(<path d="M9 14L4 9l5-5"/><path d="M4 9h10.5a5.5 5.5 0 0 1 0 11H11"/>)"},
        {"receipt", R"(<path d="M5 2h14v20l-3-2-2 2-2-2-2 2-2-2-3 2z"/><path d="M9 7h6M9 11h6M9 15h4"/>)"},
        {"note", R"(<path d="M5 3h10l4 4v14H5z"/><path d="M15 3v4h4M8 12h8M8 16h5"/>)"},
        {"search", R"(<circle cx="11" cy="11" r="6.5"/><path d="M16 16l4.5 4.5"/>)"},
        {"back", R"(<path d="M20 12H5M11 5l-7 7 7 7"/>)"},
        {"forward", R"(<path d="M9 5l7 7-7 7"/>)"},
        {"check", R"(<path d="M5 12.5l4.5 4.5L19 7.5"/>)"},
        {"error", R"(<circle cx="12" cy="12" r="9"/><path d="M12 7.5v5.5M12 16.3v.1"/>)"},
        {"info", R"(<circle cx="12" cy="12" r="9"/><path d="M12 11v5.5M12 7.7v.1"/>)"},
        {"warning", R"(<path d="M12 3l10 18H2z"/><path d="M12 10v5M12 18v.1"/>)"},
        {"add", R"(<path d="M12 5v14M5 12h14"/>)"},
        {"minus", R"(<path d="M5 12h14"/>)"},
        {"refresh", R"(<path d="M20 11a8 8 0 1 0-2.3 5.7"/><path d="M20 4v7h-7"/>)"},
        {"download", R"(<path d="M12 4v11M7 10l5 5 5-5M5 20h14"/>)"},
        {"bag", R"(<path d="M5 8h14l-1 13H6z"/><path d="M9 8V6a3 3 0 0 1 6 0v2"/>)"},
        {"history", R"(<path d="M3 12a9 9 0 1 0 3-6.7L3 8"/><path d="M3 3v5h5M12 7v5l3 3"/>)"},
        {"selectAll", R"(<path d="M3 3h14v14H3z"/><path d="M7 10l2.5 2.5L14 8M21 7v14H7"/>)"},
        {"close", R"(<path d="M6 6l12 12M18 6L6 18"/>)"},
    });
    return set;
}

} // namespace

QPixmap returnsIcon(const QString& name, const QColor& color, int size)
{
    // Qt allows a QPixmap only once the QGuiApplication exists, so this cannot serve a static
    // initialiser.
    return icons().pixmap(name, color, size);
}

} // namespace kelvora
