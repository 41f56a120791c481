/*
 * Holds the line drawings used on the invoice screens and hands them out as pixmaps in a requested
 * colour and size. Callers pick a drawing by its name, and invoiceIcon() passes the request to one
 * shared LineIconSet that is built at the first call.
 */
#include "features/invoices/widgets/invoice_icons.h"

#include "widgets/icons/line_icon.h"

#include <QHash>

namespace kelvora {

namespace {

// 24 x 24 drawings.
const LineIconSet& icons()
{
    // Each entry pairs a name with SVG elements that set no colour or stroke width of their own,
    // so one drawing serves every colour asked for. Names are plain strings, also in the card
    // delegate's badge and chip looks, so the compiler does not notice when a renamed entry leaves
    // a caller behind. The raw string form lets the attributes keep their quotes unescaped; a
    // drawing must not contain a closing bracket followed by a quote, which would end the string.
    // Very short strokes such as "v.1" in "error" and "help" stand for dots.
    static const LineIconSet set({
        {"invoice", R"(<path d="M6 2h8l5 5v15H6z"/><path d="M14 2v5h5M9 12h7M9 16h7"/>)"},
        {"cloudDone", R"(<path d="M7 18a5 5 0 0 1-.6-10A6 6 0 0 1 18 9a4.5 4.5 0 0 1-.5 9z"/><path d="M9 13l2 2 4-4"/>)"},
        {"syncProblem", R"(<path d="M4 12a8 8 0 0 1 13.7-5.7L20 8.5M20 4v4.5h-4.5M20 12a8 8 0 0 1-13.7 5.7L4 15.5M4 20v-4.5h4.5"/><path d="M12 8.5v4M12 15.5v.1"/>)"},
        {"more", R"(<circle cx="12" cy="5" r="1.2"/><circle cx="12" cy="12" r="1.2"/><circle cx="12" cy="19" r="1.2"/>)"},
        {"add", R"(<path d="M12 5v14M5 12h14"/>)"},
        {"search", R"(<circle cx="11" cy="11" r="6.5"/><path d="M16 16l4.5 4.5"/>)"},
        {"gstOff", R"(<circle cx="12" cy="12" r="9"/><path d="M9 9l6 6M15 9l-6 6"/>)"},
        {"settings", R"(<circle cx="12" cy="12" r="3"/><path d="M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M4.9 19.1L7 17M17 7l2.1-2.1"/>)"},
        {"verified", R"(<path d="M12 2l2.4 1.8 3-.2.9 2.9 2.5 1.7-1 2.8 1 2.8-2.5 1.7-.9 2.9-3-.2L12 22l-2.4-1.8-3 .2-.9-2.9-2.5-1.7 1-2.8-1-2.8 2.5-1.7.9-2.9 3 .2z"/><path d="M8.5 12l2.5 2.5 4.5-5"/>)"},
        {"cancel", R"(<circle cx="12" cy="12" r="9"/><path d="M5.6 5.6l12.8 12.8"/>)"},
        {"lorry", R"(<path d="M2 6h12v10H2zM14 9h4l3 3v4h-7z"/><circle cx="6" cy="18" r="2"/><circle cx="17" cy="18" r="2"/>)"},
        {"error", R"(<circle cx="12" cy="12" r="9"/><path d="M12 7.5v5.5M12 16.3v.1"/>)"},
        {"upload", R"(<path d="M7 18a5 5 0 0 1-.6-10A6 6 0 0 1 18 9a4.5 4.5 0 0 1-.5 9"/><path d="M12 20v-8M9 15l3-3 3 3"/>)"},
        {"help", R"(<circle cx="12" cy="12" r="9"/><path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.6v.3M12 16.8v.1"/>)"},
        {"pdf", R"(<path d="M6 2h8l5 5v15H6z"/><path d="M14 2v5h5M9 13h1.5a1.5 1.5 0 0 1 0 3H9v-3zM9 16v2"/>)"},
        {"check", R"(<path d="M5 12.5l4.5 4.5L19 7.5"/>)"},
        {"edit", R"(<path d="M4 20h4L19 9l-4-4L4 16z"/><path d="M13 7l4 4"/>)"},
        {"delete", R"(<path d="M4 7h16M9 7V4h6v3M6 7l1 14h10l1-14M10 11v6M14 11v6"/>)"},
        {"payment", R"(<path d="M3 6h18v12H3z"/><path d="M3 10h18M7 15h4"/>)"},
        {"share", R"(<circle cx="18" cy="5" r="2.5"/><circle cx="6" cy="12" r="2.5"/><circle cx="18" cy="19" r="2.5"/><path d="M8.2 10.8l7.6-4.6M8.2 13.2l7.6 4.6"/>)"},
        {"print", R"(<path d="M7 9V3h10v6M7 17H4v-8h16v8h-3"/><path d="M7 14h10v7H7z"/>)"},
        {"zoomIn", R"(<circle cx="11" cy="11" r="6.5"/><path d="M16 16l4.5 4.5M8 11h6M11 8v6"/>)"},
        {"zoomOut", R"(<circle cx="11" cy="11" r="6.5"/><path d="M16 16l4.5 4.5M8 11h6"/>)"},
        {"fit", R"(<path d="M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5"/>)"},
        {"back", R"(<path d="M20 12H5M11 5l-7 7 7 7"/>)"},
        {"qr", R"(<path d="M4 4h6v6H4zM14 4h6v6h-6zM4 14h6v6H4zM14 14h2v2h-2zM18 18h2v2h-2zM14 18h2v2h-2zM18 14h2v2h-2z"/>)"},
    });
    return set;
}

} // namespace

QPixmap invoiceIcon(const QString& name, const QColor& color, int size)
{
    // One size serves for both directions, as the drawings are square. Callers draw the result
    // into a rectangle of the same size, for example 14 for a 14 x 14 place, so that it is not
    // scaled a second time.
    return icons().pixmap(name, color, size);
}

} // namespace kelvora
