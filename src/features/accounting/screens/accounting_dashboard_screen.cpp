/*
 * Builds the page once from constants and afterwards changes only where its pieces stand. The
 * constructor makes the widgets, keeps pointers to those whose place depends on the width, and
 * ends with arrange(), which measures their size hints and puts them into their grids and rows.
 * arrange() runs again on each resize, so it must give the same result however often it runs.
 * Control leaves the page at one point: a quick action hands its destination number to the
 * callback given at construction.
 */
#include "features/accounting/screens/accounting_dashboard_screen.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/accounting/widgets/books_card.h"
#include "widgets/sample_figures_mark.h"
#include "features/accounting/widgets/overview_charts.h"
#include "widgets/icons/shell_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {
namespace {

const QColor kBlue = AppColors::blue600;
const QColor kOrange = AppColors::orange500;
const QColor kCyan = AppColors::cyan500;
const QColor kPurple = AppColors::violet500;

// Takes the colour by value, so the caller's constant keeps its full opacity. The alpha reaches a
// style sheet only through name(QColor::HexArgb); plain name() would write the colour as opaque.
QColor tint(QColor colour)
{
    colour.setAlphaF(0.12);
    return colour;
}

// The label is a square whose corner radius is half its side, which makes it a circle: at size 36
// the radius is 18 and the icon is asked for at 18 by 18.
QLabel* iconCircle(const QString& icon, const QColor& colour, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(shellIcon(icon, colour, size / 2).pixmap(size / 2, size / 2));
    label->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                             .arg(tint(colour).name(QColor::HexArgb))
                             .arg(size / 2));
    return label;
}

// The card's minimum width is what arrange() measures when it chooses between four columns and
// two, so a larger amount text or icon here can send the whole row to two by two.
QWidget* metricCard(const QString& title, double amount, const QString& icon, const QColor& colour, QWidget* parent)
{
    auto* card = booksCard(QStringLiteral("metricCard"), parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    auto* top = new QHBoxLayout;
    auto* name = styledLabel(title, AppTypography::medium().withSize(14).withColor(AppColors::textGrey), card);
    // Lets a long title break over lines instead of forcing this card, and with it the whole row,
    // wider.
    name->setWordWrap(true);
    top->addWidget(name, 1);
    top->addWidget(iconCircle(icon, colour, 36, card));
    column->addLayout(top);
    auto* value = styledLabel(formatRupeesWhole(amount), AppTypography::h2().withSize(28), card);
    value->setObjectName(QStringLiteral("metricAmount"));
    column->addWidget(value);
    return card;
}

// The margins are zero so that the size hint is just swatch, gap and text; arrange() uses the hint
// of the row holding both keys to see whether they fit beside the heading.
QWidget* legend(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* square = new QLabel(box);
    square->setFixedSize(12, 12);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(colour.name()));
    row->addWidget(square);
    row->addWidget(styledLabel(text, AppTypography::caption(), box));
    return box;
}

} // namespace

// Makes the parts from top to bottom. The sample mark, the figure cards, the cashflow heading and
// its legend are created here but enter their grids in arrange(). That method checks no pointer,
// so whatever it uses has to be set before the call at the end.
AccountingDashboardScreen::AccountingDashboardScreen(std::function<void(int)> onNavigate, QWidget* parent)
    : QWidget(parent), m_onNavigate(std::move(onNavigate))
{
    setObjectName(QStringLiteral("accountingDashboard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    // Made without a parent because setWidget() below takes ownership of it.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("accountingDashboardPage"));
    // The id selector keeps the background on the page itself; a bare rule would pass down to the
    // labels and cards inside it.
    page->setStyleSheet(QStringLiteral("#accountingDashboardPage { background: %1; }").arg(AppColors::pageBackground.name()));
    scroll->setWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(pageMargin, 20, pageMargin, 20);
    column->setSpacing(20);

    m_titleRow = new QGridLayout;
    auto* icon = new QLabel(page);
    icon->setPixmap(shellIcon(QStringLiteral("dashboard"), AppColors::primary, 28).pixmap(28, 28));
    m_titleRow->addWidget(icon, 0, 0);
    m_title = styledLabel(QStringLiteral("Accounting Overview"), AppTypography::h1(), page);
    m_titleRow->addWidget(m_title, 0, 1);
    m_sampleMark = sampleFiguresMark(page);
    // The spare width goes to the empty fourth column, so icon, title and mark stay together at
    // the left. Column 2 is kept for the mark.
    m_titleRow->setColumnStretch(3, 1);
    column->addLayout(m_titleRow);

    m_metrics = new QGridLayout;
    m_metrics->setSpacing(cardGap);
    // The order here is the order on screen: arrange() works out row and column from the position
    // in this vector.
    m_metricCards = {
        metricCard(QStringLiteral("Total Receivables"), 45230, QStringLiteral("arrowDown"), AppColors::success, page),
        metricCard(QStringLiteral("Total Payables"), 12400, QStringLiteral("arrowUp"), AppColors::error, page),
        metricCard(QStringLiteral("Cash in Hand"), 8500, QStringLiteral("payments"), AppColors::primary, page),
        metricCard(QStringLiteral("Net Profit (MTD)"), 32830, QStringLiteral("trendingUp"), kBlue, page),
    };
    column->addLayout(m_metrics);

    // arrange() switches the direction of this row. The stretches given below, 5 for the charts
    // and 2 for the activity, are also the 5/7 with which arrange() computes the charts' width, so
    // the two places must change together.
    auto* main = new QBoxLayout(QBoxLayout::LeftToRight);
    m_mainRow = main;
    main->setSpacing(cardGap);
    auto* wide = new QVBoxLayout;
    wide->setSpacing(cardGap);

    auto* cashflow = booksCard(QStringLiteral("cashflowCard"), page);
    auto* cashColumn = new QVBoxLayout(cashflow);
    cashColumn->setContentsMargins(16, 14, 16, 14);
    m_cashHead = new QGridLayout;
    m_cashHead->setHorizontalSpacing(12);
    m_cashHead->setVerticalSpacing(6);
    m_cashTitle = styledLabel(QStringLiteral("Cashflow (Last 6 Months)"), AppTypography::subtitle().withColor(AppColors::text), cashflow);
    m_legend = new QWidget(cashflow);
    m_legend->setObjectName(QStringLiteral("cashflowLegend"));
    auto* legends = new QHBoxLayout(m_legend);
    legends->setContentsMargins(0, 0, 0, 0);
    legends->addWidget(legend(QStringLiteral("Revenue"), AppColors::success, m_legend));
    legends->addWidget(legend(QStringLiteral("Expenses"), AppColors::error, m_legend));
    cashColumn->addLayout(m_cashHead);
    // Three lists of six, one entry for each month; a month added to one list has to be added to
    // the others.
    cashColumn->addWidget(new CashflowChartPainter({120000, 150000, 110000, 180000, 160000, 200000},
                                                   {80000, 90000, 85000, 110000, 95000, 120000},
                                                   {"Jan", "Feb", "Mar", "Apr", "May", "Jun"}, cashflow));
    wide->addWidget(cashflow);

    m_lower = new QBoxLayout(QBoxLayout::LeftToRight);
    m_lower->setSpacing(cardGap);
    auto* expenses = booksCard(QStringLiteral("topExpensesCard"), page);
    auto* expColumn = new QVBoxLayout(expenses);
    expColumn->setContentsMargins(16, 14, 16, 14);
    expColumn->addWidget(styledLabel(QStringLiteral("Top Expenses"), AppTypography::subtitle().withColor(AppColors::text), expenses));
    auto* expRow = new QHBoxLayout;
    struct Share {
        const char* name;
        double amount;
        QColor colour;
    };
    const Share shares[] = {{"Inventory", 60000, AppColors::primary}, {"Salaries", 30000, kCyan},
                            {"Rent", 15000, kOrange}, {"Utilities", 5000, kPurple}};
    std::vector<double> amounts;
    std::vector<QColor> colours;
    auto* legendGrid = new QGridLayout;
    legendGrid->setColumnStretch(1, 1);
    int line = 0;
    // One pass fills the ring's vectors and the legend, so an amount, its colour and its legend
    // line share the same index.
    for (const Share& s : shares) {
        amounts.push_back(s.amount);
        colours.push_back(s.colour);
        auto* dot = new QLabel(expenses);
        dot->setFixedSize(10, 10);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(s.colour.name()));
        legendGrid->addWidget(dot, line, 0);
        auto* name = styledLabel(QString::fromUtf8(s.name), AppTypography::body(), expenses);
        name->setMinimumWidth(60);
        legendGrid->addWidget(name, line, 1);
        legendGrid->addWidget(styledLabel(formatRupeesWhole(s.amount), AppTypography::medium().withSize(13), expenses), line, 2,
                              Qt::AlignRight);
        ++line;
    }
    // The vectors are moved away here, so they have to be complete by now and must not be read
    // below.
    expRow->addWidget(new ExpensesPieChartPainter(std::move(amounts), std::move(colours), expenses));
    expRow->addSpacing(12);
    expRow->addLayout(legendGrid, 1);
    expColumn->addLayout(expRow);
    m_expenses = expenses;
    m_quickActions = buildQuickActions(page);
    // Equal stretches give both cards the same width, which is why arrange() counts the wider of
    // their two minimums twice.
    m_lower->addWidget(m_expenses, 1);
    m_lower->addWidget(m_quickActions, 1);
    wide->addLayout(m_lower);
    main->addLayout(wide, 5);

    auto* activity = booksCard(QStringLiteral("recentActivityCard"), page);
    auto* actColumn = new QVBoxLayout(activity);
    actColumn->setContentsMargins(16, 14, 16, 14);
    actColumn->setSpacing(0);
    actColumn->addWidget(styledLabel(QStringLiteral("Recent Activity"), AppTypography::subtitle().withColor(AppColors::text), activity));
    actColumn->addSpacing(12);
    struct Activity {
        const char* title;
        const char* detail;
        const char* time;
        const char* icon;
        QColor colour;
    };
    const Activity activities[] = {
        {"Payment Received", "Invoice #INV-001 - ₹12,000", "10m ago", "payments", AppColors::success},
        {"Expense Recorded", "Office Supplies - ₹1,200", "1h ago", "receipt", AppColors::error},
        {"Journal Entry", "Monthly Depreciation", "2h ago", "book", kOrange},
        {"Reconciliation", "HDFC Bank - Completed", "1d ago", "bank", kBlue},
    };
    // Runs by index because the last entry differs: a connector hangs under the icons of entries
    // 0, 1 and 2, and the fourth ends the rail.
    for (size_t i = 0; i < std::size(activities); ++i) {
        const Activity& a = activities[i];
        auto* row = new QHBoxLayout;
        auto* rail = new QVBoxLayout;
        rail->setSpacing(0);
        rail->addWidget(iconCircle(QString::fromLatin1(a.icon), a.colour, 36, activity), 0, Qt::AlignHCenter);
        if (i + 1 < std::size(activities)) {
            auto* connector = new QFrame(activity);
            connector->setFixedSize(2, 40);
            connector->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::border.name()));
            rail->addWidget(connector, 0, Qt::AlignHCenter);
        }
        row->addLayout(rail);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(styledLabel(QString::fromUtf8(a.title), AppTypography::medium().withSize(14), activity));
        // The detail can hold a rupee sign, which takes several bytes in UTF-8; fromLatin1, enough
        // for the icon names, would show it as several wrong characters.
        texts->addWidget(styledLabel(QString::fromUtf8(a.detail), AppTypography::caption(), activity));
        row->addLayout(texts, 1);
        row->setAlignment(texts, Qt::AlignTop);
        row->addWidget(styledLabel(QString::fromUtf8(a.time), AppTypography::caption(), activity), 0, Qt::AlignTop);
        actColumn->addLayout(row);
    }
    // Takes the height left over when the charts beside are taller, so the entries stay packed at
    // the top.
    actColumn->addStretch();
    main->addWidget(activity, 2);
    column->addLayout(main);
    column->addStretch();
    arrange();
}

// Builds the card with its four tiles, two by two. The tiles report through m_onNavigate and know
// nothing of the screens they open.
QWidget* AccountingDashboardScreen::buildQuickActions(QWidget* parent)
{
    auto* card = booksCard(QStringLiteral("quickActionsCard"), parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->addWidget(styledLabel(QStringLiteral("Quick Actions"), AppTypography::subtitle().withColor(AppColors::text), card));
    struct Action {
        const char* caption;
        const char* icon;
        QColor colour;
        int destination;
    };
    // The last number is an index into AccountingShellScreen::destinations(): 2 is the journal
    // entry, 7 the expense entry, 5 the receipt voucher and 13 the bank reconciliation. Nothing
    // ties these literals to the shell's constants, so moving a destination in that table means
    // changing them here too.
    const Action actions[] = {{"New Journal", "book", kOrange, 2},
                              {"Add Expense", "receipt", AppColors::error, 7},
                              {"Receive Pay", "payments", AppColors::success, 5},
                              {"Bank Rec", "bank", kBlue, 13}};
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    int i = 0;
    for (const Action& a : actions) {
        auto* tile = new QToolButton(card);
        tile->setIcon(shellIcon(QString::fromLatin1(a.icon), a.colour, 28));
        tile->setText(QString::fromLatin1(a.caption));
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // All four tiles share this name: quickAction() collects them by it and tells them apart
        // by caption.
        tile->setObjectName(QStringLiteral("quickAction"));
        tile->setIconSize(QSize(28, 28));
        tile->setMinimumSize(110, 72);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 8px;"
                                           " font-weight: 700; font-size: 12px; padding: 6px; }"
                                           " QToolButton:hover { background: %3; }")
                                .arg(AppColors::white.name(), AppColors::border.name(), tint(a.colour).name(QColor::HexArgb)));
        // Copied out because the array is local to this method and gone by the time a tile is
        // clicked.
        const int destination = a.destination;
        connect(tile, &QToolButton::clicked, this, [this, destination] {
            // An empty std::function throws when called, so a page made without a callback ignores
            // the click.
            if (m_onNavigate)
                m_onNavigate(destination);
        });
        // Fills row by row: tile 2 goes to row 1, column 0, and tile 3 to row 1, column 1.
        grid->addWidget(tile, i / 2, i % 2);
        ++i;
    }
    column->addLayout(grid);
    column->addStretch();
    return card;
}

// Asks the layout itself, so the answer is what arrange() last set and needs no flag of its own.
bool AccountingDashboardScreen::activityBeside() const
{
    return m_mainRow->direction() == QBoxLayout::LeftToRight;
}

int AccountingDashboardScreen::metricColumns() const
{
    return m_metricColumns;
}

bool AccountingDashboardScreen::legendBesideHeading() const
{
    return m_legendBeside;
}

// width() already gives the new size here, so arrange() can work from it directly.
void AccountingDashboardScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Decides afresh from the current width and the parts' size hints. Room for the scroll bar is
// taken off whether or not it shows, so its coming and going cannot flip a decision. At a width of
// 1000 with a bar of 12, inner is 1000 - 48 - 12 = 940.
void AccountingDashboardScreen::arrange()
{
    // The page's width inside its margins, with room kept for the scroll bar beside it.
    const int inner = width() - 2 * pageMargin - m_scroll->verticalScrollBar()->sizeHint().width();

    // Four figure cards across when four of the widest fit, else two rows of two; all of one width.
    int card = 0;
    for (QWidget* c : m_metricCards)
        card = std::max(card, c->minimumSizeHint().width());
    // With inner at 940, cards of 200 need 800 + 48 = 848 and stand in one row; cards of 230 need
    // 968 and go two by two.
    const int columns = 4 * card + 3 * cardGap <= inner ? 4 : 2;
    // Cards are moved only when the count changes. m_metricColumns starts at 0, which is neither 4
    // nor 2, so the first call places them.
    if (columns != m_metricColumns) {
        m_metricColumns = columns;
        for (QWidget* c : m_metricCards)
            m_metrics->removeWidget(c);
        // Goes over all four columns so that going from four to two clears the stretch of columns
        // 2 and 3, which would otherwise keep half the width while empty.
        for (int i = 0; i < 4; ++i)
            m_metrics->setColumnStretch(i, i < columns ? 1 : 0);
        for (int i = 0; i < int(m_metricCards.size()); ++i)
            m_metrics->addWidget(m_metricCards[size_t(i)], i / columns, i % columns);
    }

    // Tests the full width, not inner, so exactly 1000 still counts as side by side.
    const bool beside = width() >= sideBySideWidth;
    m_mainRow->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const int wide = beside ? (inner - cardGap) * 5 / 7 : inner;

    // Top expenses and the quick actions side by side when both fit at one width, else one under the
    // other.
    const int pair = std::max(m_expenses->minimumSizeHint().width(), m_quickActions->minimumSizeHint().width());
    // Stacking the activity gives the charts the full inner width, so this pair can return to one
    // row on a narrower screen. With a bar of 12, wide is 924 * 5 / 7 = 660 at width 1000 but 939
    // at width 999; a pair of 400 needs 816, so it stacks at 1000 and stands side by side at 999.
    m_lower->setDirection(2 * pair + cardGap <= wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);

    // The "Sample figures" mark after the title, or under it on a narrow page.
    const int titleWidth = 28 + m_title->sizeHint().width() + m_sampleMark->sizeHint().width() + 2 * m_titleRow->horizontalSpacing();
    const bool markBeside = titleWidth <= inner;
    // The indexOf() test covers the first call: m_markBeside starts false, so on a narrow page the
    // flag alone would report no change and the mark would never enter the grid.
    if (markBeside != m_markBeside || m_titleRow->indexOf(m_sampleMark) < 0) {
        m_markBeside = markBeside;
        m_titleRow->removeWidget(m_sampleMark);
        if (markBeside)
            m_titleRow->addWidget(m_sampleMark, 0, 2);
        else
            m_titleRow->addWidget(m_sampleMark, 1, 1, 1, 2, Qt::AlignLeft);
    }

    // The legend at the end of the cashflow heading, or under it when the card is too narrow for both.
    const int headRoom = wide - 2 * cardPadding;
    const bool legendBeside =
        m_cashTitle->sizeHint().width() + m_cashHead->horizontalSpacing() + m_legend->sizeHint().width() <= headRoom;
    // Again the indexOf() test makes the first call place the legend even when the flag already
    // agrees.
    if (legendBeside != m_legendBeside || m_cashHead->indexOf(m_legend) < 0) {
        m_legendBeside = legendBeside;
        // Both are taken out before being added again, so neither ends up in the grid twice. On
        // the first call they are not in it yet and removing them does nothing.
        m_cashHead->removeWidget(m_cashTitle);
        m_cashHead->removeWidget(m_legend);
        m_cashHead->addWidget(m_cashTitle, 0, 0);
        if (legendBeside)
            m_cashHead->addWidget(m_legend, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
        else
            m_cashHead->addWidget(m_legend, 1, 0, Qt::AlignLeft);
        // The heading's column takes the spare width, which pushes a legend in column 1 to the
        // card's right edge.
        m_cashHead->setColumnStretch(0, 1);
    }
}

// Searches all descendants, since the tiles lie inside the card and the scroll area. The caption
// must match exactly, capitals included; otherwise the result is null.
QAbstractButton* AccountingDashboardScreen::quickAction(const QString& caption) const
{
    for (QToolButton* b : findChildren<QToolButton*>(QStringLiteral("quickAction")))
        if (b->text() == caption)
            return b;
    return nullptr;
}

} // namespace kelvora
