/*
 * Shows the brand side of the sign-in card: labels in a column over a background painted by hand.
 * The constructor lays out the labels and starts a background job that renders the small icons;
 * paintEvent() then paints gradient, dots, lines, rings and icons in that order, clipped to a
 * shape rounded on the left. The job's future is the one link between the two, and the pixel ratio
 * stored beside it tells whether its images still fit the screen.
 */
#include "screens/auth/brand_panel.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_logo.h"
#include "core/background_jobs.h"
#include "widgets/icons/auth_icons.h"
#include "widgets/icons/line_icon.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <iterator>

namespace kelvora {

namespace {

// The sign-in card behind this panel is rounded by 24 as well; with another value the panel's
// corners would no longer follow the card's.
constexpr int kRadius = 24;
constexpr int kMeshStep = 28;

QPainterPath panelShape(const QRectF& r)
{
    // Rounded on the card's outer (left) corners only.
    QPainterPath path;
    // The outline runs from the top right corner leftwards and down. Qt counts arc angles
    // anticlockwise from three o'clock, so the first arc goes from 90 degrees (top) to 180 (left)
    // and the second from 180 to 270 (bottom). closeSubpath() adds the straight right edge.
    path.moveTo(r.right(), r.top());
    path.lineTo(r.left() + kRadius, r.top());
    path.arcTo(QRectF(r.left(), r.top(), 2 * kRadius, 2 * kRadius), 90, 90);
    path.lineTo(r.left(), r.bottom() - kRadius);
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * kRadius, 2 * kRadius, 2 * kRadius), 180, 90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

// The floating icons near the corners: which, how large, how opaque (in percent).
struct FloatingIcon {
    const char* name;
    int size;
    int opacityPercent;
};
constexpr FloatingIcon kFloatingIcons[] = {
    {"medicalServices", 28, 12}, {"medication", 22, 8}, {"healthSafety", 24, 10}, {"science", 20, 7}, {"localPharmacy", 18, 6},
};

// Runs on a pool thread as well as in paintEvent(), hence QImage: QPixmap belongs to the GUI
// thread. The images come back in the order of kFloatingIcons, which the painting relies on to
// pair them with their places.
QList<QImage> drawFloatingIcons(qreal ratio)
{
    QList<QImage> images;
    for (const FloatingIcon& icon : kFloatingIcons) {
        // The percentage becomes an alpha from 0 to 255 with the fraction cut off: 12 percent
        // gives 30.6, so 30.
        const QColor colour(255, 255, 255, int(255 * icon.opacityPercent / 100.0));
        images.push_back(authIconImage(QString::fromLatin1(icon.name), colour, icon.size, ratio));
    }
    return images;
}

QLabel* whiteLabel(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    style.applyTo(label);
    return label;
}

} // namespace

BrandPanel::BrandPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("brandPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(48, 48, 48, 48);
    column->setSpacing(0);
    column->addStretch(1);

    auto* tile = new QLabel(this);
    tile->setObjectName(QStringLiteral("brandLogo"));
    tile->setFixedSize(80, 80);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: rgba(255,255,255,38); border: 1px solid rgba(255,255,255,60); "
                                       "border-radius: 20px;"));
    tile->setPixmap(appLogo(56));
    column->addWidget(tile, 0, Qt::AlignLeft);
    column->addSpacing(24);

    auto* pill = whiteLabel(QStringLiteral("KELVORA"),
                            AppTypography::semiBold().withSize(13).withColor(Qt::white).withLetterSpacing(3), this);
    pill->setObjectName(QStringLiteral("brandPill"));
    pill->setStyleSheet(QStringLiteral("color: white; background: rgba(255,255,255,30); border: 1px solid rgba(255,255,255,50); "
                                       "border-radius: 13px; padding: 4px 12px;"));
    column->addWidget(pill, 0, Qt::AlignLeft);
    column->addSpacing(20);

    // One label for each word fixes the line breaks whatever the panel's width. The word also ends
    // the object name, as in brandHeadlinePharmacy.
    for (const QString& word : {QStringLiteral("Pharmacy"), QStringLiteral("Management"), QStringLiteral("Software")}) {
        auto* line = whiteLabel(word, AppTypography::bold().withSize(36).withColor(Qt::white), this);
        line->setObjectName(QStringLiteral("brandHeadline") + word);
        column->addWidget(line);
    }
    column->addSpacing(20);
    auto* bar = new QWidget(this);
    bar->setFixedSize(48, 3);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background: white; border-radius: 1px;"));
    column->addWidget(bar);
    column->addSpacing(20);
    auto* tagline = whiteLabel(QStringLiteral("Streamline your operations, manage inventory, and grow your business "
                                              "with our all-in-one platform."),
                               AppTypography::regular().withSize(15).withColor(QColor(255, 255, 255, 191)), this);
    tagline->setObjectName(QStringLiteral("brandTagline"));
    tagline->setWordWrap(true);
    column->addWidget(tagline);
    column->addStretch(1);

    // The icons' SVG is read and drawn beside the rest of the screen's making instead of in its first paint.
    m_iconRatio = screenPixelRatio();
    m_icons = QtConcurrent::run(&backgroundPool(), [ratio = m_iconRatio] { return drawFloatingIcons(ratio); });
}

void BrandPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QPainterPath shape = panelShape(r);
    // What follows reaches past the rounded corners, and the rings past the edges too; the clip
    // cuts it off there.
    p.setClipPath(shape);

    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, AppColors::primaryDark);
    gradient.setColorAt(0.55, AppColors::teal800);
    gradient.setColorAt(1, AppColors::teal900);
    p.fillPath(shape, gradient);

    // Mesh of dots every 28 pixels from the top-left corner: one cell drawn once (its dot falls on the
    // corners, a quarter in each), then laid as tiles.
    const qreal ratio = devicePixelRatioF();
    if (m_meshTile.isNull() || m_meshTile.devicePixelRatio() != ratio) {
        // At a ratio of 1.25 this is 35 by 35 pixels for the same 28 by 28 units.
        m_meshTile = QPixmap(QSize(kMeshStep, kMeshStep) * ratio);
        m_meshTile.setDevicePixelRatio(ratio);
        m_meshTile.fill(Qt::transparent);
        QPainter tile(&m_meshTile);
        tile.setRenderHint(QPainter::Antialiasing);
        tile.setPen(Qt::NoPen);
        tile.setBrush(QColor(255, 255, 255, 10));
        for (const QPointF corner : {QPointF(0, 0), QPointF(kMeshStep, 0), QPointF(0, kMeshStep), QPointF(kMeshStep, kMeshStep)})
            tile.drawEllipse(corner, 1.2, 1.2);
    }
    p.drawTiledPixmap(r, m_meshTile);

    // Six diagonal accents.
    const double w = r.width();
    const double h = r.height();
    p.setPen(QPen(QColor(255, 255, 255, 8), 1));
    for (int i = 0; i < 6; ++i) {
        // Each line climbs at 45 degrees from the bottom edge's level to the top edge at x = a.
        // With w = 400 and h = 600 the lines are about 167 apart, and i = 3 runs from (-100, 600)
        // to (500, 0). For i = 0 the line just touches the top left corner.
        const double a = (w + h) / 6.0 * i;
        p.drawLine(QPointF(a - h, h), QPointF(a, 0));
    }

    // Rings and discs in the corners.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 20), 1.5));
    // The centres lie outside the panel, so just an arc of each ring is seen.
    p.drawEllipse(QPointF(w + 20, -30), 120, 120);
    p.drawEllipse(QPointF(-40, h + 30), 110, 110);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 10));
    p.drawEllipse(QPointF(w - 10, h - 20), 70, 70);
    p.drawEllipse(QPointF(30, 20), 40, 40);

    // Floating icons near the corners.
    if (m_iconRatio != screenPixelRatio()) {
        // After a change of scale the icons are drawn at once on this thread. Wrapping them in a
        // finished future lets the code below read them the same way as the job's result.
        m_iconRatio = screenPixelRatio();
        m_icons = QtFuture::makeReadyFuture(drawFloatingIcons(m_iconRatio));
    }
    // Waits if the job has not finished, which can hold up the first paint. result() leaves the
    // images in the future, so later paints read them again.
    const QList<QImage> images = m_icons.result();
    // Where each of kFloatingIcons goes, in its order.
    const QPointF places[] = {{w - 72, 40}, {w - 56, h - 86}, {34, h - 70}, {w - 130, 96}, {w * 0.55, h - 44}};
    // Stops at the shorter of the two lists, so an icon added without a place is left out instead
    // of read past the array. Each point is the icon's top left corner.
    for (qsizetype i = 0; i < images.size() && i < qsizetype(std::size(places)); ++i)
        p.drawImage(places[i], images[i]);
}

} // namespace kelvora
