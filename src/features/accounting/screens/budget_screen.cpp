/*
 * Lists budgets as cards, three to a row, and opens a pressed one to a comparison of budget and
 * actual spending per account. m_selected decides which of the two views is open, and the title,
 * the back button, the new-budget button and the sample mark follow it. Every load raises
 * m_generation and drops its reply if the number has moved on, so only the latest request fills
 * the screen. An empty budget list, or a comparison that is empty or fails, is replaced by sample
 * figures under a mark; only a failed budget list is shown as an error.
 */
#include "features/accounting/screens/budget_screen.h"

#include "widgets/rebuild_later.h"

#include "core/guarded.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/theme/app_theme.h"
#include "features/accounting/services/accounting_service_provider.h"
#include "features/accounting/widgets/books_card.h"
#include "widgets/sample_figures_mark.h"
#include "widgets/floating_button.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvora {
namespace {

// Room for the bar and its percentage together. paint() divides it, and the column is made 24
// wider for the gaps, so a change here moves both.
constexpr int kUseWidth = 150;
constexpr int kBarHeight = 8;
const QColor kOver = AppColors::error;

// The examples shown while the server has no budgets, and for a comparison that is empty or cannot be
// had.
std::vector<Budget> sampleBudgets()
{
    // The examples are read by Budget::fromJson, so their keys have to be those it looks for.
    const json budgets = json::array({
        {{"id", "b1"},
         {"name", "Q3 Operational Budget"},
         {"financialYear", "2026-2027"},
         {"startDate", "2026-07-01T00:00:00Z"},
         {"endDate", "2026-09-30T00:00:00Z"},
         {"isActive", true}},
        {{"id", "b2"},
         {"name", "Marketing & Ads"},
         {"financialYear", "2026-2027"},
         {"startDate", "2026-04-01T00:00:00Z"},
         {"endDate", "2027-03-31T00:00:00Z"},
         {"isActive", true}},
    });
    std::vector<Budget> out;
    for (const json& budget : budgets)
        out.push_back(Budget::fromJson(budget));
    return out;
}

BudgetComparison sampleComparison()
{
    // The totals are written out and not summed, so they have to be kept in step with the lines:
    // 80000 + 50000 + 10000 + 10000 = 150000 budgeted, 80000 + 45000 + 12000 + 5000 = 142000
    // spent. Office Supplies is the line over its budget, by 2000.
    BudgetComparison c;
    c.totalBudget = 150000;
    c.totalActual = 142000;
    c.lines = {{QStringLiteral("Salaries"), 80000, 80000},
               {QStringLiteral("Marketing"), 50000, 45000},
               {QStringLiteral("Office Supplies"), 10000, 12000},
               {QStringLiteral("Travel"), 10000, 5000}};
    return c;
}

QWidget* budgetCard(const Budget& budget, QWidget* parent)
{
    auto* card = new PressableCard(QStringLiteral("budgetCard"), parent);
    card->setMinimumHeight(150);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    auto* chip = new QLabel(budget.financialYear, card);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 10px;"
                                       " font-size: 12px; font-weight: 600; }")
                            .arg(AppColors::primaryDark.name(), AppColors::primaryTint.name()));
    column->addWidget(chip, 0, Qt::AlignLeft);
    auto* name = styledLabel(budget.name, AppTypography::h2(), card);
    name->setWordWrap(true);
    column->addWidget(name);
    column->addStretch();
    auto* ends = new QHBoxLayout;
    auto* calendar = new QLabel(card);
    calendar->setPixmap(shellIcon(QStringLiteral("calendar"), AppColors::textGrey, 16).pixmap(16, 16));
    ends->addWidget(calendar);
    ends->addWidget(styledLabel(QStringLiteral("Ends: ") + budget.endText(), AppTypography::caption(), card), 1);
    column->addLayout(ends);
    auto* status = new QHBoxLayout;
    const QColor colour = budget.isActive ? AppColors::success : AppColors::error;
    auto* mark = new QLabel(card);
    mark->setPixmap(shellIcon(budget.isActive ? QStringLiteral("checkCircle") : QStringLiteral("close"), colour, 16)
                        .pixmap(16, 16));
    status->addWidget(mark);
    status->addWidget(styledLabel(budget.isActive ? QStringLiteral("Active") : QStringLiteral("Closed"),
                                  AppTypography::medium().withSize(13).withColor(colour), card),
                      1);
    column->addLayout(status);
    return card;
}

// Returns the box for the layout and hands the empty value label back through the reference, so
// that fillDetails() can write the figure later.
QWidget* figureBox(const QString& label, QLabel*& value, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(styledLabel(label, AppTypography::caption(), box));
    value = styledLabel(QString(), AppTypography::h2(), box);
    column->addWidget(value);
    return box;
}

} // namespace

// Paints the whole cell itself, background and bottom line included, and takes the figures from
// its own rows by row number instead of from the model. A row without an entry there gets only
// background and line.
void UtilisationDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QRect r = option.rect;
    painter->fillRect(r, AppColors::white);
    painter->setPen(AppColors::border);
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    if (index.row() >= 0 && size_t(index.row()) < rows.size()) {
        const Utilisation& use = rows[size_t(index.row())];
        painter->setRenderHint(QPainter::Antialiasing);
        const QFont font = interFont(12, QFont::Medium);
        // The text's room is measured on a sample as wide as a three-digit percentage, so the bars
        // have the same length in each row. If it comes to 50, the bar gets 100 of the 150; with
        // 12 before the bar and 8 after it, 170 of the column's 174 are used.
        const int textWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("000.0%")) + 8;
        const int barWidth = kUseWidth - textWidth;
        const QRectF track(r.left() + 12, r.center().y() - kBarHeight / 2.0, barWidth, kBarHeight);
        QPainterPath trackPath;
        trackPath.addRoundedRect(track, 4, 4);
        painter->fillPath(trackPath, AppColors::greyBar);
        // An empty share gets no path at all. Otherwise the fill is a part of the track's width: a
        // share of 0.5 on a track of 100 paints 50.
        if (use.filled > 0) {
            QPainterPath fill;
            fill.addRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * use.filled, track.height())), 4, 4);
            painter->fillPath(fill, use.over ? kOver : AppColors::primary);
        }
        painter->setFont(font);
        painter->setPen(use.over ? kOver : AppColors::text);
        painter->drawText(QRectF(track.right() + 8, r.top(), textWidth, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          use.text);
    }
    painter->restore();
}

QSize UtilisationDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The width matches what paint() needs, while the height stays that of an ordinary cell.
    return {kUseWidth + 24, QStyledItemDelegate::sizeHint(option, index).height()};
}

BudgetScreen::BudgetScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("budgetScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    m_back = new QPushButton(shellIcon(QStringLiteral("back"), AppColors::text), QString(), this);
    m_back->setObjectName(QStringLiteral("budgetBack"));
    m_back->setFlat(true);
    m_back->setToolTip(QStringLiteral("Back to the budgets"));
    m_back->hide();
    titleRow->addWidget(m_back);
    m_title = styledLabel(QStringLiteral("Financial Budgets"), AppTypography::h1(), this);
    m_title->setObjectName(QStringLiteral("budgetTitle"));
    titleRow->addWidget(m_title);
    m_sampleMark = sampleFiguresMark(this);
    m_sampleMark->hide();
    titleRow->addWidget(m_sampleMark);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    m_body = new LoadStateStack(QStringLiteral("budgets"), this);
    m_views = new QStackedWidget(m_body);

    auto* listPage = new QWidget(m_views);
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    m_empty = styledLabel(QStringLiteral("No budgets found. Create one to get started."), AppTypography::subtitle(),
                          listPage);
    m_empty->setObjectName(QStringLiteral("budgetsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    listColumn->addWidget(m_empty, 1);
    auto* scroll = new QScrollArea(listPage);
    scroll->setObjectName(QStringLiteral("budgetCards"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_grid = new QWidget;
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(16);
    scroll->setWidget(m_grid);
    m_cardsArea = scroll;
    listColumn->addWidget(scroll, 1);
    m_views->addWidget(listPage);

    auto* details = booksCard(QStringLiteral("budgetDetails"), m_views);
    auto* detailColumn = new QVBoxLayout(details);
    detailColumn->setContentsMargins(20, 16, 20, 16);
    auto* figures = new QHBoxLayout;
    const QString labels[3] = {QStringLiteral("Total Budget"), QStringLiteral("Total Actual"), QStringLiteral("Variance")};
    for (int i = 0; i < 3; ++i)
        figures->addWidget(figureBox(labels[i], m_figures[i], details), 1);
    detailColumn->addLayout(figures);
    auto* divider = new QFrame(details);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::border.name()));
    detailColumn->addWidget(divider);
    // The order of the headings is a contract: fillDetails() writes its cells in it, and the
    // number 4 used below for the delegate and the width is Utilization.
    m_lines = new TextTableModel({"Account Name", "Budget", "Actual", "Variance", "Utilization"}, this);
    m_table = new TextTableView(details);
    m_table->setObjectName(QStringLiteral("budgetLines"));
    m_table->setModel(m_lines);
    // A delegate set for a column is not owned by the view, so the table is made its parent. m_use
    // is kept because fillDetails() has to fill its rows.
    m_use = new UtilisationDelegate(m_table);
    m_table->setItemDelegateForColumn(4, m_use);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->resizeSection(4, kUseWidth + 24);
    detailColumn->addWidget(m_table, 1);
    m_views->addWidget(details);

    m_body->setContent(m_views);
    column->addWidget(m_body, 1);

    // Over the cards, which end with room enough to scroll the last ones out from under it.
    m_new = new FloatingButton(QStringLiteral("add"), QStringLiteral("New Budget"), this);
    m_new->setObjectName(QStringLiteral("newBudget"));
    // Replaces the zero margins set above; this has to wait until the button exists and can tell
    // how much room it needs.
    m_gridLayout->setContentsMargins(0, 0, 0, m_new->clearance());

    connect(m_back, &QPushButton::clicked, this, &BudgetScreen::showList);
    connect(m_new, &QPushButton::clicked, this, &BudgetScreen::showCreateDialog);
    // The callback looks at m_selected when Retry is pressed, not when it is set, so it loads for
    // the view that is open at that moment.
    m_body->setRetry([this] {
        if (m_selected)
            loadComparison();
        else
            loadBudgets();
    });
    loadBudgets();
}

// Goes through the grid layout, so the cards come in the order fillList() added them, which is the
// order of the budgets.
QList<QWidget*> BudgetScreen::cards() const
{
    QList<QWidget*> out;
    for (int i = 0; i < m_gridLayout->count(); ++i)
        if (QWidget* w = m_gridLayout->itemAt(i)->widget())
            out.append(w);
    return out;
}

bool BudgetScreen::detailsShown() const
{
    // select() sets m_selected when it turns to the details and showList() resets it when it turns
    // back, so its presence stands for the open view.
    return m_selected.has_value();
}

QCoro::Task<void> BudgetScreen::loadBudgets()
{
    const Guarded<BudgetScreen> self(this);
    // Taken before the request goes out. If another load or showList() raises the counter during
    // the wait, the numbers differ and this reply is dropped without touching the view.
    const int generation = ++m_generation;
    m_body->showLoading();
    const Result<std::vector<Budget>> reply = co_await m_container.read(accountingServiceProvider).getBudgets();
    if (!self || generation != m_generation)
        co_return;
    if (reply.isFailure()) {
        m_body->showError(reply.failure().message);
        co_return;
    }
    m_budgets = reply.data();
    // Noted before the examples are put in, as the list is no longer empty afterwards and the mark
    // would not be shown.
    m_sampleBudgets = m_budgets.empty();
    if (m_sampleBudgets)
        m_budgets = sampleBudgets();
    fillList();
    showSampleMark();
    m_body->showContent();
}

void BudgetScreen::showSampleMark()
{
    // Each view has its own flag, so going back to real budgets from a sample comparison takes the
    // mark away. Call this after either flag or m_selected has changed.
    m_sampleMark->setVisible(m_selected ? m_sampleComparison : m_sampleBudgets);
}

void BudgetScreen::fillList()
{
    clearLater(m_gridLayout); // a card's own press may have asked for this
    for (size_t i = 0; i < m_budgets.size(); ++i) {
        auto* card = budgetCard(m_budgets[i], m_grid);
        // The cast holds because budgetCard() builds a PressableCard in every case. The handler
        // keeps its own copy of the budget, since m_budgets is replaced by the next load.
        connect(static_cast<PressableCard*>(card), &PressableCard::pressed, this,
                [this, budget = m_budgets[i]] { select(budget); });
        // Fills the grid row by row: the fifth budget, index 4, goes to row 1, column 1.
        m_gridLayout->addWidget(card, int(i / 3), int(i % 3));
    }
    for (int c = 0; c < 3; ++c)
        m_gridLayout->setColumnStretch(c, 1);
    // (n + 2) / 3 rounds the number of rows up and so is the index of the first row below the
    // cards: 1 for two budgets, 2 for four. The stretch lets that empty row take up spare height.
    m_gridLayout->setRowStretch(int((m_budgets.size() + 2) / 3), 1);
    m_empty->setVisible(m_budgets.empty());
    m_cardsArea->setVisible(!m_budgets.empty());
}

void BudgetScreen::select(const Budget& budget)
{
    // Set before loadComparison(), which reads the id from m_selected without testing that a
    // budget is there.
    m_selected = budget;
    m_title->setText(QStringLiteral("Budget: ") + budget.name);
    m_back->show();
    m_new->hide();
    m_views->setCurrentIndex(1);
    loadComparison();
}

void BudgetScreen::showList()
{
    ++m_generation; // a comparison still on its way is not wanted any more
    m_selected.reset();
    m_title->setText(QStringLiteral("Financial Budgets"));
    m_back->hide();
    m_new->show();
    m_views->setCurrentIndex(0);
    showSampleMark();
    // A comparison may still have been loading, and its reply is now dropped, so the loading view
    // has to be ended here.
    m_body->showContent();
}

QCoro::Task<void> BudgetScreen::loadComparison()
{
    const Guarded<BudgetScreen> self(this);
    const int generation = ++m_generation;
    // Until the new reply is in, m_sampleComparison still speaks for the budget opened before, so
    // the mark is hidden and not worked out from it.
    m_sampleMark->hide();
    std::optional<BudgetComparison> comparison;
    // A budget without an id cannot be asked for, so it goes to the sample figures at once,
    // without a loading view or a wait.
    if (m_selected->id) {
        m_body->showLoading();
        // A copy that lives as long as the coroutine: showList() may reset m_selected while the
        // reply is on its way.
        const QString id = *m_selected->id;
        const Result<BudgetComparison> reply =
            co_await m_container.read(accountingServiceProvider).getBudgetVsActuals(id);
        if (!self || generation != m_generation)
            co_return;
        // A failure and an empty reply both leave comparison unset, and the sample figures with
        // their mark take its place; no error text is shown for either.
        if (reply.isSuccess() && !reply.data().emptyReply)
            comparison = reply.data();
    }
    m_sampleComparison = !comparison;
    fillDetails(comparison ? *comparison : sampleComparison());
    showSampleMark();
    m_body->showContent();
}

void BudgetScreen::fillDetails(const BudgetComparison& comparison)
{
    // What is left of the budget, so a positive figure is good news: 150000 - 142000 gives 8000 in
    // green. Exactly zero is green too.
    const double variance = comparison.totalBudget - comparison.totalActual;
    m_figures[0]->setText(formatRupeesWhole(comparison.totalBudget));
    m_figures[1]->setText(formatRupeesWhole(comparison.totalActual));
    m_figures[2]->setText(formatRupeesWhole(variance));
    setTextColour(m_figures[2], variance >= 0 ? AppColors::success : AppColors::error);
    std::vector<TableRow> rows;
    // The delegate's rows and the table's rows are filled in the same loop, so entry n of both
    // belongs to the same account. Skipping a line in one of them would put bars beside the wrong
    // names.
    m_use->rows.clear();
    for (const BudgetLine& line : comparison.lines) {
        const Utilisation use = utilisationOf(line.budget, line.actual);
        m_use->rows.push_back(use);
        // A line that spends exactly its budget is not over it: 80000 of 80000 stays green, while
        // 12000 of 10000 turns red with a variance of -2000.
        const QColor varianceColour = line.actual > line.budget ? AppColors::error : AppColors::success;
        rows.push_back({TableCell::plain(line.accountName), TableCell::plain(formatRupeesWhole(line.budget)),
                        TableCell::plain(formatRupeesWhole(line.actual)),
                        TableCell::coloured(formatRupeesWhole(line.budget - line.actual), varianceColour),
                        TableCell::coloured(use.text, use.over ? kOver : AppColors::text)});
    }
    m_lines->setRows(std::move(rows));
}

void BudgetScreen::showCreateDialog()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("createBudgetDialog"));
    dialog->setWindowTitle(QStringLiteral("Create New Budget"));
    // The dialog is opened without waiting for it, so it has to delete itself when it closes;
    // otherwise each press of the button would leave one more behind as a child of the screen.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* form = new QFormLayout;
    auto* name = new QLineEdit(dialog);
    name->setObjectName(QStringLiteral("budgetName"));
    name->setMinimumWidth(400);
    auto* year = new QLineEdit(QStringLiteral("2026-2027"), dialog);
    year->setObjectName(QStringLiteral("budgetYear"));
    form->addRow(QStringLiteral("Budget Name"), name);
    form->addRow(QStringLiteral("Financial Year"), year);
    column->addLayout(form);
    auto* note = styledLabel(QStringLiteral("Creating budgets from this screen is not available yet."),
                             AppTypography::caption(), dialog);
    column->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    auto* create = new QPushButton(QStringLiteral("Create"), dialog);
    create->setObjectName(QStringLiteral("budgetCreate"));
    create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; padding: 6px 16px; border-radius: 4px; }")
                              .arg(AppColors::primary.name())
                          + AppTheme::disabledButtonRules());
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    const Guarded<BudgetScreen> self(this);
    // With the dialog as the connection's context the handler goes when the dialog does. The
    // screen is held by a guard and tested after accept(), before it is used for the notice and
    // the reload.
    connect(create, &QPushButton::clicked, dialog, [dialog, self] {
        dialog->accept();
        if (!self)
            return;
        AppNotification::snackBar(self, QStringLiteral("Creating budgets is not available yet"));
        self->loadBudgets();
    });
    // open() returns at once, so the handlers above may hold only copies, not references to this
    // method's locals.
    dialog->open();
}

} // namespace kelvora
