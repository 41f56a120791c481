/*
 * Builds the cards and sections of a reports page as Qt widget trees from records of figures. The
 * small helpers make labels, bars, icon tiles and rows; the section builders fill a content widget
 * with them, and cardFrame wraps that content under a title. A builder reads its record once and
 * sets up no updating, so new figures need a new call. Parts with nothing to show become a
 * placeholder or a null pointer that pair() and its callers handle. Ownership runs through Qt
 * parents: widgets are often made under the caller's parent first, then moved into their card when
 * a layout takes them.
 */
#include "features/reports/screens/reports_sections.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/reports/screens/reports_figures.h"
#include "features/reports/widgets/report_charts.h"
#include "widgets/icons/shell_icons.h"

#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelvora::reports {

namespace {

const QColor kIndigo(0x63, 0x66, 0xF1);
const QColor kGreen(0x10, 0xB9, 0x81);
const QColor kAmber(0xF5, 0x9E, 0x0B);
const QColor kRed(0xEF, 0x44, 0x44);
const QColor kViolet(0x8B, 0x5C, 0xF6);
const QColor kCyan(0x06, 0xB6, 0xD4);
const QColor kPink(0xEC, 0x48, 0x99);
const QColor kTeal = AppColors::primary;
// Category colours by position: profitLossSection picks entry k % 8, so the ninth category is
// indigo again. The 8 there and the length here must change together.
const QColor kCategoryPalette[8] = {kIndigo, kGreen, kAmber, kRed, kViolet, kCyan, kPink, kTeal};

// Writes the colour for a style sheet with its opacity as a fraction: kGreen at 0.12 becomes
// rgba(16,185,129,0.12). QColor::name() without a format would drop the opacity.
QString tint(const QColor& c, qreal alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Makes a label whose colour, transparent background and missing border come from its own style
// sheet, so the card behind shows through. The colour is written as #AARRGGBB to keep its opacity,
// which the faded subtitles of figureCard rely on. Callers that want a filled badge append a
// second QLabel rule, and the later rule wins.
QLabel* text(const QString& value, int px, QFont::Weight weight, const QColor& colour, QWidget* parent)
{
    auto* l = new QLabel(value, parent);
    l->setFont(interFont(px, weight));
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; border: none; }").arg(colour.name(QColor::HexArgb)));
    return l;
}

// A thin bar filled to `share` (0..1) in `colour` on light grey.
QProgressBar* shareBar(double share, const QColor& colour, int height, QWidget* parent)
{
    // The range of 1000 gives the bar steps of a tenth of a percent: a share of 0.3337 becomes
    // 334. Clamping comes before rounding, so a negative share draws an empty bar and one above 1
    // a full bar.
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 1000);
    bar->setValue(int(std::lround(std::clamp(share, 0.0, 1.0) * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(height);
    // The first arg() call fills %1 and %2 together, and the second puts the radius into both
    // places of %3. Half the height in whole pixels rounds the ends: 7 gives 3 and 5 gives 2.
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: %3px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: %3px; }")
                           .arg(AppColors::greyBar.name(), colour.name())
                           .arg(height / 2));
    return bar;
}

// The icon is drawn at half the tile's side plus 2 pixels, so a tile of 30 holds an icon of 17 and
// one of 40 an icon of 22, centred on a faint wash of the same colour.
QWidget* iconTile(const QString& icon, const QColor& colour, int size, QWidget* parent)
{
    auto* tile = new QLabel(parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(shellIconPixmap(icon, colour, size / 2 + 2));
    tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; border: none; }").arg(tint(colour, 0.12)));
    return tile;
}

// A white card with a thin border: a frame that paints itself, whatever its name.
class WhiteCard : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // Doesn't call QFrame's own painting, so a frame shape set on such a card would not be drawn.
    // TileCard depends on this too: it gets a different object name for each tile and still looks
    // the same.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.setPen(QPen(AppColors::border, 1));
        // The half-pixel inset puts the centre of the one-pixel pen on pixel centres. Without it
        // half of the border would fall outside the widget and be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// A tinted card of one figure: the KPI cards and the profit-and-loss summary.
QWidget* figureCard(const QString& icon, const QString& title, const QString& value, const QString& subtitle,
                    const QColor& accent, bool tinted, QWidget* parent)
{
    auto* card = new QFrame(parent);
    // The name ties the style sheet below to the card itself. QLabel is a QFrame too, so a plain
    // QFrame rule would also match the labels inside; a changed name must be changed in both
    // selectors.
    card->setObjectName(QStringLiteral("figureCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(tinted ? QStringLiteral("QFrame#figureCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                     .arg(tint(accent, 0.06), tint(accent, 0.25))
                               : QStringLiteral("QFrame#figureCard { background: white; border: 1px solid %1; border-radius: 12px; }")
                                     .arg(AppColors::border.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    top->addWidget(iconTile(icon, accent, 30, card));
    auto* heading = text(title, 12, QFont::Medium, AppColors::textGrey, card);
    heading->setObjectName(QStringLiteral("figureTitle"));
    top->addWidget(heading, 1);
    column->addLayout(top);
    auto* figure = text(value, 20, QFont::Bold, accent, card);
    figure->setObjectName(QStringLiteral("figureValue"));
    column->addWidget(figure);
    // On a tinted card the subtitle is the accent at 70% opacity; on a white card it is grey. A
    // copy is faded because the accent is still used at full strength for the figure.
    QColor faded = accent;
    faded.setAlphaF(tinted ? 0.7 : 1.0);
    auto* note = text(subtitle, 11, QFont::Normal, tinted ? faded : AppColors::textGrey, card);
    note->setObjectName(QStringLiteral("figureSubtitle"));
    column->addWidget(note);
    return card;
}

// Stands in for a chart that has no data. The fixed height keeps the card from shrinking to its
// title, and the equal stretches above and below hold the icon and message in the middle.
QWidget* emptyArea(const QString& icon, const QString& message, QWidget* parent)
{
    auto* area = new QWidget(parent);
    area->setFixedHeight(180);
    auto* column = new QVBoxLayout(area);
    column->addStretch(1);
    auto* mark = new QLabel(area);
    mark->setPixmap(shellIconPixmap(icon, AppColors::hint, 36));
    mark->setAlignment(Qt::AlignCenter);
    column->addWidget(mark);
    auto* note = text(message, 13, QFont::Normal, AppColors::textGrey, area);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addStretch(1);
    return area;
}

// Returns a layout with no parent: the caller has to add it to another layout or set it on a
// widget, which then owns it. Widgets put in it meanwhile need a parent of their own, which is why
// the callers pass one to text() and iconTile().
QHBoxLayout* row(int spacing = 12)
{
    auto* r = new QHBoxLayout();
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(spacing);
    return r;
}

// Wide: side by side sharing the width `a` to `b`; narrow: one above the other.
QWidget* pair(QWidget* first, QWidget* second, int a, int b, bool narrow, QWidget* parent)
{
    // Either widget may be null. Adding a widget to the box also moves it under the holder,
    // whatever parent it was made with.
    auto* holder = new QWidget(parent);
    // The cast gives both branches one pointer type; a QVBoxLayout pointer and a QHBoxLayout
    // pointer have no common type that the conditional could find by itself.
    QBoxLayout* box = narrow ? static_cast<QBoxLayout*>(new QVBoxLayout(holder)) : new QHBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(16);
    // When wide, a missing first widget leaves a stretch of its share: with 3 and 2, a lone second
    // card stays in the right two fifths instead of spreading out. When narrow it takes no room at
    // all. Top alignment lets a short card keep its height beside a taller one.
    if (first)
        box->addWidget(first, narrow ? 0 : a, Qt::AlignTop);
    else if (!narrow)
        box->addStretch(a);
    if (second)
        box->addWidget(second, narrow ? 0 : b, Qt::AlignTop);
    else if (!narrow)
        box->addStretch(b);
    return holder;
}

// The cards and tables show money through formatRupeesWhole, while gstSummaryCard calls
// formatRupees directly for its tax figures.
QString rupees(double amount) { return formatRupeesWhole(amount); }

} // namespace

// Takes over the content: it is moved under the new card and is deleted with it, so the caller
// must not pass null or put the widget in another layout afterwards.
QWidget* cardFrame(const QString& title, QWidget* content, QWidget* parent)
{
    auto* card = new WhiteCard(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto* heading = text(title, 15, QFont::Bold, AppColors::text, card);
    heading->setObjectName(QStringLiteral("cardTitle"));
    column->addWidget(heading);
    content->setParent(card);
    column->addWidget(content);
    return card;
}

QWidget* sectionTitle(const QString& icon, const QString& title, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* line = row(8);
    holder->setLayout(line);
    auto* mark = new QLabel(holder);
    mark->setPixmap(shellIconPixmap(icon, AppColors::primary, 22));
    line->addWidget(mark);
    auto* heading = text(title, 18, QFont::Bold, AppColors::text, holder);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    line->addWidget(heading, 1);
    return holder;
}

// The four cards don't treat zero alike. Today's revenue and the average order value show a dash
// unless they are above zero, the month's revenue is shown as a number even at zero, and credit
// due falls back to ₹0 in green. The credit note depends on the invoice count and the colour on
// the amount, so the two are decided separately.
QWidget* kpiCards(const DashboardStats& s, bool narrow, QWidget* parent)
{
    const QString dash = QStringLiteral("—");
    QWidget* cards[4] = {
        figureCard(QStringLiteral("payments"), QStringLiteral("Today's Revenue"), s.todayRevenue > 0 ? rupees(s.todayRevenue) : dash,
                   QString::number(s.todayInvoiceCount) + QStringLiteral(" invoices"), kIndigo, false, parent),
        figureCard(QStringLiteral("calendar"), QStringLiteral("Month Revenue"), rupees(s.monthRevenue),
                   QString::number(s.monthInvoiceCount) + QStringLiteral(" invoices"), kGreen, false, parent),
        figureCard(QStringLiteral("basket"), QStringLiteral("Avg. Order Value"),
                   s.todayAverageOrderValue > 0 ? rupees(s.todayAverageOrderValue) : dash,
                   s.todayInvoiceCount < 1 ? QStringLiteral("no invoices today") : QStringLiteral("per invoice"), kAmber, false, parent),
        figureCard(QStringLiteral("savings"), QStringLiteral("Credit Due"),
                   s.totalCreditDue > 0 ? rupees(s.totalCreditDue) : QStringLiteral("₹0"),
                   s.creditInvoiceCount < 1 ? QStringLiteral("all settled ✓") : QString::number(s.creditInvoiceCount) + QStringLiteral(" pending"),
                   s.totalCreditDue > 0 ? kRed : kGreen, false, parent)};
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("reportsKpis"));
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    // Wide puts the cards in one row; narrow makes two rows of two, so the last card (i = 3) goes
    // to row 1, column 1. The grid also moves the cards from the caller's parent to the holder.
    for (int i = 0; i < 4; ++i)
        grid->addWidget(cards[i], narrow ? i / 2 : 0, narrow ? i % 2 : i);
    return holder;
}

QWidget* salesTrendCard(const DashboardStats& s, QWidget* parent)
{
    QWidget* content = s.salesTrend.empty() ? emptyArea(QStringLiteral("timeline"), QStringLiteral("No sales data for this period"), parent)
                                            : new TrendBars(s.salesTrend, parent);
    // The name is set on whichever widget was chosen, so looking up reportsTrend finds the chart
    // or the placeholder.
    content->setObjectName(QStringLiteral("reportsTrend"));
    return cardFrame(QStringLiteral("Sales Trend (7 Days)"), content, parent);
}

// Shares are of the number of payments, not of their value. With 6 cash, 3 UPI and 1 card the
// total is 10, and the UPI bar gets 0.3, which is 300 of its 1000 steps.
QWidget* paymentSplitCard(const DashboardStats& s, QWidget* parent)
{
    const qint64 total = s.cashCount + s.upiCount + s.cardCount;
    // This early return also keeps the divisions by the total in the loop below from dividing by
    // zero.
    if (total == 0)
        return cardFrame(QStringLiteral("Payment Methods"), emptyArea(QStringLiteral("payments"), QStringLiteral("No payment data yet"), parent), parent);
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* totalBox = new QLabel(content);
    totalBox->setTextFormat(Qt::RichText);
    totalBox->setText(QStringLiteral("Total Transactions: <b style='color:%1'>%2</b>").arg(kTeal.name()).arg(total));
    totalBox->setFont(interFont(13, QFont::Medium));
    totalBox->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 8px 12px; color: #374151; }")
                                .arg(AppColors::primaryTint.name()));
    column->addWidget(totalBox);
    const std::tuple<const char*, qint64, QColor, const char*> methods[] = {
        {"Cash", s.cashCount, kGreen, "payments"}, {"UPI", s.upiCount, kIndigo, "phone"}, {"Card", s.cardCount, kAmber, "card"}};
    for (const auto& [name, count, colour, icon] : methods) {
        auto* line = row(10);
        line->addWidget(iconTile(QLatin1String(icon), colour, 28, content));
        auto* right = new QVBoxLayout();
        right->setSpacing(4);
        auto* top = row(8);
        top->addWidget(text(QLatin1String(name), 13, QFont::DemiBold, AppColors::text, content), 1);
        auto* share = text(paymentShareText(count, total), 12, QFont::DemiBold, colour, content);
        share->setObjectName(QStringLiteral("paymentShare"));
        top->addWidget(share);
        right->addLayout(top);
        right->addWidget(shareBar(double(count) / double(total), colour, 7, content));
        line->addLayout(right, 1);
        column->addLayout(line);
    }
    return cardFrame(QStringLiteral("Payment Methods"), content, parent);
}

QWidget* topSellersCard(const DashboardStats& s, QWidget* parent)
{
    // Bars are measured against the highest revenue in the whole list, though at most eight rows
    // are shown: revenues of 500 and 200 give a full bar and one at 40%. If no revenue is above
    // zero the scale stays 0, and the check at the bar leaves it empty instead of dividing by
    // zero.
    double scale = 0;
    for (const TopMedicineItem& m : s.topMedicines)
        scale = std::max(scale, m.revenue);
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QColor ranks[3] = {QColor(0xEA, 0xB3, 0x08), QColor(0x94, 0xA3, 0xB8), QColor(0xB4, 0x53, 0x09)};
    // The rank is just the position in the list, which is not sorted here, so the list has to
    // arrive in the order to be shown. An empty list leaves a card with only its title.
    for (size_t i = 0; i < s.topMedicines.size() && i < 8; ++i) {
        const TopMedicineItem& m = s.topMedicines[i];
        const QColor colour = i < 3 ? ranks[i] : kTeal;
        auto* holder = new QWidget(content);
        holder->setObjectName(QStringLiteral("topSellerRow"));
        auto* line = row(10);
        holder->setLayout(line);
        auto* badge = text(QStringLiteral("#%1").arg(i + 1), 11, QFont::Bold, colour, holder);
        badge->setFixedSize(32, 24);
        badge->setAlignment(Qt::AlignCenter);
        // Appended to the sheet that text() set, so the text colour stays and only the background
        // is replaced. The first three ranks get a stronger wash than the rest.
        badge->setStyleSheet(badge->styleSheet() + QStringLiteral("QLabel { background: %1; border-radius: 6px; }").arg(tint(colour, i < 3 ? 0.25 : 0.12)));
        line->addWidget(badge);
        auto* name = text(m.name, 13, QFont::Medium, AppColors::text, holder);
        // With the Ignored policy the length of a name has no say in the row's width. A long name
        // is cut off instead of pushing the bar and the money out of the card.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(name, 1);
        line->addWidget(text(QString::number(std::llround(m.quantitySold)) + QStringLiteral(" sold"), 12, QFont::Normal, AppColors::textGrey, holder));
        auto* bar = shareBar(scale > 0 ? m.revenue / scale : 0.0, colour, 5, holder);
        bar->setFixedWidth(120);
        line->addWidget(bar);
        auto* money = text(rupees(m.revenue), 13, QFont::DemiBold, AppColors::text, holder);
        money->setFixedWidth(70);
        money->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(money);
        column->addWidget(holder);
    }
    return cardFrame(QStringLiteral("🔥 Top Selling Medicines"), content, parent);
}

namespace {

// Returns null for an empty list so that profitLossSection can leave the table out. Otherwise it
// shows the first ten entries in the order given, under a header row made by the same lambda as
// the entries.
QWidget* medicineTable(const QString& title, const std::vector<MedicinePnl>& rows, QWidget* parent)
{
    if (rows.empty())
        return nullptr;
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Rows are separate widgets with no common grid. What lines the columns up is that the header
    // and the entries get the same 3:1:1 stretches, margins and 60-pixel last cell. That last cell
    // comes in ready made because it is a plain label in the header and a coloured chip in the
    // entries.
    const auto line = [](QWidget* owner, QString a, QString b, QString c, QWidget* d, QFont::Weight weight, QColor profit) {
        auto* holder = new QWidget(owner);
        auto* r = row(8);
        r->setContentsMargins(6, 6, 6, 6);
        holder->setLayout(r);
        auto* name = text(a, 12, weight, AppColors::textSecondary, holder);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        r->addWidget(name, 3);
        auto* revenue = text(b, 12, weight, AppColors::textSecondary, holder);
        revenue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r->addWidget(revenue, 1);
        auto* gain = text(c, 12, weight == QFont::Bold ? weight : QFont::DemiBold, profit, holder);
        gain->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r->addWidget(gain, 1);
        d->setFixedWidth(60);
        r->addWidget(d);
        return holder;
    };
    auto* marginHead = text(QStringLiteral("Margin"), 12, QFont::Bold, AppColors::textGrey, content);
    marginHead->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(line(content, QStringLiteral("Medicine"), QStringLiteral("Revenue"), QStringLiteral("Profit"), marginHead,
                           QFont::Bold, AppColors::textGrey));
    for (size_t i = 0; i < rows.size() && i < 10; ++i) {
        const MedicinePnl& m = rows[i];
        // The sign of the profit, not of the margin, decides the colours and the row's background.
        // A profit of exactly zero counts as a gain: green, with a plus in front. For a loss no
        // sign is added here; the formatted amount is used as it is.
        const bool loss = m.profit < 0;
        const QColor colour = loss ? kRed : kGreen;
        auto* chip = text(QString::number(m.margin, 'f', 1) + QLatin1Char('%'), 11, QFont::DemiBold, colour, content);
        chip->setAlignment(Qt::AlignCenter);
        chip->setStyleSheet(chip->styleSheet() + QStringLiteral("QLabel { background: %1; border-radius: 6px; }").arg(tint(colour, 0.12)));
        auto* entry = line(content, m.medicineName, rupees(m.revenue), loss ? rupees(m.profit) : QStringLiteral("+") + rupees(m.profit),
                           chip, QFont::Normal, colour);
        // The name has to match the selector in the loss style below, which keeps the pink
        // background and top line to the row and off the labels inside it.
        entry->setObjectName(QStringLiteral("medicinePnlRow"));
        if (loss) {
            entry->setAttribute(Qt::WA_StyledBackground);
            entry->setStyleSheet(QStringLiteral("QWidget#medicinePnlRow { background: #FEF2F2; border-top: 1px solid #F3F4F6; }"));
        }
        column->addWidget(entry);
    }
    return cardFrame(title, content, parent);
}

} // namespace

// Lays out three bands from top to bottom: the summary cards, the monthly chart beside the
// categories, and the two medicine tables. A band whose halves are both empty is left out, so it
// adds no spacing. The window width serves only to work out the card width; the narrow flag
// decides the arrangement.
QWidget* profitLossSection(const ProfitLossData& pnl, bool narrow, int windowWidth, QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("profitLossSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    const double cardWidth = pnlCardWidth(windowWidth, narrow);
    const std::tuple<const char*, QString, QString, QColor, const char*> cards[] = {
        {"Total Revenue", rupees(pnl.totalRevenue), QString::number(pnl.totalInvoices) + QStringLiteral(" invoices"), kIndigo, "payments"},
        {"COGS", rupees(pnl.totalCogs), QStringLiteral("cost of goods"), kAmber, "inventory"},
        {"Gross Profit", rupees(pnl.grossProfit), marginText(pnl.grossProfitMargin), kGreen, "timeline"},
        {"Net Profit", rupees(pnl.netProfit), marginText(pnl.netProfitMargin), pnl.netProfit >= 0 ? kGreen : kRed, "bank"},
        {"GST Collected", rupees(pnl.totalGstCollected), QStringLiteral("output tax"), kCyan, "receipt"},
        {"Discounts Given", rupees(pnl.totalDiscount), QStringLiteral("total savings"), kViolet, "category"}};
    auto* wrap = new QWidget(section);
    auto* grid = new QGridLayout(wrap);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    const int perRow = std::max(1, narrow ? 2 : 6);
    int i = 0;
    for (const auto& [title, value, subtitle, accent, icon] : cards) {
        QWidget* card = figureCard(QLatin1String(icon), QLatin1String(title), value, subtitle, accent, true, wrap);
        // The width is cut to whole pixels and never goes below 120, so 143.8 becomes 143 and 95
        // becomes 120.
        card->setFixedWidth(std::max(120, int(cardWidth)));
        // Position follows from the running index: when narrow, the sixth card (i = 5) goes to row
        // 2, column 1; when wide, to row 0, column 5.
        grid->addWidget(card, i / perRow, i % perRow, Qt::AlignLeft);
        ++i;
    }
    // An extra empty column after the last card takes the spare width. Without it the card columns
    // would share that width and the gaps between the cards would grow.
    grid->setColumnStretch(perRow, 1);
    column->addWidget(wrap);

    // Stays null when there are no months, and pair() then keeps its place free in the wide
    // layout.
    QWidget* monthly = nullptr;
    if (!pnl.monthlyBreakdown.empty()) {
        auto* content = new QWidget(section);
        auto* inner = new QVBoxLayout(content);
        inner->setContentsMargins(0, 0, 0, 0);
        auto* legend = row(14);
        // These colours are chosen here and not handed to MonthlyBars, which gets only the
        // breakdown and a parent. Changing one here recolours the legend alone, so the chart has
        // to be checked with it.
        for (const auto& [name, colour] : {std::pair{"Revenue", kIndigo}, std::pair{"COGS", kAmber}, std::pair{"Profit", kGreen}}) {
            auto* dot = new QLabel(content);
            dot->setFixedSize(10, 10);
            dot->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 2px; }").arg(colour.name()));
            legend->addWidget(dot);
            legend->addWidget(text(QLatin1String(name), 12, QFont::Normal, AppColors::textGrey, content));
        }
        legend->addStretch(1);
        inner->addLayout(legend);
        inner->addWidget(new MonthlyBars(pnl.monthlyBreakdown, content));
        monthly = cardFrame(QStringLiteral("Monthly Revenue vs COGS vs Profit"), content, section);
    }
    QWidget* categories = nullptr;
    if (!pnl.categoryBreakdown.empty()) {
        // As with the top sellers, the largest revenue makes the full bar. Starting from 0 means
        // that a list without positive revenue leaves the scale at 0, and the bars are drawn
        // empty. Unlike the medicine tables, this list has no limit on its rows.
        double scale = 0;
        for (const CategoryPnl& c : pnl.categoryBreakdown)
            scale = std::max(scale, c.revenue);
        auto* content = new QWidget(section);
        auto* inner = new QVBoxLayout(content);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(10);
        for (size_t k = 0; k < pnl.categoryBreakdown.size(); ++k) {
            const CategoryPnl& c = pnl.categoryBreakdown[k];
            const QColor colour = kCategoryPalette[k % 8];
            auto* top = row(8);
            auto* stripe = new QLabel(content);
            stripe->setFixedSize(4, 16);
            stripe->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 2px; }").arg(colour.name()));
            top->addWidget(stripe);
            top->addWidget(text(c.categoryName, 13, QFont::DemiBold, AppColors::text, content), 1);
            top->addWidget(text(rupees(c.revenue), 13, QFont::Bold, colour, content));
            inner->addLayout(top);
            inner->addWidget(shareBar(scale > 0 ? c.revenue / scale : 0.0, colour, 7, content));
            // The bar above shows revenue, so a category that sells well but loses money still has
            // a long bar; the red note is what shows the loss.
            auto* note = text(QString::number(c.margin, 'f', 1) + QStringLiteral("% margin · Profit: ") + rupees(c.profit), 11,
                              QFont::Normal, c.profit >= 0 ? AppColors::textGrey : kRed, content);
            note->setObjectName(QStringLiteral("categoryNote"));
            inner->addWidget(note);
        }
        categories = cardFrame(QStringLiteral("Revenue by Category"), content, section);
    }
    if (monthly || categories)
        column->addWidget(pair(monthly, categories, 3, 2, narrow, section));
    QWidget* top = medicineTable(QStringLiteral("🏆 Top Profitable"), pnl.topProfitable, section);
    QWidget* least = medicineTable(QStringLiteral("⚠️ Least Profitable"), pnl.leastProfitable, section);
    if (top || least)
        column->addWidget(pair(top, least, 1, 1, narrow, section));
    return section;
}

// Shows the figures as the record gives them and adds nothing up: the total tax, the claimable
// credit and the net payable are separate fields, and the caption (Tax - ITC) is only text. The
// three blocks stand side by side when wide and stacked when narrow.
QWidget* gstSummaryCard(const Gstr3bSummary& g, bool narrow, QWidget* parent)
{
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Returns a layout, not a widget, so the labels are made under the owner given. That owner has
    // to be the box whose layout receives the row.
    const auto gstRow = [](QWidget* owner, const QString& label, const QString& value, bool bold = false) {
        auto* line = row(8);
        line->addWidget(text(label, 13, bold ? QFont::Bold : QFont::Normal, bold ? AppColors::text : AppColors::textSecondary, owner), 1);
        auto* figure = text(value, 13, bold ? QFont::Bold : QFont::Medium, AppColors::text, owner);
        figure->setObjectName(QStringLiteral("gstValue"));
        line->addWidget(figure);
        return line;
    };
    // Hands back the box together with its inner layout: the box goes into the overall arrangement
    // later, while the layout takes the rows now.
    const auto block = [&](const QString& heading, const QColor& colour) {
        auto* box = new QWidget(content);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(6);
        inner->addWidget(text(heading, 13, QFont::Bold, colour, box));
        return std::pair{box, inner};
    };
    auto [output, outputRows] = block(QStringLiteral("Output Tax Liability"), kIndigo);
    outputRows->addLayout(gstRow(output, QStringLiteral("Taxable Supplies"), formatRupees(g.taxableOutwardSupplies)));
    outputRows->addLayout(gstRow(output, QStringLiteral("CGST"), formatRupees(g.totalCgstLiability)));
    outputRows->addLayout(gstRow(output, QStringLiteral("SGST"), formatRupees(g.totalSgstLiability)));
    outputRows->addLayout(gstRow(output, QStringLiteral("Total Tax"), formatRupees(g.totalTaxLiability), true));
    outputRows->addLayout(gstRow(output, QStringLiteral("Invoices"), QString::number(g.totalInvoices)));
    auto [input, inputRows] = block(QStringLiteral("Input Tax Credit (ITC)"), kGreen);
    inputRows->addLayout(gstRow(input, QStringLiteral("Inward Supplies"), formatRupees(g.taxableInwardSupplies)));
    inputRows->addLayout(gstRow(input, QStringLiteral("Input CGST"), formatRupees(g.inputCgst)));
    inputRows->addLayout(gstRow(input, QStringLiteral("Input SGST"), formatRupees(g.inputSgst)));
    inputRows->addLayout(gstRow(input, QStringLiteral("ITC Claimable"), formatRupees(g.totalItcClaimable), true));
    // Takes up the spare height, so these four rows stay at the top beside the taller output block
    // instead of spreading out. The net block ends the same way.
    inputRows->addStretch(1);
    auto [net, netRows] = block(QStringLiteral("Net Tax Payable"), kAmber);
    auto* netBox = new QFrame(net);
    netBox->setObjectName(QStringLiteral("netTaxBox"));
    netBox->setAttribute(Qt::WA_StyledBackground);
    // Limited to the box by name, because the two labels inside are QFrames as well and would
    // otherwise match the gradient and border rule.
    netBox->setStyleSheet(QStringLiteral("QFrame#netTaxBox { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #FFFBEB, stop:1 #FEF3C7);"
                                         " border: 1px solid #FCD34D; border-radius: 10px; }"));
    auto* netInner = new QVBoxLayout(netBox);
    netInner->setContentsMargins(14, 12, 14, 12);
    auto* netFigure = text(formatRupees(g.netTaxPayable), 24, QFont::Bold, QColor(0xD9, 0x77, 0x06), netBox);
    netFigure->setObjectName(QStringLiteral("netTaxPayable"));
    netInner->addWidget(netFigure);
    netInner->addWidget(text(QStringLiteral("(Tax - ITC)"), 11, QFont::Normal, AppColors::textGrey, netBox));
    netRows->addWidget(netBox);
    netRows->addStretch(1);

    auto* blocks = new QWidget(content);
    QBoxLayout* box = narrow ? static_cast<QBoxLayout*>(new QVBoxLayout(blocks)) : new QHBoxLayout(blocks);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(16);
    // Makes a new line at each call, since a widget can hold only one place in a layout. It runs
    // across between stacked blocks and down between blocks side by side, where its height is
    // fixed at 140.
    const auto divider = [&] {
        auto* rule = new QFrame(blocks);
        rule->setFrameShape(narrow ? QFrame::HLine : QFrame::VLine);
        rule->setStyleSheet(QStringLiteral("QFrame { color: %1; }").arg(AppColors::border.name()));
        if (!narrow)
            rule->setFixedHeight(140);
        return rule;
    };
    box->addWidget(output, 1);
    box->addWidget(divider());
    box->addWidget(input, 1);
    box->addWidget(divider());
    box->addWidget(net, 1);
    column->addWidget(blocks);

    if (!g.outputRateBreakdown.empty()) {
        auto* rule = new QFrame(content);
        rule->setFrameShape(QFrame::HLine);
        rule->setStyleSheet(QStringLiteral("QFrame { color: %1; }").arg(AppColors::border.name()));
        column->addWidget(rule);
        column->addWidget(text(QStringLiteral("Rate-wise Breakdown"), 12, QFont::Bold, AppColors::textSecondary, content));
        auto* table = new QGridLayout();
        table->setHorizontalSpacing(8);
        const QString heads[4] = {QStringLiteral("GST Rate"), QStringLiteral("Taxable Value"), QStringLiteral("CGST"), QStringLiteral("SGST")};
        // The stretches share spare width out in twelfths: 2 for the rate, 4 for the taxable value
        // and 3 for each tax.
        const int stretch[4] = {2, 4, 3, 3};
        for (int c = 0; c < 4; ++c) {
            table->addWidget(text(heads[c], 12, QFont::Bold, AppColors::textGrey, content), 0, c);
            table->setColumnStretch(c, stretch[c]);
        }
        // Row 0 holds the headings, so the rates start at row 1, in the order of the record.
        int r = 1;
        for (const GstRateRow& rate : g.outputRateBreakdown) {
            auto* rateLabel = text(rateText(rate.gstRate), 12, QFont::DemiBold, AppColors::text, content);
            rateLabel->setObjectName(QStringLiteral("gstRate"));
            table->addWidget(rateLabel, r, 0);
            table->addWidget(text(formatRupees(rate.taxableValue), 12, QFont::Normal, AppColors::textSecondary, content), r, 1);
            table->addWidget(text(formatRupees(rate.cgst), 12, QFont::Normal, AppColors::textSecondary, content), r, 2);
            table->addWidget(text(formatRupees(rate.sgst), 12, QFont::Normal, AppColors::textSecondary, content), r, 3);
            ++r;
        }
        column->addLayout(table);
    }
    return cardFrame(QStringLiteral("GSTR-3B Summary"), content, parent);
}

namespace {

// One clickable export tile. It keeps its own copy of the tile's start function, so the list of
// tiles need not outlive the building of the section.
class TileCard : public WhiteCard {
public:
    TileCard(const ExportTile& tile, bool enabled, QWidget* parent) : WhiteCard(parent), m_start(tile.start)
    {
        // The flag is applied once, here, along with the cursor. Enabling the tile later would not
        // change the cursor, which has to be set as well.
        setEnabled(enabled);
        setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        auto* line = row(12);
        line->setContentsMargins(12, 12, 12, 12);
        setLayout(line);
        line->addWidget(iconTile(tile.icon, tile.accent, 40, this), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(text(tile.title, 13, QFont::DemiBold, AppColors::text, this));
        texts->addWidget(text(tile.subtitle, 11, QFont::Normal, AppColors::textGrey, this));
        auto* action = row(4);
        auto* mark = new QLabel(this);
        // Turned by half a circle, the upload icon serves as the download mark.
        mark->setPixmap(shellIconPixmap(QStringLiteral("upload"), tile.accent, 14).transformed(QTransform().rotate(180)));
        action->addWidget(mark);
        action->addWidget(text(QStringLiteral("Download Excel"), 12, QFont::DemiBold, tile.accent, this));
        action->addStretch(1);
        texts->addLayout(action);
        line->addLayout(texts, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Starts on release, and only if the pointer is still over the tile, so a press can be
        // called off by dragging away before letting go. An empty start function is skipped,
        // because calling one would throw std::bad_function_call.
        if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_start)
            m_start();
    }

private:
    std::function<void()> m_start;
};

} // namespace

// Places any number of tiles in the order given and passes one enabled flag to all of them. The
// line about the folder is only a text; what a press does is up to the tile's start function.
QWidget* exportSection(const std::vector<ExportTile>& tiles, bool narrow, bool enabled, QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionTitle(QStringLiteral("upload"), QStringLiteral("Export Reports"), section));
    column->addWidget(text(QStringLiteral("Reports will be saved to Documents/Kelvora/Reports/"), 12, QFont::Normal, AppColors::textGrey, section));
    auto* grid = new QGridLayout();
    grid->setSpacing(12);
    const int perRow = narrow ? 1 : 4;
    for (size_t i = 0; i < tiles.size(); ++i) {
        auto* tile = new TileCard(tiles[i], enabled, section);
        // Names count from 1, so the first tile is exportTile_1.
        tile->setObjectName(QStringLiteral("exportTile_%1").arg(i + 1));
        if (!narrow)
            tile->setFixedWidth(200);
        // With four to a row the sixth tile (i = 5) goes to row 1, column 1; when narrow it goes
        // to row 5, column 0. The empty alignment lets a narrow tile fill the full width, while a
        // wide one keeps its 200 pixels at the left of its cell.
        grid->addWidget(tile, int(i) / perRow, int(i) % perRow, narrow ? Qt::Alignment() : Qt::AlignLeft);
    }
    // As with the profit and loss cards, an empty last column takes the spare width and keeps the
    // tiles together at the left.
    if (!narrow)
        grid->setColumnStretch(perRow, 1);
    column->addLayout(grid);
    column->addSpacing(40);
    return section;
}

} // namespace kelvora::reports
