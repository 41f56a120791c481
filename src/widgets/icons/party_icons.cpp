/*
 * Looks up small drawings by name and hands out pixmaps that are kept after their first drawing.
 * All calls share one LineIconSet, which holds both the SVG fragments and the finished pixmaps, so
 * a repeated request costs a hash lookup and a shared copy. The set fills its store inside a const
 * method without a lock, and it deals in QPixmap, so partyIcon belongs on the UI thread.
 */
#include "widgets/icons/party_icons.h"

#include "widgets/icons/line_icon.h"

#include <QHash>

namespace kelvora {

namespace {

// 24 x 24 drawings.
const LineIconSet& icons()
{
    // Created by the first partyIcon call and kept until the program ends, together with the
    // pixmaps it has drawn, since the set drops none of them; the store grows with each new colour
    // and size asked for. A new drawing needs only an entry here, written with the path, circle
    // and rect elements the line renderer reads. Another element would be left out with a warning.
    static const LineIconSet set({
        {"person", R"(<circle cx="12" cy="8" r="4"/><path d="M4 21a8 8 0 0 1 16 0"/>)"},
        {"business", R"(<path d="M4 21V5h10v16M14 9h6v12M2 21h20M7 9h1M10 9h1M7 13h1M10 13h1M7 17h1M10 17h1M17 13h1M17 17h1"/>)"},
        {"phone", R"(<path d="M5 3h4l2 5-2.5 1.5a11 11 0 0 0 6 6L16 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 5a2 2 0 0 1 2-2z"/>)"},
        {"email", R"(<path d="M3 5h18v14H3z"/><path d="M3 6l9 7 9-7"/>)"},
        {"city", R"(<path d="M12 21s-7-6.2-7-11.5a7 7 0 0 1 14 0C19 14.8 12 21 12 21z"/><circle cx="12" cy="9.5" r="2.5"/>)"},
        {"home", R"(<path d="M3 11l9-7 9 7M5 9.5V20h14V9.5M10 20v-6h4v6"/>)"},
        {"receipt", R"(<path d="M5 2h14v20l-3-2-2 2-2-2-2 2-2-2-3 2z"/><path d="M9 7h6M9 11h6M9 15h4"/>)"},
        {"verified", R"(<path d="M12 2l2.4 1.8 3-.2.9 2.9 2.5 1.7-1 2.8 1 2.8-2.5 1.7-.9 2.9-3-.2L12 22l-2.4-1.8-3 .2-.9-2.9-2.5-1.7 1-2.8-1-2.8 2.5-1.7.9-2.9 3 .2z"/><path d="M8.5 12l2.5 2.5 4.5-5"/>)"},
        {"map", R"(<path d="M3 6l6-3 6 3 6-3v15l-6 3-6-3-6 3z"/><path d="M9 3v15M15 6v15"/>)"},
        {"tag", R"(<path d="M3 12V3h9l9 9-9 9z"/><circle cx="7.5" cy="7.5" r="1.5"/>)"},
        {"badge", R"(<path d="M3 5h18v14H3z"/><circle cx="8.5" cy="11" r="2"/><path d="M5.5 16a3 3 0 0 1 6 0M14 10h4M14 14h4"/>)"},
        {"card", R"(<path d="M2 6h20v12H2z"/><path d="M2 10h20M6 15h4"/>)"},
        {"licence", R"(<path d="M6 2h8l5 5v15H6z"/><path d="M14 2v5h5"/><circle cx="12" cy="13" r="2.5"/><path d="M10.5 15.5L10 19l2-1 2 1-.5-3.5"/>)"},
        {"calendar", R"(<path d="M4 5h16v16H4z"/><path d="M4 10h16M8 3v4M16 3v4"/>)"},
        {"close", R"(<path d="M6 6l12 12M18 6L6 18"/>)"},
        {"factory", R"(<path d="M2 21V10l6 4V10l6 4V6h4l2 15z"/>)"},
        {"days", R"(<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3 2"/>)"},
        {"rupee", R"(<path d="M7 4h11M7 8.5h11M9 4a4.5 4.5 0 0 1 0 9H7l8 7"/>)"},
        {"bank", R"(<path d="M3 9l9-5 9 5M5 10v8M9.5 10v8M14.5 10v8M19 10v8M3 21h18"/>)"},
        {"account", R"(<path d="M3 5h18v14H3z"/><path d="M7 9h2M7 13h10M7 16h6"/>)"},
        {"people", R"(<circle cx="9" cy="8" r="3.5"/><path d="M2.5 20a6.5 6.5 0 0 1 13 0"/><path d="M16 4.5a3.5 3.5 0 0 1 0 7M18 14.5a6.5 6.5 0 0 1 3.5 5.5"/>)"},
        {"search", R"(<circle cx="11" cy="11" r="6.5"/><path d="M16 16l4.5 4.5"/>)"},
        {"refresh", R"(<path d="M20 12a8 8 0 1 1-2.3-5.7L20 8.5M20 4v4.5h-4.5"/>)"},
        {"add", R"(<path d="M12 5v14M5 12h14"/>)"},
        {"more", R"(<circle cx="12" cy="5" r="1.2"/><circle cx="12" cy="12" r="1.2"/><circle cx="12" cy="19" r="1.2"/>)"},
        {"delete", R"(<path d="M4 7h16M9 7V4h6v3M6 7l1 14h10l1-14M10 11v6M14 11v6"/>)"},
        {"medical", R"(<path d="M4 4h16v16H4z"/><path d="M12 8v8M8 12h8"/>)"},
        {"history", R"(<path d="M3 12a9 9 0 1 0 2.6-6.4L3 8M3 3v5h5"/><path d="M12 7.5V12l3 2"/>)"},
        {"wholesale", R"(<path d="M3 7l9-4 9 4v10l-9 4-9-4z"/><path d="M3 7l9 4 9-4M12 11v10"/>)"},
        {"error", R"(<circle cx="12" cy="12" r="9"/><path d="M12 7.5v5.5M12 16.3v.1"/>)"},
        {"ledger", R"(<path d="M4 20V10M10 20V4M16 20v-7M22 20H2"/>)"},
        {"edit", R"(<path d="M4 20h4L19 9l-4-4L4 16z"/><path d="M13.5 6.5l4 4"/>)"},
    });
    return set;
}

} // namespace

QPixmap partyIcon(const QString& name, const QColor& color, int size)
{
    // The set keys a pixmap by name, colour with alpha, and size, for example "add/#ff336699/16".
    // The same icon at 20 is a second entry, and so is a half-transparent one. A name without a
    // drawing gives a transparent pixmap, which is kept in the same way.
    return icons().pixmap(name, color, size);
}

} // namespace kelvora
