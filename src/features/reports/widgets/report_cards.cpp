/*
 * Paints the report page's cards and lists by hand with QPainter. Data comes in through each
 * widget's setter, which stores it and schedules a repaint; the paint handler then draws from the
 * stored values alone. The payment and best-seller widgets also fix their own height in the
 * setter, from a size hint that depends on the data just stored. The shared helpers draw with the
 * painter they are given and don't restore its pen, brush or font, so the paint code sets these
 * again before each piece that needs them.
 */
#include "features/reports/widgets/report_cards.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/reports/screens/reports_figures.h"
#include "widgets/icons/shell_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kelvora::reports {

// Replaces the colour's alpha instead of multiplying it, and works on a copy so the shared palette
// colours stay as they are.
QColor tinted(const QColor& colour, qreal alpha)
{
    QColor c = colour;
    c.setAlphaF(float(alpha));
    return c;
}

// Leaves the painter without a pen, so a caller must set one before drawing text.
void paintIconTile(QPainter& p, const QRectF& box, const QPixmap& icon, const QColor& colour, qreal alpha)
{
    p.setPen(Qt::NoPen);
    p.setBrush(tinted(colour, alpha));
    p.drawRoundedRect(box, 8, 8);
    // The size in layout units, not pixels: a 34-pixel icon at a device ratio of 2 counts as 17,
    // which keeps it centred on high-density screens.
    const QSizeF size = icon.deviceIndependentSize();
    p.drawPixmap(QPointF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2), icon);
}

void paintShareBar(QPainter& p, const QRectF& box, double share, const QColor& colour)
{
    // Half the height as radius makes the ends full half circles.
    const qreal radius = box.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::greyBar);
    p.drawRoundedRect(box, radius, radius);
    // Shares outside 0..1 are clamped, so the fill can't run past the track.
    const double filled = std::clamp(share, 0.0, 1.0) * box.width();
    if (filled <= 0)
        return;
    p.setBrush(colour);
    // The fill is at least as wide as it is high, or its round ends would collapse: a share of
    // 0.02 on a 100 by 7 bar is 2 wide but is drawn 7 wide.
    p.drawRoundedRect(QRectF(box.left(), box.top(), std::max<qreal>(filled, box.height()), box.height()), radius, radius);
}

// Measures with the painter's current font, so the font has to be set before the call.
void paintElided(QPainter& p, const QRectF& box, const QString& text, Qt::Alignment align)
{
    p.drawText(box, int(align | Qt::AlignVCenter), QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, int(box.width())));
}

namespace {

QString rupees(double amount) { return formatRupeesWhole(amount); }

} // namespace

// ---- FigureCard

FigureCard::FigureCard(QString icon, QString title, bool tinted, QWidget* parent)
    : QWidget(parent), m_icon(std::move(icon)), m_title(std::move(title)), m_tinted(tinted)
{
    // The fixed vertical policy holds the card at its hint's height while its width follows the
    // layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FigureCard::setFigure(const QString& value, const QString& subtitle, const QColor& accent)
{
    // Unchanged figures cost no repaint when a reload brings the same numbers.
    if (value == m_value && subtitle == m_subtitle && accent == m_accent)
        return;
    // The icon is rendered in the accent colour, so it is made again only when that colour changes
    // or no pixmap exists yet.
    if (accent != m_accent || m_pixmap.isNull())
        m_pixmap = shellIconPixmap(m_icon, accent, 17);
    m_value = value;
    m_subtitle = subtitle;
    m_accent = accent;
    update();
}

// The height follows from the painting below: the subtitle ends at 78 + 16 = 94, and 12 below it
// matches the top margin.
QSize FigureCard::sizeHint() const { return {200, 106}; }
QSize FigureCard::minimumSizeHint() const { return {120, 106}; }

void FigureCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-wide outline on whole pixels and keeps it inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_tinted ? tinted(m_accent, 0.25) : AppColors::border, 1));
    p.setBrush(m_tinted ? tinted(m_accent, 0.06) : QColor(Qt::white));
    p.drawRoundedRect(frame, 12, 12);
    // The margin is 14 on both sides. The title starts at 52, after the 30-wide tile and a gap of
    // 8, and so gets 38 less: in a 200-wide card it runs from 52 to 186.
    const qreal inner = width() - 28;
    paintIconTile(p, QRectF(14, 12, 30, 30), m_pixmap, m_accent);
    p.setPen(AppColors::textGrey);
    p.setFont(interFont(12, QFont::Medium));
    paintElided(p, QRectF(52, 12, inner - 38, 30), m_title, Qt::AlignLeft);
    p.setPen(m_accent);
    p.setFont(interFont(20, QFont::Bold));
    paintElided(p, QRectF(14, 46, inner, 28), m_value, Qt::AlignLeft);
    p.setPen(m_tinted ? tinted(m_accent, 0.7) : AppColors::textGrey);
    p.setFont(interFont(11, QFont::Normal));
    paintElided(p, QRectF(14, 78, inner, 16), m_subtitle, Qt::AlignLeft);
}

// ---- PaymentSplit

namespace {

constexpr int kTotalBoxHeight = 36;
constexpr int kMethodRowHeight = 40;
constexpr int kGap = 12;

struct Method {
    const char* name;
    QColor colour;
    const char* icon;
};
// The order must match the indexes used by setCounts and m_icons: 0 cash, 1 UPI, 2 card.
const Method kMethods[3] = {{"Cash", AppColors::success, "payments"}, {"UPI", AppColors::indigo500, "phone"}, {"Card", AppColors::warning, "card"}};

} // namespace

// The icons are rendered once because their colours don't depend on the data. The height starts at
// 180, the same as the size hint gives for zero counts.
PaymentSplit::PaymentSplit(QWidget* parent) : QWidget(parent)
{
    for (int i = 0; i < 3; ++i)
        m_icons[i] = shellIconPixmap(QLatin1String(kMethods[i].icon), kMethods[i].colour, 16);
    m_empty = shellIconPixmap(QStringLiteral("payments"), AppColors::hint, 36);
    setFixedHeight(180);
}

// The counts must be stored before the height is set, as sizeHint reads them.
void PaymentSplit::setCounts(qint64 cash, qint64 upi, qint64 card)
{
    m_counts[0] = cash;
    m_counts[1] = upi;
    m_counts[2] = card;
    setFixedHeight(sizeHint().height());
    update();
}

QSize PaymentSplit::sizeHint() const
{
    const bool none = m_counts[0] + m_counts[1] + m_counts[2] == 0;
    // With payments the height is 36 + 3 * (12 + 40) = 192, exactly where the last row painted
    // below ends.
    return {300, none ? 180 : kTotalBoxHeight + 3 * (kGap + kMethodRowHeight)};
}

void PaymentSplit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qint64 total = m_counts[0] + m_counts[1] + m_counts[2];
    // Returning here also keeps the share division further down from a zero total.
    if (total == 0) {
        const QSizeF icon = m_empty.deviceIndependentSize();
        p.drawPixmap(QPointF((width() - icon.width()) / 2, height() / 2 - icon.height() - 4), m_empty);
        p.setPen(AppColors::textGrey);
        p.setFont(interFont(13, QFont::Normal));
        paintElided(p, QRectF(0, height() / 2 + 4, width(), 20), QStringLiteral("No payment data yet"), Qt::AlignHCenter);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::primaryTint);
    p.drawRoundedRect(QRectF(0, 0, width(), kTotalBoxHeight), 8, 8);
    const QString caption = QStringLiteral("Total Transactions: ");
    const QFont captionFont = interFont(13, QFont::Medium);
    p.setFont(captionFont);
    p.setPen(AppColors::textSecondary);
    p.drawText(QRectF(12, 0, width() - 24, kTotalBoxHeight), Qt::AlignLeft | Qt::AlignVCenter, caption);
    p.setFont(interFont(13, QFont::Bold));
    p.setPen(AppColors::primary);
    // The number starts where the caption ends, so the caption is measured in its own medium font
    // and not in the bold one now set.
    p.drawText(QRectF(12 + QFontMetricsF(captionFont).horizontalAdvance(caption), 0, width(), kTotalBoxHeight),
               Qt::AlignLeft | Qt::AlignVCenter, QString::number(total));
    // The rows start at 48, 100 and 152.
    qreal y = kTotalBoxHeight + kGap;
    for (int i = 0; i < 3; ++i, y += kMethodRowHeight + kGap) {
        const Method& m = kMethods[i];
        paintIconTile(p, QRectF(0, y + 6, 28, 28), m_icons[i], m.colour);
        const qreal left = 38;
        p.setFont(interFont(12, QFont::DemiBold));
        p.setPen(m.colour);
        const QString share = paymentShareText(m_counts[i], total);
        // The share and the name use the same box, one aligned right and one left, above the bar.
        p.drawText(QRectF(left, y, width() - left, 24), Qt::AlignRight | Qt::AlignVCenter, share);
        p.setFont(interFont(13, QFont::DemiBold));
        p.setPen(AppColors::text);
        p.drawText(QRectF(left, y, width() - left, 24), Qt::AlignLeft | Qt::AlignVCenter, QLatin1String(m.name));
        // The division is done in double, as integers would give 0 for any part of the total: 30
        // of 40 payments fill 0.75 of the bar.
        paintShareBar(p, QRectF(left, y + 28, width() - left, 7), double(m_counts[i]) / double(total), m.colour);
    }
}

// ---- TopSellerList

namespace {

constexpr int kSellerRow = 24;
constexpr int kSellerGap = 8;
constexpr size_t kSellersShown = 8;

// The first three places have their own colours; later ones share the primary colour.
QColor rankColour(size_t index)
{
    static const QColor ranks[3] = {AppColors::yellow500, AppColors::slate400, AppColors::amber700};
    return index < 3 ? ranks[index] : AppColors::primary;
}

} // namespace

TopSellerList::TopSellerList(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

void TopSellerList::setItems(std::vector<TopMedicineItem> items)
{
    // The scale is taken before the list is cut. If a ninth item had the highest revenue, 500, a
    // shown item with 400 would fill 0.8 of its bar. Items are shown in the order given, without
    // sorting.
    m_scale = 0;
    for (const TopMedicineItem& m : items)
        m_scale = std::max(m_scale, m.revenue);
    if (items.size() > kSellersShown)
        items.resize(kSellersShown);
    m_items = std::move(items);
    setFixedHeight(sizeHint().height());
    update();
}

QSize TopSellerList::sizeHint() const
{
    const int n = int(m_items.size());
    // Eight rows take 8 * 24 + 7 * 8 = 248. The empty case is separate because the gap term would
    // be -8.
    return {400, n == 0 ? 0 : n * kSellerRow + (n - 1) * kSellerGap};
}

void TopSellerList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont badgeFont = interFont(11, QFont::Bold);
    const QFont nameFont = interFont(13, QFont::Medium);
    const QFont soldFont = interFont(12, QFont::Normal);
    const QFont moneyFont = interFont(13, QFont::DemiBold);
    const QFontMetricsF soldMetrics(soldFont);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const TopMedicineItem& m = m_items[i];
        const qreal y = qreal(i) * (kSellerRow + kSellerGap);
        const QColor colour = rankColour(i);
        const QRectF badge(0, y, 32, kSellerRow);
        p.setPen(Qt::NoPen);
        p.setBrush(tinted(colour, i < 3 ? 0.25 : 0.12));
        p.drawRoundedRect(badge, 6, 6);
        p.setFont(badgeFont);
        p.setPen(colour);
        p.drawText(badge, Qt::AlignCenter, QStringLiteral("#%1").arg(i + 1));

        // Columns are placed from the right edge inwards: at a width of 400 the money starts at
        // 330, the bar at 200, and the quantity ends at 190.
        const qreal moneyLeft = width() - 70;
        const qreal barLeft = moneyLeft - 10 - 120;
        const QString sold = QString::number(std::llround(m.quantitySold)) + QStringLiteral(" sold");
        const qreal soldWidth = soldMetrics.horizontalAdvance(sold);
        const qreal soldLeft = barLeft - 10 - soldWidth;
        p.setFont(moneyFont);
        p.setPen(AppColors::text);
        paintElided(p, QRectF(moneyLeft, y, 70, kSellerRow), rupees(m.revenue), Qt::AlignRight);
        // With no positive revenue the scale is 0, so the bar stays empty instead of dividing by
        // zero.
        paintShareBar(p, QRectF(barLeft, y + (kSellerRow - 5) / 2.0, 120, 5), m_scale > 0 ? m.revenue / m_scale : 0.0, colour);
        p.setFont(soldFont);
        p.setPen(AppColors::textGrey);
        p.drawText(QRectF(soldLeft, y, soldWidth + 1, kSellerRow), Qt::AlignLeft | Qt::AlignVCenter, sold);
        p.setFont(nameFont);
        p.setPen(AppColors::text);
        // The name gets what is left between the badge and the quantity; the lower bound of 0
        // keeps a narrow widget from asking for a negative width.
        paintElided(p, QRectF(42, y, std::max<qreal>(0, soldLeft - 10 - 42), kSellerRow), m.name, Qt::AlignLeft);
    }
}

} // namespace kelvora::reports
