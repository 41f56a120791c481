/*
 * Builds the dashboard's lower cards and the e-mail banner as free functions, each returning a new
 * widget owned by the given parent. The cards copy figures from the statistics into labels once
 * and are not updated afterwards; new figures mean new cards. The sales chart is the exception, as
 * it shares the statistics object instead of copying from it. Small local helpers give labels,
 * badges and rows one look, and the payment colours come from paymentModeColour, so the badges and
 * the payment counts agree.
 */
#include "features/dashboard/screens/dashboard_sections.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/dashboard/screens/dashboard_screen.h"
#include "features/dashboard/widgets/dashboard_cards.h"
#include "features/dashboard/widgets/sales_trend_chart.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora::dashboard {

namespace {

// Upper limit for both the top medicines and the recent invoices; longer lists are cut, shorter
// ones shown whole.
constexpr int kShownRows = 5;

// Writes a colour as style sheet text with the given opacity, which QColor::name() would leave
// out. Red at 0.12 becomes "rgba(255,0,0,0.12)". The colour's own alpha is ignored.
QString rgba(QColor c, qreal alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// The label's own style sheet clears border and background, so rules set on a surrounding card or
// banner do not show up on the text.
QLabel* label(const QString& text, int px, QFont::Weight weight, const QColor& colour, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(interFont(px, weight));
    l->setStyleSheet(QStringLiteral("QLabel { border: none; background: transparent; color: %1; }").arg(colour.name()));
    return l;
}

// A label whose text is cut with an ellipsis to the width it gets.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), m_full(text)
    {
        // Ignoring the width hint lets the layout shrink the label below its text's length.
        // Otherwise a long name would push the row wider instead of being cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Keeps the whole text within reach when the visible part is cut.
        setToolTip(text);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from m_full, not from the text on show, so the hidden part comes back when the
        // label grows. Changing the text here does not alter the width, as the policy ignores the
        // hint.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

// Like label(), but for text of unknown length. It should be added with a stretch factor or alone
// in its column, because it asks for no width of its own. The full text set here stands until the
// first resize cuts it.
QLabel* elided(const QString& text, int px, QFont::Weight weight, const QColor& colour, QWidget* parent)
{
    auto* l = new ElidedLabel(text, parent);
    l->setFont(interFont(px, weight));
    l->setText(text);
    l->setStyleSheet(QStringLiteral("QLabel { border: none; background: transparent; color: %1; }").arg(colour.name()));
    return l;
}

// One colour serves twice: at 12 percent opacity as the background and in full for the text, so a
// caller picks a single colour and the two always match.
QLabel* badge(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* b = new QLabel(text, parent);
    b->setFont(interFont(11, QFont::DemiBold));
    b->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 2px 8px; border: none; }")
                         .arg(rgba(colour, 0.12), colour.name()));
    return b;
}

QLabel* emptyText(const QString& text, QWidget* parent)
{
    auto* l = label(text, 13, QFont::Normal, AppColors::textGrey, parent);
    l->setAlignment(Qt::AlignCenter);
    // Keeps an empty card from collapsing to the height of one line of text.
    l->setMinimumHeight(80);
    return l;
}

// An icon, the label at the left and the count at the right.
QWidget* countRow(const QString& icon, const QColor& colour, const QString& text, qint64 count, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    auto* mark = new QLabel(row);
    mark->setPixmap(shellIconPixmap(icon, colour, 18));
    mark->setStyleSheet(QStringLiteral("QLabel { border: none; background: transparent; }"));
    line->addWidget(mark);
    // The stretch gives this label all the spare width, which pushes the count to the right edge.
    line->addWidget(label(text, 14, QFont::Normal, AppColors::textSecondary, row), 1);
    auto* value = label(QString::number(count), 15, QFont::Bold, AppColors::text, row);
    value->setObjectName(QStringLiteral("count"));
    line->addWidget(value);
    return row;
}

} // namespace

// Takes the shared pointer rather than a reference, because the chart goes on reading the days
// after this function returns. The pointer must not be null, as it is followed at once.
QWidget* salesTrendCard(const std::shared_ptr<const DashboardStats>& stats, QWidget* parent)
{
    auto* card = new ModernCard(QStringLiteral("timeline"), QStringLiteral("Sales Trend (7 Days)"), parent);
    card->setObjectName(QStringLiteral("salesTrendCard"));
    if (stats->salesTrend.empty()) {
        auto* none = emptyText(QStringLiteral("No sales data available"), card);
        // Replaces the minimum of 80 that emptyText sets, so the card keeps a chart-like height
        // without data.
        none->setFixedHeight(180);
        card->body()->addWidget(none);
        return card;
    }
    auto* chart = new SalesTrendChart(card);
    chart->setObjectName(QStringLiteral("salesTrendChart"));
    // This shared_ptr points at the salesTrend vector but shares ownership of the whole statistics
    // object. The days are therefore not copied, and they stay valid for as long as the chart
    // holds the pointer, even after the screen has moved on to newer statistics.
    chart->setDays(std::shared_ptr<const std::vector<DailySalePoint>>(stats, &stats->salesTrend));
    card->body()->addWidget(chart);
    return card;
}

QWidget* stockHealthCard(const DashboardStats& s, QWidget* parent)
{
    auto* card = new ModernCard(QStringLiteral("inventory"), QStringLiteral("Stock Health"), parent);
    card->setObjectName(QStringLiteral("stockHealthCard"));
    card->body()->addWidget(countRow(QStringLiteral("medication"), AppColors::primary, QStringLiteral("Total Medicines"),
                                     s.totalMedicines, card));
    card->body()->addWidget(countRow(QStringLiteral("warning"), AppColors::warning, QStringLiteral("Low Stock"),
                                     s.lowStockCount, card));
    card->body()->addWidget(countRow(QStringLiteral("clock"), AppColors::orange500, QStringLiteral("Expiring Soon"),
                                     s.expiringSoonCount, card));
    card->body()->addWidget(countRow(QStringLiteral("error"), AppColors::error, QStringLiteral("Expired"),
                                     s.expiredCount, card));
    auto* chips = new QHBoxLayout();
    chips->setSpacing(8);
    // Pairs each chip's caption with its count in display order; a scheduleH1Count of 12 gives the
    // chip "H1: 12". Zero counts get a chip too.
    const std::pair<const char*, qint64> schedules[] = {{"General", s.generalScheduleCount},
                                                       {"H", s.scheduleHCount},
                                                       {"H1", s.scheduleH1Count},
                                                       {"X", s.scheduleXCount}};
    for (const auto& [name, count] : schedules) {
        auto* chip = badge(QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(count), AppColors::primaryDark, card);
        chip->setObjectName(QStringLiteral("scheduleChip"));
        chips->addWidget(chip);
    }
    // Keeps the chips at their natural width on the left.
    chips->addStretch(1);
    card->body()->addLayout(chips);
    card->body()->addStretch(1);
    return card;
}

QWidget* topMedicinesCard(const DashboardStats& s, QWidget* parent)
{
    auto* card = new ModernCard(QStringLiteral("savings"), QStringLiteral("Top Medicines"), parent);
    card->setObjectName(QStringLiteral("topMedicinesCard"));
    if (s.topMedicines.empty()) {
        card->body()->addWidget(emptyText(QStringLiteral("No data available"), card));
        return card;
    }
    // Eight medicines give five rows and three give three. Nothing is sorted here, so the rank is
    // simply the position in the reply, counted from 1.
    const int shown = std::min<int>(kShownRows, int(s.topMedicines.size()));
    for (int i = 0; i < shown; ++i) {
        const TopMedicineItem& m = s.topMedicines[size_t(i)];
        auto* row = new QWidget(card);
        row->setObjectName(QStringLiteral("topMedicineRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(10);
        auto* rank = label(QString::number(i + 1), 11, QFont::Bold, AppColors::primaryDark, row);
        // A square of 24 with the corner radius of 12 below makes a circle.
        rank->setFixedSize(24, 24);
        rank->setAlignment(Qt::AlignCenter);
        // Replaces the style sheet that label() has set, which is why the text colour is given
        // again.
        rank->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 12px; border: none; }")
                                .arg(AppColors::highlight.name(), AppColors::primaryDark.name()));
        line->addWidget(rank);
        line->addWidget(elided(m.name, 14, QFont::Medium, AppColors::text, row), 1);
        // Quantities arrive as fractions and are rounded to the nearest whole, with halves going
        // away from zero: 2.5 reads "3 sold" and 2.4 reads "2 sold".
        line->addWidget(badge(QString::number(std::llround(m.quantitySold)) + QStringLiteral(" sold"), AppColors::primary, row));
        line->addWidget(label(formatRupeesWhole(m.revenue), 14, QFont::DemiBold, AppColors::text, row));
        card->body()->addWidget(row);
    }
    card->body()->addStretch(1);
    return card;
}

QWidget* customersCard(const DashboardStats& s, QWidget* parent)
{
    auto* card = new ModernCard(QStringLiteral("people"), QStringLiteral("Customers & Payments"), parent);
    card->setObjectName(QStringLiteral("customersCard"));
    card->body()->addWidget(countRow(QStringLiteral("people"), AppColors::primary, QStringLiteral("Total Customers"),
                                     s.totalCustomers, card));
    card->body()->addWidget(countRow(QStringLiteral("add"), AppColors::success, QStringLiteral("New This Month"),
                                     s.newCustomersThisMonth, card));
    auto* rule = new QFrame(card);
    rule->setFrameShape(QFrame::HLine);
    // The line is drawn by the background colour at a height of at most one pixel, since the
    // border is switched off.
    rule->setStyleSheet(QStringLiteral("QFrame { color: %1; border: none; background: %1; max-height: 1px; }")
                            .arg(AppColors::border.name()));
    card->body()->addWidget(rule);
    card->body()->addWidget(label(QStringLiteral("Today's Payments"), 13, QFont::DemiBold, AppColors::textSecondary, card));
    auto* modes = new QHBoxLayout();
    // The middle text is both the visible title and the key for paymentModeColour, which ignores
    // letter case. Renaming a title to something that function does not know would turn its icon
    // grey.
    const std::tuple<const char*, const char*, qint64> counts[] = {
        {"payments", "Cash", s.cashCount}, {"phone", "UPI", s.upiCount}, {"card", "Card", s.cardCount}};
    for (const auto& [icon, name, count] : counts) {
        auto* box = new QVBoxLayout();
        box->setSpacing(2);
        const QColor colour = paymentModeColour(QLatin1String(name));
        auto* mark = new QLabel(card);
        mark->setPixmap(shellIconPixmap(QLatin1String(icon), colour, 22));
        mark->setAlignment(Qt::AlignCenter);
        mark->setStyleSheet(QStringLiteral("QLabel { border: none; background: transparent; }"));
        box->addWidget(mark);
        auto* title = label(QLatin1String(name), 12, QFont::Normal, AppColors::textGrey, card);
        title->setAlignment(Qt::AlignCenter);
        box->addWidget(title);
        auto* value = label(QString::number(count), 18, QFont::Bold, AppColors::text, card);
        value->setObjectName(QStringLiteral("paymentCount"));
        value->setAlignment(Qt::AlignCenter);
        box->addWidget(value);
        // Equal stretch gives the three payment modes the same width, however long their counts
        // are.
        modes->addLayout(box, 1);
    }
    card->body()->addLayout(modes);
    card->body()->addStretch(1);
    return card;
}

QWidget* recentInvoicesCard(const DashboardStats& s, QWidget* parent)
{
    auto* card = new ModernCard(QStringLiteral("receipt"), QStringLiteral("Recent Invoices"), parent);
    card->setObjectName(QStringLiteral("recentInvoicesCard"));
    if (s.recentInvoices.empty()) {
        card->body()->addWidget(emptyText(QStringLiteral("No recent invoices"), card));
        return card;
    }
    // The same limit as for the medicines, and again the order of the reply is kept.
    const int shown = std::min<int>(kShownRows, int(s.recentInvoices.size()));
    for (int i = 0; i < shown; ++i) {
        const RecentInvoiceItem& inv = s.recentInvoices[size_t(i)];
        auto* row = new QWidget(card);
        row->setObjectName(QStringLiteral("recentInvoiceRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(10);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        texts->addWidget(label(QStringLiteral("#") + inv.invoiceNumber, 13, QFont::DemiBold, AppColors::text, row));
        // Only the customer's name is cut when space is short; the invoice number, amount and
        // payment mode keep their full width.
        texts->addWidget(elided(inv.customerName, 12, QFont::Normal, AppColors::textGrey, row));
        line->addLayout(texts, 1);
        line->addWidget(label(formatRupeesWhole(inv.totalAmount), 14, QFont::DemiBold, AppColors::text, row));
        // The text is shown as the reply spells it, while the colour ignores letter case, so
        // "CASH" and "cash" are both green. An unknown mode gets a grey badge.
        auto* mode = badge(inv.paymentMode, paymentModeColour(inv.paymentMode), row);
        mode->setObjectName(QStringLiteral("paymentModeBadge"));
        line->addWidget(mode);
        card->body()->addWidget(row);
    }
    card->body()->addStretch(1);
    return card;
}

QWidget* emailBanner(QWidget* parent)
{
    auto* banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("emailBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    // The selector names the banner itself, so the border and background do not spread to the
    // labels inside. The CSS_ macros must be string literals, because they are joined to the text
    // around them at compile time.
    banner->setStyleSheet(QStringLiteral("QFrame#emailBanner { background: " CSS_AMBER_50 "; border: 1px solid " CSS_AMBER_300 "; border-radius: 10px; }"));
    auto* line = new QHBoxLayout(banner);
    line->setContentsMargins(14, 12, 14, 12);
    line->setSpacing(10);
    auto* mark = new QLabel(banner);
    mark->setPixmap(shellIconPixmap(QStringLiteral("warning"), AppColors::amber600, 20));
    mark->setStyleSheet(QStringLiteral("QLabel { border: none; background: transparent; }"));
    line->addWidget(mark);
    auto* text = label(QStringLiteral("Your email is not verified. Please verify your email to unlock all features."), 13,
                       QFont::Medium, AppColors::amber800, banner);
    // Lets the sentence run over several lines in a narrow window instead of forcing the page
    // wider.
    text->setWordWrap(true);
    line->addWidget(text, 1);
    return banner;
}

} // namespace kelvora::dashboard
