/*
 * Paints three read-only lists straight onto their widgets with QPainter, without child widgets. A
 * setter stores the rows, fixes the widget's height from sizeHint() and asks for a repaint;
 * paintEvent() then works only from the stored rows and the current width. The rows must be stored
 * before the height is set, because sizeHint() counts them. Row heights are shared constants, so a
 * change to one moves both the painted rows and the reserved height.
 */
#include "features/reports/widgets/report_lists.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/reports/screens/reports_figures.h"
#include "features/reports/widgets/report_cards.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace kelvora::reports {

namespace {

QString rupees(double amount) { return formatRupeesWhole(amount); }

// The colour follows the position in the list, not the category, so reordering the categories
// recolours them. Past the eighth the palette starts again: index 8 gives 8 % 8 = 0, indigo. The
// palette is static, so the returned reference stays valid.
const QColor& categoryColour(size_t index)
{
    static const QColor palette[8] = {AppColors::indigo500, AppColors::success, AppColors::warning, AppColors::error,
                                      AppColors::violet500, AppColors::cyan500,  AppColors::pink500,  AppColors::primary};
    return palette[index % 8];
}

// The offsets in CategoryList::paintEvent() are written out to match this sum: the bar starts at
// 20 + 6 = 26 and the note at 26 + 7 + 6 = 39. Change them together.
constexpr int kCategoryHeight = 55; // name line 20, bar 7, note 16, with 6 between
constexpr int kCategoryGap = 10;
constexpr int kTableHead = 28;
constexpr int kTableRow = 32;
constexpr size_t kTableRows = 10;
constexpr int kRateRow = 24;

} // namespace

// ---- CategoryList

CategoryList::CategoryList(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

void CategoryList::setCategories(std::vector<CategoryPnl> categories)
{
    // Starts again from 0, so a large revenue in the previous list does not shrink the new bars.
    m_scale = 0;
    for (const CategoryPnl& c : categories)
        m_scale = std::max(m_scale, c.revenue);
    m_categories = std::move(categories);
    // Must follow the move above, since sizeHint() counts m_categories.
    setFixedHeight(sizeHint().height());
    update();
}

QSize CategoryList::sizeHint() const
{
    const int n = int(m_categories.size());
    // The gap stands only between rows, so the last one is taken off: three categories need 3 * 65
    // - 10 = 185. Without the test for 0, an empty list would come to -10.
    return {300, n == 0 ? 0 : n * (kCategoryHeight + kCategoryGap) - kCategoryGap};
}

void CategoryList::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont nameFont = interFont(13, QFont::DemiBold);
    const QFont moneyFont = interFont(13, QFont::Bold);
    const QFont noteFont = interFont(11, QFont::Normal);
    const QFontMetricsF moneyMetrics(moneyFont);
    for (size_t k = 0; k < m_categories.size(); ++k) {
        const qreal y = qreal(k) * (kCategoryHeight + kCategoryGap);
        // Rows wholly outside the area to repaint are skipped; k still counts them, so the others
        // keep their place and colour.
        if (y > event->rect().bottom() || y + kCategoryHeight < event->rect().top())
            continue;
        const CategoryPnl& c = m_categories[k];
        const QColor& colour = categoryColour(k);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(0, y + 2, 4, 16), 2, 2);
        const QString money = rupees(c.revenue);
        // The revenue is measured first because the name gets what it leaves. At width 300 with a
        // revenue 60 wide, the name runs from 12 to 232 and the revenue starts at 240.
        const qreal moneyWidth = moneyMetrics.horizontalAdvance(money) + 1;
        p.setFont(moneyFont);
        p.setPen(colour);
        p.drawText(QRectF(width() - moneyWidth, y, moneyWidth, 20), Qt::AlignRight | Qt::AlignVCenter, money);
        p.setFont(nameFont);
        p.setPen(AppColors::text);
        paintElided(p, QRectF(12, y, std::max<qreal>(0, width() - moneyWidth - 20), 20), c.categoryName, Qt::AlignLeft);
        // The category with the largest revenue fills its bar. With no revenue above 0 the scale
        // is 0, and the test avoids dividing by it.
        paintShareBar(p, QRectF(0, y + 26, width(), 7), m_scale > 0 ? c.revenue / m_scale : 0.0, colour);
        p.setFont(noteFont);
        p.setPen(c.profit >= 0 ? AppColors::textGrey : AppColors::error);
        paintElided(p, QRectF(0, y + 39, width(), 16),
                    QString::number(c.margin, 'f', 1) + QStringLiteral("% margin · Profit: ") + rupees(c.profit), Qt::AlignLeft);
    }
}

// ---- MedicinePnlTable

MedicinePnlTable::MedicinePnlTable(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

void MedicinePnlTable::setRows(std::vector<MedicinePnl> rows)
{
    // Keeps the first ten rows in the order given. Nothing is sorted here, so the caller's order
    // decides which medicines show.
    if (rows.size() > kTableRows)
        rows.resize(kTableRows);
    m_rows = std::move(rows);
    setFixedHeight(sizeHint().height());
    update();
}

// The heading is counted even without rows: an empty table is 28 high, a full one 28 + 10 * 32 =
// 348.
QSize MedicinePnlTable::sizeHint() const { return {300, kTableHead + int(m_rows.size()) * kTableRow}; }

void MedicinePnlTable::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    constexpr qreal chipWidth = 60;
    constexpr qreal gap = 8;
    // The chip and three gaps come off first and the rest is cut into five parts. At width 300 a
    // part is (300 - 60 - 24) / 5 = 43.2, so the profit column ends at 232, one gap before the
    // chip at 240.
    const qreal share = std::max<qreal>(0, width() - chipWidth - 3 * gap) / 5;
    // Name 3 parts, revenue 1, profit 1, then the margin chip.
    const qreal nameRight = 3 * share;
    const qreal revenueLeft = nameRight + gap;
    const qreal profitLeft = revenueLeft + share + gap;
    const qreal chipLeft = width() - chipWidth;
    p.setFont(interFont(12, QFont::Bold));
    p.setPen(AppColors::textGrey);
    paintElided(p, QRectF(0, 0, nameRight, kTableHead), QStringLiteral("Medicine"), Qt::AlignLeft);
    paintElided(p, QRectF(revenueLeft, 0, share, kTableHead), QStringLiteral("Revenue"), Qt::AlignRight);
    paintElided(p, QRectF(profitLeft, 0, share, kTableHead), QStringLiteral("Profit"), Qt::AlignRight);
    paintElided(p, QRectF(chipLeft, 0, chipWidth, kTableHead), QStringLiteral("Margin"), Qt::AlignRight);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const MedicinePnl& m = m_rows[i];
        const qreal y = kTableHead + qreal(i) * kTableRow;
        const bool loss = m.profit < 0;
        const QColor& colour = loss ? AppColors::error : AppColors::success;
        // The row's background goes down before its texts, which it would otherwise cover.
        if (loss) {
            p.fillRect(QRectF(0, y, width(), kTableRow), AppColors::red50);
            p.fillRect(QRectF(0, y, width(), 1), AppColors::greyBar);
        }
        p.setFont(interFont(12, QFont::Normal));
        p.setPen(AppColors::textSecondary);
        paintElided(p, QRectF(0, y, nameRight, kTableRow), m.medicineName, Qt::AlignLeft);
        paintElided(p, QRectF(revenueLeft, y, share, kTableRow), rupees(m.revenue), Qt::AlignRight);
        p.setFont(interFont(12, QFont::DemiBold));
        p.setPen(colour);
        // The plus sign is added by hand. A profit of exactly 0 is no loss, so it also gets the
        // plus and the success colour.
        paintElided(p, QRectF(profitLeft, y, share, kTableRow), loss ? rupees(m.profit) : QStringLiteral("+") + rupees(m.profit),
                    Qt::AlignRight);
        // Five pixels are left free above and below, so the chip is 22 high in a row of 32.
        const QRectF chip(chipLeft, y + 5, chipWidth, kTableRow - 10);
        p.setPen(Qt::NoPen);
        p.setBrush(tinted(colour, 0.12));
        p.drawRoundedRect(chip, 6, 6);
        p.setFont(interFont(11, QFont::DemiBold));
        p.setPen(colour);
        p.drawText(chip, Qt::AlignCenter, QString::number(m.margin, 'f', 1) + QLatin1Char('%'));
    }
}

// ---- RateTable

RateTable::RateTable(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

void RateTable::setRates(std::vector<GstRateRow> rates)
{
    m_rates = std::move(rates);
    setFixedHeight(sizeHint().height());
    update();
}

// One row more than there are rates, for the heading: four rates take 5 * 24 = 120.
QSize RateTable::sizeHint() const { return {300, int(m_rates.size() + 1) * kRateRow}; }

void RateTable::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    constexpr qreal stretch[4] = {2, 4, 3, 3};
    constexpr qreal gap = 8;
    // 12 is the sum of the stretches, so both must change together. At width 300 a unit is (300 -
    // 24) / 12 = 23; the columns start at 0, 54, 154 and 231, and the last ends at 300.
    const qreal unit = std::max<qreal>(0, width() - 3 * gap) / 12;
    qreal lefts[4];
    qreal x = 0;
    for (int c = 0; c < 4; ++c) {
        lefts[c] = x;
        x += stretch[c] * unit + gap;
    }
    // Draws with whatever font and pen the painter holds, so both have to be set before each
    // change of style.
    const auto cell = [&](int column, qreal y, const QString& text) {
        paintElided(p, QRectF(lefts[column], y, stretch[column] * unit, kRateRow), text, Qt::AlignLeft);
    };
    p.setFont(interFont(12, QFont::Bold));
    p.setPen(AppColors::textGrey);
    cell(0, 0, QStringLiteral("GST Rate"));
    cell(1, 0, QStringLiteral("Taxable Value"));
    cell(2, 0, QStringLiteral("CGST"));
    cell(3, 0, QStringLiteral("SGST"));
    const QFont rateFont = interFont(12, QFont::DemiBold);
    const QFont moneyFont = interFont(12, QFont::Normal);
    for (size_t i = 0; i < m_rates.size(); ++i) {
        const GstRateRow& r = m_rates[i];
        const qreal y = qreal(i + 1) * kRateRow;
        p.setFont(rateFont);
        p.setPen(AppColors::text);
        cell(0, y, rateText(r.gstRate));
        p.setFont(moneyFont);
        p.setPen(AppColors::textSecondary);
        cell(1, y, formatRupees(r.taxableValue));
        cell(2, y, formatRupees(r.cgst));
        cell(3, y, formatRupees(r.sgst));
    }
}

} // namespace kelvora::reports
