/*
 * Draws named icons in an outline and a solid look from a single table of SVG fragments. The
 * fragments carry private markers that are not valid SVG; shellIconPixmap swaps them for real
 * attributes, or removes them, before the text goes to the line renderer. Finished pixmaps go into
 * Qt's application-wide pixmap cache, which is asked before any of this work is done. Both QPixmap
 * and that cache belong to the UI thread, so these functions do too.
 */
#include "widgets/icons/shell_icons.h"

#include "widgets/icons/line_icon.h"

#include <QHash>
#include <QPixmapCache>

namespace kelvora {

namespace {

// 24 x 24 drawings; "S" marks the parts that are filled in the solid variant, "K" the inner lines that
// are cut out of that fill there (drawn over it in the same colour they would be lost in it).
const QHash<QString, QString>& drawings()
{
    // A marker is the letter and the one space after it, placed before the first attribute of an
    // element, and it is found by plain text search. Path data must therefore never have a space
    // after the smooth-curve command S: write "S2 12", as "eye" does, not "S 2 12". Order matters
    // as well: a "K" part erases only what stands before it, so it follows the fill it cuts, and
    // parts that must stay whole come after it, like the two pegs of "calendar". Where a name is
    // listed twice, the later drawing is the one kept.
    static const QHash<QString, QString> table{
        {"dashboard", R"(<rect S x="3" y="3" width="8" height="10" rx="1.5"/><rect S x="13" y="3" width="8" height="6" rx="1.5"/><rect S x="13" y="11" width="8" height="10" rx="1.5"/><rect S x="3" y="15" width="8" height="6" rx="1.5"/>)"},
        {"billing", R"(<rect S x="3" y="10" width="18" height="11" rx="2"/><path d="M7 10V4h10v6"/><path K d="M7 14h2M11 14h2M15 14h2M7 17h10"/>)"},
        {"invoices", R"(<path S d="M6 2h8l5 5v15H6z"/><path K d="M14 2v5h5M9 12h7M9 16h7"/>)"},
        {"receipt", R"(<path S d="M5 2h14v20l-2.3-1.6L14.3 22 12 20.4 9.7 22l-2.4-1.6L5 22z"/><path K d="M9 7h6M9 11h6M9 15h4"/>)"},
        {"shipping", R"(<path S d="M2 6h12v10H2zM14 9h4l3 3v4h-7z"/><circle cx="6" cy="18" r="2"/><circle cx="17" cy="18" r="2"/>)"},
        {"medication", R"(<rect S x="6" y="7" width="12" height="15" rx="2"/><path d="M7 2h10v5H7z"/><path K d="M12 11v7M8.5 14.5h7"/>)"},
        {"people", R"(<circle S cx="9" cy="8" r="3.2"/><path S d="M3 20c0-3.3 2.7-5.5 6-5.5s6 2.2 6 5.5z"/><circle cx="17" cy="8.5" r="2.6"/><path d="M16.5 14.5c2.6 0 4.5 2 4.5 5"/>)"},
        {"business", R"(<path S d="M3 21V4h10v17M13 9h8v12H13"/><path K d="M6 8h4M6 12h4M6 16h4M16 13h2M16 17h2"/><path d="M2 21h20"/>)"},
        {"returns", R"(<rect S x="4" y="3" width="16" height="18" rx="2"/><path K d="M15 13H9l2.5-2.5M9 13l2.5 2.5"/>)"},
        {"analytics", R"(<rect S x="3" y="3" width="18" height="18" rx="2"/><path K d="M8 16v-4M12 16V8M16 16v-6"/>)"},
        {"medical", R"(<rect S x="3" y="7" width="18" height="14" rx="2"/><path d="M9 7V4h6v3"/><path K d="M12 10.5v7M8.5 14h7"/>)"},
        {"tune", R"(<path d="M3 6h9M16 6h5M3 12h4M11 12h10M3 18h11M18 18h3"/><circle S cx="14" cy="6" r="2"/><circle S cx="9" cy="12" r="2"/><circle S cx="16" cy="18" r="2"/>)"},
        {"settings", R"(<path S d="M10.3 2h3.4l.5 2.6 1.9.8 2.2-1.5 2.4 2.4-1.5 2.2.8 1.9 2.6.5v3.4l-2.6.5-.8 1.9 1.5 2.2-2.4 2.4-2.2-1.5-1.9.8-.5 2.6h-3.4l-.5-2.6-1.9-.8-2.2 1.5-2.4-2.4 1.5-2.2-.8-1.9L2 13.7v-3.4l2.6-.5.8-1.9-1.5-2.2 2.4-2.4 2.2 1.5 1.9-.8z"/><circle K cx="12" cy="12" r="3"/>)"},
        {"storefront", R"(<path S d="M3 9l1.5-5h15L21 9v1a3 3 0 0 1-6 0 3 3 0 0 1-6 0 3 3 0 0 1-6 0z"/><path d="M5 12v9h14v-9M10 21v-5h4v5"/>)"},
        {"basket", R"(<path S d="M3 9h18l-2 11H5z"/><path d="M8 9l4-6 4 6"/><path K d="M9 13v4M15 13v4"/>)"},
        {"history", R"(<circle S cx="12" cy="12" r="9"/><path K d="M12 7v5l3.5 2"/>)"},
        {"timeline", R"(<path d="M3 17l5-6 4 4 8-9"/><circle S cx="8" cy="11" r="1.8"/><circle S cx="12" cy="15" r="1.8"/><circle S cx="20" cy="6" r="1.8"/>)"},
        {"bank", R"(<path S d="M3 9l9-6 9 6z"/><path d="M5 10v8M9.5 10v8M14.5 10v8M19 10v8M3 21h18"/>)"},
        {"hospital", R"(<rect S x="3" y="3" width="18" height="18" rx="2"/><path K d="M12 7v10M7 12h10"/>)"},
        {"bell", R"(<path S d="M6 17V11a6 6 0 0 1 12 0v6l2 2H4z"/><path d="M10 21h4"/>)"},
        {"phone", R"(<path S d="M5 3h4l2 5-2.5 1.5a11 11 0 0 0 6 6L16 13l5 2v4a2 2 0 0 1-2 2A17 17 0 0 1 3 5a2 2 0 0 1 2-2z"/>)"},
        {"chevron", R"(<path d="M9 6l6 6-6 6"/>)"},
        {"logout", R"(<path d="M14 4H5v16h9M10 12h11M17 8l4 4-4 4"/>)"},
        {"refresh", R"(<path d="M20 11a8 8 0 1 0-2.3 5.7M20 4v7h-7"/>)"},
        {"minimise", R"(<path d="M6 12h12"/>)"},
        {"maximise", R"(<rect x="6" y="6" width="12" height="12"/>)"},
        {"restore", R"(<rect x="6" y="9" width="9" height="9"/><path d="M9 9V6h9v9h-3"/>)"},
        {"close", R"(<path d="M6 6l12 12M18 6L6 18"/>)"},
        {"add", R"(<path d="M12 5v14M5 12h14"/>)"},
        {"cloudOff", R"(<path d="M3 3l18 18M8 8a5 5 0 0 0-2 9.6h11M11 6.3A5 5 0 0 1 17 10a4 4 0 0 1 3 6.4"/>)"},
        {"support", R"(<path d="M4 14v-2a8 8 0 0 1 16 0v2"/><rect S x="3" y="13" width="4" height="6" rx="1.5"/><rect S x="17" y="13" width="4" height="6" rx="1.5"/><path d="M19 19c0 2-2 2.5-5 2.5"/>)"},
        {"chat", R"(<path S d="M4 4h16v12H8l-4 4z"/>)"},
        {"email", R"(<rect S x="3" y="5" width="18" height="14" rx="2"/><path K d="M3 7l9 6 9-6"/>)"},
        {"copy", R"(<rect x="8" y="8" width="12" height="12" rx="2"/><path d="M16 8V4H4v12h4"/>)"},
        {"update", R"(<path d="M12 16V4M7 9l5-5 5 5M5 20h14"/>)"},
        {"sync", R"(<path d="M4 12a8 8 0 0 1 13.7-5.7L20 8.5M20 4v4.5h-4.5M20 12a8 8 0 0 1-13.7 5.7L4 15.5M4 20v-4.5h4.5"/>)"},
        {"syncProblem", R"(<path d="M4 12a8 8 0 0 1 13.7-5.7L20 8.5M20 4v4.5h-4.5M20 12a8 8 0 0 1-13.7 5.7L4 15.5M4 20v-4.5h4.5M12 8v4.5M12 15.6v.4"/>)"},
        {"error", R"(<circle cx="12" cy="12" r="9"/><path d="M12 7.5v5.5M12 16.3v.2"/>)"},
        {"delete", R"(<path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6"/>)"},
        {"search", R"(<circle cx="11" cy="11" r="6.5"/><path d="M16 16l5 5"/>)"},
        {"addCircle", R"(<circle S cx="12" cy="12" r="9"/><path K d="M12 8v8M8 12h8"/>)"},
        {"save", R"(<path S d="M4 4h13l3 3v13H4z"/><path d="M8 4v5h7V4M8 20v-6h8v6"/>)"},
        {"calendar", R"(<rect S x="3" y="5" width="18" height="16" rx="2"/><path K d="M3 10h18"/><path d="M8 3v4M16 3v4"/>)"},
        {"calendarDay", R"(<rect S x="3" y="5" width="18" height="16" rx="2"/><path K d="M3 10h18"/><path d="M8 3v4M16 3v4"/><rect K x="7" y="13" width="4" height="4"/>)"},
        {"book", R"(<path S d="M4 4h7a3 3 0 0 1 1 2v14a3 3 0 0 0-3-2H4zM20 4h-7a3 3 0 0 0-1 2v14a3 3 0 0 1 3-2h5z"/>)"},
        {"accountTree", R"(<rect S x="3" y="3" width="7" height="5" rx="1"/><rect S x="14" y="10" width="7" height="5" rx="1"/><rect S x="14" y="17" width="7" height="5" rx="1"/><path d="M6.5 8v11.5H14M6.5 12.5H14"/>)"},
        {"card", R"(<rect S x="2" y="5" width="20" height="14" rx="2"/><path K d="M2 10h20M6 15h4"/>)"},
        {"swap", R"(<path d="M4 8h14l-3-3M20 16H6l3 3"/>)"},
        {"category", R"(<path S d="M12 3l4.5 7h-9z"/><circle S cx="17" cy="17" r="3.5"/><rect x="4" y="13.5" width="7" height="7" rx="1"/>)"},
        {"scales", R"(<path d="M12 3v18M7 21h10M5 7h14M5 7l-3 7a3 3 0 0 0 6 0zM19 7l-3 7a3 3 0 0 0 6 0z"/>)"},
        {"trendingUp", R"(<path d="M3 17l6-6 4 4 8-8M15 7h6v6"/>)"},
        {"clock", R"(<circle S cx="12" cy="12" r="9"/><path K d="M12 7v5l3 2"/>)"},
        {"cashRegister", R"(<rect S x="3" y="12" width="18" height="9" rx="1.5"/><path d="M6 12V7h8v5M9 4h5v3M7 16h2M11 16h2M15 16h2"/>)"},
        {"savings", R"(<path S d="M4 12a7 6 0 0 1 12-4h2l-1 3 2 2v3h-2l-1 3h-3v-2H9v2H6l-1-3a6 6 0 0 1-1-4z"/><path d="M9 7V5"/>)"},
        {"build", R"(<circle cx="12" cy="12" r="9"/><path S d="M14.5 7.5a3 3 0 0 0-3.8 3.8L7 15l2 2 3.7-3.7a3 3 0 0 0 3.8-3.8l-1.8 1.8-1.7-.3-.3-1.7z"/>)"},
        {"longReceipt", R"(<path S d="M6 2h12v20l-2-1.5-2 1.5-2-1.5-2 1.5-2-1.5L6 22z"/><path K d="M9 6h6M9 10h6M9 14h6M9 18h3"/>)"},
        {"edit", R"(<path d="M4 20h4L19 9l-4-4L4 16zM13.5 6.5l4 4"/>)"},
        {"expandMore", R"(<path d="M6 9l6 6 6-6"/>)"},
        {"expandLess", R"(<path d="M6 15l6-6 6 6"/>)"},
        {"arrowDropDown", R"(<path S d="M7 10l5 5 5-5z"/>)"},
        {"personAdd", R"(<circle S cx="9" cy="8" r="3.5"/><path S d="M2 20c0-3.6 3.1-6 7-6s7 2.4 7 6z"/><path d="M19 8v6M16 11h6"/>)"},
        {"save", R"(<path S d="M5 3h11l4 4v14H5z"/><path d="M8 3v5h7V3M8 21v-7h8v7"/>)"},
        {"search", R"(<circle cx="11" cy="11" r="6.5"/><path d="M16 16l5 5"/>)"},
        {"print", R"(<path d="M7 8V3h10v5"/><rect S x="3" y="8" width="18" height="9" rx="2"/><path d="M7 14h10v7H7z"/>)"},
        {"block", R"(<circle cx="12" cy="12" r="9"/><path d="M5.6 5.6l12.8 12.8"/>)"},
        {"linkOff", R"(<path d="M9 7H7a5 5 0 0 0 0 10h2M15 7h2a5 5 0 0 1 1.6 9.7M8 12h3M3 3l18 18"/>)"},
        {"layers", R"(<path S d="M12 3l9 5-9 5-9-5z"/><path d="M3 13l9 5 9-5"/>)"},
        {"back", R"(<path d="M20 12H5M11 5l-7 7 7 7"/>)"},
        {"download", R"(<path d="M12 4v11M7 10l5 5 5-5M5 20h14"/>)"},
        {"menu", R"(<path d="M3 6h18M3 12h18M3 18h18"/>)"},
        {"menuOpen", R"(<path d="M3 6h13M3 12h10M3 18h13M21 8l-4 4 4 4"/>)"},
        {"queue", R"(<rect S x="3" y="3" width="14" height="14" rx="2"/><path d="M7 21h14V7M7 8h6M7 12h6"/>)"},
        {"bed", R"(<path S d="M3 11h18v6H3z"/><path d="M3 6v14M21 11v9M3 17h18"/><circle cx="7.5" cy="8.5" r="1.8"/>)"},
        {"science", R"(<path S d="M9 3h6M10 3v6l-5.5 9.5A1.7 1.7 0 0 0 6 21h12a1.7 1.7 0 0 0 1.5-2.5L14 9V3"/><path d="M7.5 15h9"/>)"},
        {"biotech", R"(<path d="M7 21h10M12 21v-3M9 18h6"/><path S d="M10 3h4v8h-4z"/><path d="M14 7a6 6 0 0 1 2 11"/>)"},
        {"eventAvailable", R"(<rect S x="3" y="5" width="18" height="16" rx="2"/><path K d="M3 10h18M8.5 15.5l2.5 2.5 4.5-4.5"/><path d="M8 3v4M16 3v4"/>)"},
        {"healthSafety", R"(<path S d="M12 2l8 3v6c0 5-3.4 9.3-8 11-4.6-1.7-8-6-8-11V5z"/><path K d="M12 8v7M8.5 11.5h7"/>)"},
        {"payments", R"(<rect S x="2" y="5" width="16" height="11" rx="1.5"/><path d="M6 19h16V9"/><circle K cx="10" cy="10.5" r="2.3"/>)"},
        {"adminPanel", R"(<path S d="M12 2l8 3v6c0 5-3.4 9.3-8 11-4.6-1.7-8-6-8-11V5z"/><circle K cx="12" cy="10" r="2.5"/><path K d="M8 16.5c.8-1.8 2.2-2.7 4-2.7s3.2.9 4 2.7"/>)"},
        {"eye", R"(<path S d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z"/><circle K cx="12" cy="12" r="3"/>)"},
        {"pdf", R"(<path d="M6 3h9l4 4v14H6z"/><path d="M15 3v4h4M9 13h6M9 17h4"/>)"},
        {"image", R"(<rect x="3" y="4" width="18" height="16" rx="2"/><circle cx="9" cy="10" r="1.6"/><path d="M21 17l-5-5-9 8"/>)"},
        {"brokenImage", R"(<path d="M3 4h18v9l-3-2-3 3-3-3-3 3-3-2-3 2z"/><path d="M3 17l3-2 3 2 3-3 3 3 3-3 3 2v3H3z"/>)"},
        {"cloudUpload", R"(<path d="M7 18a4 4 0 0 1-.6-7.95A6 6 0 0 1 18 9a4.5 4.5 0 0 1 0 9"/><path d="M12 12v8M9 15l3-3 3 3"/>)"},
        {"note", R"(<path d="M5 3h10l4 4v14H5z"/><path d="M8 10h8M8 14h8M8 18h5"/>)"},
        {"moreVert", R"(<circle cx="12" cy="5" r="1"/><circle cx="12" cy="12" r="1"/><circle cx="12" cy="19" r="1"/>)"},
        {"person", R"(<circle cx="12" cy="8" r="4"/><path d="M4 21c0-4 4-6 8-6s8 2 8 6"/>)"},
        {"share", R"(<circle cx="18" cy="5" r="3"/><circle cx="6" cy="12" r="3"/><circle cx="18" cy="19" r="3"/><path d="M8.6 13.5l6.8 4M15.4 6.5l-6.8 4"/>)"},
        {"inbox", R"(<path d="M3 13l3-8h12l3 8v6H3z"/><path d="M3 13h5l1 3h6l1-3h5"/>)"},
        {"cart", R"(<circle cx="9" cy="20" r="1.5"/><circle cx="18" cy="20" r="1.5"/><path d="M2 3h3l3 12h11l2-8H6"/>)"},
        {"remove", R"(<path d="M5 12h14"/>)"},
        {"check", R"(<path d="M4 12l5 5L20 6"/>)"},
        {"box", R"(<path d="M3 7l9-4 9 4v10l-9 4-9-4z"/><path d="M3 7l9 4 9-4M12 11v10"/>)"},
        {"upload", R"(<path d="M12 16V4M7 9l5-5 5 5M4 20h16"/>)"},
        {"shelf", R"(<path d="M3 4h18M3 12h18M3 20h18M5 4v16M19 4v16"/><path S d="M8 7h3v5H8zM13 15h4v5h-4z"/>)"},
        {"warning", R"(<path S d="M12 3L2 21h20z"/><path K d="M12 10v5M12 18v.5"/>)"},
        {"checkCircle", R"(<circle S cx="12" cy="12" r="9"/><path K d="M8 12.5l2.7 2.7L16 9.8"/>)"},
        {"playlistAdd", R"(<path d="M3 6h12M3 11h12M3 16h8M18 13v7M14.5 16.5h7"/>)"},
        {"inventory", R"(<path S d="M3 4h18v4H3z"/><path d="M5 8v12h14V8M10 12h4"/>)"},
        {"arrowUp", R"(<path d="M12 19V5M6 11l6-6 6 6"/>)"},
        {"arrowDown", R"(<path d="M12 5v14M6 13l6 6 6-6"/>)"},
        {"doneAll", R"(<path d="M2 12.5l4.5 4.5L15 8.5M10.5 16l1 1L21 7.5"/>)"},
        {"flask", R"(<path d="M9 3h6M10 3v6l-5.5 9.5A1.7 1.7 0 0 0 6 21h12a1.7 1.7 0 0 0 1.5-2.5L14 9V3M7.5 15h9"/>)"},
        {"undo", R"(<path d="M9 14L4 9l5-5M4 9h10.5a5.5 5.5 0 0 1 0 11H11"/>)"},
        {"circle", R"(<circle cx="12" cy="12" r="8"/>)"},
        {"healing", R"(<path S d="M4.2 14.6L14.6 4.2a2.8 2.8 0 0 1 4 0l1.2 1.2a2.8 2.8 0 0 1 0 4L9.4 19.8a2.8 2.8 0 0 1-4 0l-1.2-1.2a2.8 2.8 0 0 1 0-4z"/><path K d="M9.5 9.5l5 5"/><path K d="M11 12v.1M12 11v.1M12 13v.1M13 12v.1"/>)"},
        {"folder", R"(<path S d="M3 7a2 2 0 0 1 2-2h4.5l2 2.5H19a2 2 0 0 1 2 2V18a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/><path K d="M3 10h18"/>)"},
        {"file", R"(<path S d="M6 3h8.5L19 7.5V21H6z"/><path K d="M14.5 3v4.5H19"/>)"},
        {"skip", R"(<path S d="M5 5.5l9.5 6.5L5 18.5z"/><path d="M18.5 5.5v13"/>)"},
    };
    return table;
}

} // namespace

// The steps are cache lookup, marker replacement, drawing and storing. With `filled` off, both
// markers vanish and each part is a plain line; with it on, "S" parts get a fill under their line
// and "K" parts become gaps. A drawing without markers, such as "close", looks the same either way
// but is still stored once for each value of `filled`.
QPixmap shellIconPixmap(const QString& name, const QColor& color, int size, bool filled)
{
    // Drawn once per look: the painted lists ask for the same few icons on every card of every frame, and
    // drawing one from its SVG is far dearer than handing out a copy.
    const QString key = QStringLiteral("shellIcon/%1/%2/%3/%4/%5")
                            .arg(name, color.name(QColor::HexArgb))
                            .arg(size)
                            .arg(int(filled))
                            .arg(screenPixelRatio());
    // The key has to name everything that changes the pixels. The pixel ratio is part of it
    // because lineIconPixmap reads the ratio itself: after a move from 1 to 1.5, the old pixmap no
    // longer matches and a sharper one is drawn. Solid "bell" at size 20 gives
    // "shellIcon/bell/#ff336699/20/1/1.5". The prefix keeps these entries apart from others in the
    // shared cache.
    QPixmap drawn;
    // The cache has a size limit and may drop entries at any time, so a miss is normal even for an
    // icon drawn before; it is then drawn again from the table.
    if (QPixmapCache::find(key, &drawn))
        return drawn;
    // A copy of the table's text, so the replacements below leave the table unchanged. An unknown
    // name gives an empty string, on which they do nothing, and the result is a transparent pixmap
    // that is cached like any other.
    QString shapes = drawings().value(name);
    // For "clock" in #336699, `<circle S cx="12"` becomes `<circle fill="#336699" cx="12"` when
    // solid and `<circle cx="12"` when not. A marker left in place would be an attribute without a
    // value, which the XML reader rejects, losing that element and those after it. The solid text
    // contains the colour, so the renderer parses and keeps one drawing per colour for it, while
    // the outline text is shared by all colours.
    shapes.replace(QStringLiteral("S "), filled ? QStringLiteral("fill=\"%1\" ").arg(color.name(QColor::HexRgb)) : QString());
    // Only the line of a "K" part is cut, as it gets no fill: the circle in "settings" leaves a
    // ring-shaped gap 1.8 units wide around a hub that stays solid. Neither replacement text
    // contains the other marker, so these two calls could run in either order.
    shapes.replace(QStringLiteral("K "), filled ? QStringLiteral("comp-op=\"dst-out\" ") : QString());
    // The fill above was written without alpha. The renderer takes the alpha from `color` here and
    // applies it as the painter's opacity, to fills and lines alike.
    drawn = lineIconPixmap(shapes, color, size);
    // The pixmap is returned whether or not the cache accepts it; a refused entry only means that
    // the next call draws again.
    QPixmapCache::insert(key, drawn);
    return drawn;
}

// The icon wraps one finished pixmap, so its colour, look and pixel ratio are fixed when it is
// made. After a change of theme colour or of `filled`, as for a selected entry, the caller has to
// ask for a new icon and set it again; repeated requests are cheap, as they go through the same
// cache.
QIcon shellIcon(const QString& name, const QColor& color, int size, bool filled)
{
    return QIcon(shellIconPixmap(name, color, size, filled));
}

} // namespace kelvora
