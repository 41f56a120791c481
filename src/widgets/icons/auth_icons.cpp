/*
 * Turns an icon name into a picture by looking up its SVG fragment in one fixed table and handing
 * the text to the shared line renderer. No finished picture is kept here: each call draws again,
 * and only the parsed shapes are remembered by the renderer. authIcon builds on authIconPixmap,
 * which draws for the screen's pixel ratio, while authIconImage takes the ratio from its caller
 * and creates no pixmap.
 */
#include "widgets/icons/auth_icons.h"

#include "widgets/icons/line_icon.h"

#include <QHash>

namespace kelvora {

namespace {

const QHash<QString, QString>& shapes()
{
    // Built at the first call and only read afterwards. C++ lets one thread initialise a local
    // static while others wait, so authIconImage can look names up on a background thread.
    static const QHash<QString, QString> table{
        {QStringLiteral("email"), QStringLiteral(R"(<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M3 7l9 6 9-6"/>)")},
        {QStringLiteral("lock"), QStringLiteral(R"(<rect x="5" y="10" width="14" height="11" rx="2"/><path d="M8 10V7a4 4 0 0 1 8 0v3"/><circle cx="12" cy="15.5" r="1.2"/>)")},
        {QStringLiteral("eye"), QStringLiteral(R"(<path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/>)")},
        {QStringLiteral("eyeOff"), QStringLiteral(R"(<path d="M3 3l18 18M10.6 5.1A10 10 0 0 1 12 5c6.4 0 10 7 10 7a17 17 0 0 1-3.2 4M6.6 6.6C3.9 8.4 2 12 2 12s3.6 7 10 7a9.6 9.6 0 0 0 5.4-1.6M9.9 9.9a3 3 0 0 0 4.2 4.2"/>)")},
        {QStringLiteral("pharmacy"), QStringLiteral(R"(<path d="M3 9l1.5-5h15L21 9v12H3z"/><path d="M12 11v7M8.5 14.5h7"/>)")},
        {QStringLiteral("domain"), QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M3 12h18M12 3a14 14 0 0 1 0 18M12 3a14 14 0 0 0 0 18"/>)")},
        {QStringLiteral("person"), QStringLiteral(R"(<circle cx="12" cy="8" r="4"/><path d="M4 21c0-4.4 3.6-7 8-7s8 2.6 8 7"/>)")},
        {QStringLiteral("phone"), QStringLiteral(R"(<path d="M5 3h4l2 5-2.5 1.5a11 11 0 0 0 6 6L16 13l5 2v4a2 2 0 0 1-2 2A17 17 0 0 1 3 5a2 2 0 0 1 2-2z"/>)")},
        {QStringLiteral("pin"), QStringLiteral(R"(<rect x="3" y="6" width="18" height="12" rx="2"/><path d="M7 12h.01M10.5 12h.01M14 12h.01M17.5 12h.01"/>)")},
        {QStringLiteral("error"), QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M12 7.5v5.5M12 16.2v.3"/>)")},
        {QStringLiteral("check"), QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M8 12.5l2.7 2.7L16.5 9"/>)")},
        {QStringLiteral("medicalServices"), QStringLiteral(R"(<rect x="3" y="7" width="18" height="14" rx="2"/><path d="M9 7V4h6v3M12 10.5v7M8.5 14h7"/>)")},
        {QStringLiteral("medication"), QStringLiteral(R"(<rect x="6" y="7" width="12" height="15" rx="2"/><path d="M7 2h10v5H7zM12 11v7M8.5 14.5h7"/>)")},
        {QStringLiteral("healthSafety"), QStringLiteral(R"(<path d="M12 2l8 3v6c0 5-3.4 9.4-8 11-4.6-1.6-8-6-8-11V5z"/><path d="M12 8v7M8.5 11.5h7"/>)")},
        {QStringLiteral("science"), QStringLiteral(R"(<path d="M9 2h6M10 2v6l-6 11a2 2 0 0 0 1.8 3h12.4a2 2 0 0 0 1.8-3L14 8V2M7 15h10"/>)")},
        {QStringLiteral("localPharmacy"), QStringLiteral(R"(<path d="M5 4h14l-2 4 2 12H5l2-12z"/><path d="M12 10.5v6M9 13.5h6"/>)")},
    };
    return table;
}

} // namespace

QPixmap authIconPixmap(const QString& name, const QColor& color, int size)
{
    // A name that is not in the table yields an empty string, which the renderer answers with a
    // transparent pixmap of the usual size: a misspelt name shows as a blank, with no warning.
    return lineIconPixmap(shapes().value(name), color, size);
}

QImage authIconImage(const QString& name, const QColor& color, int size, qreal ratio)
{
    // The image measures size × ratio pixels: size 20 at ratio 1.5 gives 30 x 30, still laid out
    // as 20 logical pixels.
    return lineIconImage(shapes().value(name), color, size, ratio);
}

QIcon authIcon(const QString& name, const QColor& color, int size)
{
    return QIcon(authIconPixmap(name, color, size));
}

} // namespace kelvora
