/*
 * Shows a master's entries as painted cards or as a table, under a title bar, figures and a
 * toolbar, with a page of its own when there are none. The grid and its delegate know an entry
 * only by its number: the painter and actions functions turn that number into a card and its
 * buttons whenever they are needed. A click on a button in either view ends in the same
 * entryAction signal with that number. The switch and deactivate requests run as coroutines, which
 * check after waiting whether the frame is still there before they touch it.
 */
#include "features/hms/widgets/master_list_frame.h"

#include "core/settled_result.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_notification.h"
#include "core/theme/app_theme.h"
#include "features/hms/logic/master_rules.h"
#include "features/hms/widgets/hms_async.h"
#include "features/hms/widgets/figure_row.h"
#include "features/hms/widgets/hms_empty_view.h"
#include "features/hms/widgets/hms_kpi_card.h"
#include "features/hms/widgets/hms_screen_parts.h"
#include "widgets/card_painting.h"
#include "widgets/drawn_once.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/load_state_stack.h"
#include "widgets/text_table.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

// Lies between the cards and also under each row; sizeHint and cardRect both count it, so they
// must keep using the same value.
constexpr int kGap = 14;
constexpr int kActionSize = 30;
constexpr int kSearchWidth = 240; // the least a search field keeps before the toolbar takes two lines

} // namespace

// One model row holds one row of cards.
class MasterCardGrid::Rows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int entries = 0;
    // Must be at least 1, since rowCount divides by it, and equal to the grid's m_columns, which
    // relayout sets to 1, 2 or 3.
    int columns = 1;
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Rounds up: 7 entries in 3 columns give (7 + 2) / 3 = 3 rows, and 0 entries give none.
        return parent.isValid() ? 0 : (entries + columns - 1) / columns;
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    void reset(int n, int c)
    {
        beginResetModel();
        entries = n;
        columns = c;
        endResetModel();
    }
};

class MasterCardGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(MasterCardGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Asked by the view while it lays its items out: the card's size follows from the width alone. (A
        // card's place, cardRect, asks the view where the item is, which it does not know yet then.)
        return QSize(m_grid->viewport()->width(), m_grid->cardSize().height() + kGap);
    }
    void paint(QPainter* p, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // With 3 columns, row 2 starts at entry 6; with 7 entries the loop stops after that one
        // card.
        const int first = index.row() * m_grid->m_columns;
        for (int c = 0; c < m_grid->m_columns; ++c) {
            const int entry = first + c;
            if (entry >= m_grid->m_rows->entries)
                break;
            const QRect card = m_grid->cardRect(entry);
            p->save();
            if (m_grid->m_painter)
                m_grid->m_painter(p, card, entry);
            const std::vector<Action> actions = m_grid->m_actions ? m_grid->m_actions(entry) : std::vector<Action>{};
            const std::vector<QRect> rects = actionRects(card, int(actions.size()));
            for (size_t i = 0; i < actions.size(); ++i) {
                // A disabled button keeps its place and is drawn faint, with an alpha of 90 out of
                // 255.
                QColor colour = actions[i].colour;
                if (!actions[i].enabled)
                    colour.setAlpha(90);
                p->drawPixmap(rects[i].adjusted(5, 5, -5, -5), shellIconPixmap(actions[i].icon, colour, 20));
            }
            p->restore();
        }
    }

private:
    MasterCardGrid* m_grid;
};

MasterCardGrid::MasterCardGrid(double oneColumnRatio, double manyColumnsRatio, QWidget* parent)
    : QListView(parent), m_oneRatio(oneColumnRatio), m_manyRatio(manyColumnsRatio)
{
    m_rows = new Rows(this);
    setModel(m_rows);
    setItemDelegate(new Delegate(this));
    // All rows are equally wide and high, so the view may measure one and use it for the rest.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
}

void MasterCardGrid::setRatios(double oneColumnRatio, double manyColumnsRatio)
{
    m_oneRatio = oneColumnRatio;
    m_manyRatio = manyColumnsRatio;
    m_rows->reset(m_rows->entries, m_columns);
}

// Does not repaint by itself; the new functions show with the next painting, such as the one after
// setCount. Either may be empty: then the cards stay blank or have no buttons.
void MasterCardGrid::setPainter(Painter painter, Actions actions)
{
    m_painter = std::move(painter);
    m_actions = std::move(actions);
}

void MasterCardGrid::setCount(int rows)
{
    // Resets for an unchanged number too, so that entries whose content has changed are painted
    // afresh.
    m_rows->reset(rows, m_columns);
}

// At a viewport width of 800, with 2 columns and a ratio of 1.75, a card is (800 - 14) / 2 = 393
// wide and 393 / 1.75, rounded to 225, high. The floor of 1 covers a viewport that has no width
// yet.
QSize MasterCardGrid::cardSize() const
{
    const int width = viewport()->width();
    const int cardWidth = std::max(1, (width - (m_columns - 1) * kGap) / m_columns);
    const double ratio = m_columns == 1 ? m_oneRatio : m_manyRatio;
    return QSize(cardWidth, std::max(1, int(std::lround(cardWidth / ratio))));
}

// Gives a card's place in viewport coordinates, which the painting and the hit test share. Entry 5
// in 3 columns is row 1, column 2. visualRect already takes the scrolling into account; a row the
// model does not have gets its unscrolled place by calculation.
QRect MasterCardGrid::cardRect(int entry) const
{
    const QSize size = cardSize();
    const int cardWidth = size.width();
    const int cardHeight = size.height();
    const int row = entry / m_columns;
    const int column = entry % m_columns;
    const QModelIndex index = m_rows->index(row);
    const int top = index.isValid() ? visualRect(index).top() : row * (cardHeight + kGap);
    return QRect(column * (cardWidth + kGap), top, cardWidth, cardHeight);
}

QRect MasterCardGrid::paintCard(QPainter* p, const QRect& card, bool active)
{
    p->setRenderHint(QPainter::Antialiasing);
    const QPixmap frame = drawnOnce(p, QStringLiteral("masterCard/%1").arg(int(active)), card.size(), [&card, active](QPainter& fp) {
        fp.setRenderHint(QPainter::Antialiasing);
        QColor border = AppColors::border;
        if (!active)
            border.setAlpha(110);
        fp.setPen(QPen(border, 1));
        fp.setBrush(Qt::white);
        fp.drawRoundedRect(QRectF(0, 0, card.width(), card.height()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    });
    p->drawPixmap(card.topLeft(), frame);
    return card.adjusted(14, 12, -14, -12);
}

// Draws the pill so that it ends at `right` and returns its left edge, where text beside it has to
// stop. A word 32 wide makes a pill of 44: with `right` at 340 it starts at 296. The picture is 18
// high, hence the 9 above the line's middle.
int MasterCardGrid::paintStatus(QPainter* p, int right, const QRect& line, bool active)
{
    const QString status = active ? QStringLiteral("Active") : QStringLiteral("Inactive");
    const QFont font = interFont(10, QFont::Bold);
    const int width = QFontMetrics(font).horizontalAdvance(status) + 12;
    const int left = right - width;
    const QPixmap pill = drawnOnce(p, QStringLiteral("masterStatus/%1").arg(int(active)), QSize(width + 1, 18), [&status](QPainter& pp) {
        pp.setRenderHint(QPainter::Antialiasing);
        paintCardBadge(&pp, 0, QRect(0, 0, 1, 20), status, status == QLatin1String("Active") ? AppColors::success : AppColors::textGrey);
    });
    p->drawPixmap(left, line.center().y() - 9, pill);
    return left;
}

// Places the buttons from the lower right corner leftwards, yet returns them in the order of the
// actions by inserting each in front. On a card of 357 by 204 at 0, 0 the second of two buttons
// spans x 317 to 346 and the first 285 to 314, both from y 165. Painting and hit test both use
// this, which keeps picture and click together.
std::vector<QRect> MasterCardGrid::actionRects(const QRect& card, int count)
{
    std::vector<QRect> rects;
    int right = card.right() - 10;
    const int top = card.bottom() - 8 - kActionSize;
    for (int i = count - 1; i >= 0; --i) {
        rects.insert(rects.begin(), QRect(right - kActionSize + 1, top, kActionSize, kActionSize));
        right -= kActionSize + 2;
    }
    return rects;
}

// Asks for the actions again, so the state at the moment of the click decides; a disabled button
// or a number out of range does nothing.
void MasterCardGrid::chooseAction(int row, int action)
{
    const std::vector<Action> actions = m_actions ? m_actions(row) : std::vector<Action>{};
    if (action >= 0 && action < int(actions.size()) && actions[size_t(action)].enabled)
        Q_EMIT actionChosen(row, action);
}

void MasterCardGrid::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    relayout();
}

void MasterCardGrid::relayout()
{
    const int width = viewport()->width();
    // A width of 699 gives one column, 700 two, 1099 still two and 1100 three.
    const int columns = width < 700 ? 1 : width < 1100 ? 2 : 3;
    if (columns != m_columns) {
        // Set before the reset, as the layout that follows it reads m_columns through sizeHint.
        m_columns = columns;
        m_rows->reset(m_rows->entries, columns);
    } else {
        // The model is unchanged, but the card height follows the width, so the rows have to be
        // placed again.
        doItemsLayout();
    }
}

void MasterCardGrid::keyPressEvent(QKeyEvent* event)
{
    QListView::keyPressEvent(event);
}

bool MasterCardGrid::viewportEvent(QEvent* event)
{
    // Gives the entry and the button under a point: {-1, -1} off the cards, as in a gap or the
    // empty end of the last row, and {entry, -1} on a card but beside its buttons. indexAt finds
    // only the row of cards; the column is found by testing each card.
    const auto hit = [this](const QPoint& pos) -> std::pair<int, int> {
        const QModelIndex index = indexAt(pos);
        if (!index.isValid())
            return {-1, -1};
        for (int c = 0; c < m_columns; ++c) {
            const int entry = index.row() * m_columns + c;
            if (entry >= m_rows->entries)
                break;
            const QRect card = cardRect(entry);
            if (!card.contains(pos))
                continue;
            const int count = m_actions ? int(m_actions(entry).size()) : 0;
            const std::vector<QRect> rects = actionRects(card, count);
            for (int a = 0; a < count; ++a)
                if (rects[size_t(a)].contains(pos))
                    return {entry, a};
            return {entry, -1};
        }
        return {-1, -1};
    };
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const auto [entry, action] = hit(mouse->position().toPoint());
            // A release on a button ends here even when the button is disabled; elsewhere it goes
            // on to QListView.
            if (entry >= 0 && action >= 0) {
                chooseAction(entry, action);
                return true;
            }
        }
    } else if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto [entry, action] = hit(help->pos());
        if (entry >= 0 && action >= 0) {
            QToolTip::showText(help->globalPos(), m_actions(entry)[size_t(action)].toolTip, viewport());
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

MasterListFrame::MasterListFrame(const QString& title, const QString& refreshTip, const QString& name, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name);
    setBackgroundColour(this, AppColors::pageBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QHBoxLayout* bar = nullptr;
    column->addWidget(hmsTitleBar(title, this, &bar));
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(name + QStringLiteral("Refresh"));
    m_refresh->setIcon(shellIcon(QStringLiteral("refresh"), AppColors::textSecondary, 20));
    m_refresh->setToolTip(refreshTip);
    m_refresh->setAutoRaise(true);
    bar->addWidget(m_refresh);

    m_body = new LoadStateStack(name, this);
    column->addWidget(m_body, 1);
    auto* content = new QWidget(m_body);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(20, 16, 20, 16);
    inner->setSpacing(12);
    m_figures = new FigureRow(750, 12, content);
    m_figures->setObjectName(name + QStringLiteral("Figures"));
    inner->addWidget(m_figures);
    m_toolbar = new QVBoxLayout;
    m_toolbar->setSpacing(8);
    inner->addLayout(m_toolbar);

    m_cardButton = new QPushButton(content);
    m_tableButton = new QPushButton(content);

    m_list = new QStackedWidget(content);
    m_grid = new MasterCardGrid(2.5, 1.75, m_list);
    m_grid->setObjectName(name + QStringLiteral("Grid"));
    m_list->addWidget(m_grid);
    m_table = new TextTableView(m_list);
    m_table->setObjectName(name + QStringLiteral("Table"));
    m_list->addWidget(m_table);
    m_emptyPage = new QWidget(m_list);
    auto* emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->addStretch(1);
    m_empty = new EmptyView(QStringLiteral("block"), QString(), QString(), name + QStringLiteral("Empty"), m_emptyPage);
    emptyColumn->addWidget(m_empty);
    m_reset = new QPushButton(QStringLiteral("Reset Filters"), m_emptyPage);
    m_reset->setObjectName(name + QStringLiteral("Reset"));
    emptyColumn->addWidget(m_reset, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_list->addWidget(m_emptyPage);
    inner->addWidget(m_list, 1);
    m_body->setContent(content);

    connect(m_grid, &MasterCardGrid::actionChosen, this, &MasterListFrame::entryAction);
    connect(m_cardButton, &QPushButton::clicked, this, [this] { setCardView(true); });
    connect(m_tableButton, &QPushButton::clicked, this, [this] { setCardView(false); });
    // Comes last, since it styles the two view buttons and may turn the page of the list, all of
    // which must exist by then.
    setCardView(true);
}

QLineEdit* MasterListFrame::makeSearch(const QString& hint, const QString& name)
{
    auto* search = new QLineEdit(this);
    search->setObjectName(name);
    search->setPlaceholderText(hint);
    search->setClearButtonEnabled(true);
    return search;
}

QComboBox* MasterListFrame::makeStatusFilter(const QString& name)
{
    auto* status = new QComboBox(this);
    status->setObjectName(name);
    for (const char* s : {"All", "Active", "Inactive"})
        status->addItem(QStringLiteral("Status: ") + QLatin1String(s), QString::fromLatin1(s));
    return status;
}

QPushButton* MasterListFrame::makeAddButton(const QString& text, const QString& name)
{
    auto* add = new QPushButton(shellIcon(QStringLiteral("add"), AppColors::white, 16), text, this);
    add->setObjectName(name);
    add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; padding: 6px 12px; font-weight: 600; }")
                           .arg(AppColors::primary.name())
                       + AppTheme::disabledButtonRules());
    return add;
}

void MasterListFrame::addToolbarRow(QLineEdit* search, const std::vector<QWidget*>& filters, QPushButton* add)
{
    m_rowSearch = search;
    m_rowFilters = filters;
    m_rowAdd = add;
    m_rowTop = new QHBoxLayout;
    m_rowBottom = new QHBoxLayout;
    m_rowTop->addWidget(search, 1);
    for (QWidget* f : filters)
        m_rowTop->addWidget(f);
    m_toolbar->addLayout(m_rowTop);
    m_toolbar->addLayout(m_rowBottom);
    // Marks the row as split beforehand, as arrangeToolbar returns at once when nothing changes
    // and would otherwise leave the buttons without a place.
    m_rowSplit = true;
    arrangeToolbar(false);
}

void MasterListFrame::arrangeToolbar(bool split)
{
    if (!m_rowTop || split == m_rowSplit)
        return;
    m_rowSplit = split;
    // On one line the search may narrow below the width that turns the row, so that the window can
    // still be made narrow enough to turn it.
    m_rowSearch->setMinimumWidth(split ? kSearchWidth : kSearchWidth / 2);
    QHBoxLayout* to = split ? m_rowBottom : m_rowTop;
    // Taken out of both lines, whichever held them, so that all that can be left in the lower line
    // is the stretch. takeAt hands the item over to the caller, which is why the loop below
    // deletes it.
    for (QWidget* w : std::initializer_list<QWidget*>{m_cardButton, m_tableButton, m_rowAdd}) {
        m_rowTop->removeWidget(w);
        m_rowBottom->removeWidget(w);
    }
    while (QLayoutItem* item = m_rowBottom->takeAt(0))
        delete item; // the stretch
    if (split)
        m_rowBottom->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{m_cardButton, m_tableButton, m_rowAdd})
        to->addWidget(w);
}

void MasterListFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_rowTop)
        return;
    // The search counts 240, and 40 is as much as the content's two side margins of 20; each other
    // widget adds its preferred width and 8. Two filters of 150 and buttons of 80, 80 and 120 make
    // 280 + 316 + 304 = 900, so a frame 899 wide splits the row. The sum does not depend on the
    // present arrangement, so the row does not flip back and forth at one width.
    int needed = kSearchWidth + 40;
    for (QWidget* w : m_rowFilters)
        needed += w->sizeHint().width() + 8;
    for (QWidget* w : std::initializer_list<QWidget*>{m_cardButton, m_tableButton, m_rowAdd})
        needed += w->sizeHint().width() + 8;
    arrangeToolbar(width() < needed);
}

// Call it once for a frame: each call connects the table's buttons again, and a click would then
// be reported twice. The index's row is passed on as the entry's number, so the table's rows must
// stand in the same order as the cards.
void MasterListFrame::setTableHeaders(const QStringList& headers, std::vector<int> givingWay)
{
    m_model = new TextTableModel(headers, this);
    m_table->setModel(m_model);
    connect(m_table, &TextTableView::actionChosen, this, [this](const QModelIndex& index, int action) { Q_EMIT entryAction(index.row(), action); });
    m_table->fitColumns(std::move(givingWay));
    m_table->verticalHeader()->hide();
}

void MasterListFrame::addFigure(KpiCard* card)
{
    card->setFocusPolicy(Qt::NoFocus);
    card->setCursor(Qt::ArrowCursor);
    m_figures->add(card);
}

void MasterListFrame::setCardView(bool cards)
{
    const bool changed = cards != m_cardView;
    m_cardView = cards;
    for (QPushButton* b : {m_cardButton, m_tableButton}) {
        const bool current = (b == m_cardButton) == cards;
        b->setStyleSheet(current ? QStringLiteral("QPushButton { background: %1; color: %2; font-weight: 600; border: 1px solid %2; "
                                                  "border-radius: 6px; padding: 5px 10px; }")
                                       .arg(AppColors::primaryTint.name(), AppColors::primary.name())
                                 : QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2; "
                                                  "border-radius: 6px; padding: 5px 10px; }")
                                       .arg(AppColors::textSecondary.name(), AppColors::border.name()));
    }
    // With no entries the empty page stays up; m_cardView keeps the choice for the next
    // showEntries.
    if (m_count > 0)
        m_list->setCurrentWidget(cards ? static_cast<QWidget*>(m_grid) : m_table);
    if (changed)
        Q_EMIT viewChanged(cards);
}

// The grid gets its count even while the table is up, so a change of view only has to turn the
// page. `filtered` offers the reset button only where clearing the filters could bring entries
// back. showContent comes last and replaces a failure shown before.
void MasterListFrame::showEntries(int count, bool filtered)
{
    m_count = count;
    m_grid->setCount(count);
    m_reset->setVisible(filtered);
    if (count == 0)
        m_list->setCurrentWidget(m_emptyPage);
    else
        m_list->setCurrentWidget(m_cardView ? static_cast<QWidget*>(m_grid) : m_table);
    m_body->showContent();
}

void MasterListFrame::showFailure(const QString& heading, const QString& text)
{
    m_body->showError(heading + QLatin1Char('\n') + text);
}

// True only when the server took the switch and the frame is still shown. The parameters are
// copies, because the coroutine goes on after its caller has moved on. An id already under way is
// refused without a request, so a second click cannot send the same switch twice.
QCoro::Task<bool> MasterListFrame::runSwitch(QString id, Call call, SwitchTexts texts)
{
    if (m_switching.contains(id))
        co_return false;
    m_switching.insert(id);
    Q_EMIT switchingChanged();
    const Guarded<MasterListFrame> alive(this);
    const hms::StillShown<MasterListFrame> self(this);
    QCoro::Task<Result<void>> sent = call();
    Result<void> reply = co_await settled(std::move(sent));
    // Two separate questions after the wait. If the frame is gone, none of its members may be
    // touched; if it is merely no longer shown, the id must still be freed, or that entry could
    // not be switched again. Only the toasts depend on the frame being shown.
    if (!alive)
        co_return false;
    m_switching.remove(id);
    Q_EMIT switchingChanged();
    if (!self)
        co_return false;
    if (reply.isFailure()) {
        AppNotification::show(this, hms::toastError(reply.failure().message), AppNotificationType::Error, {texts.failedTitle});
        co_return false;
    }
    AppNotification::show(this, texts.doneMessage, AppNotificationType::Info, {texts.doneTitle});
    co_return true;
}

// Opens the question and returns at once; success is reported through `done`. The dialog deletes
// itself on closing, so the returned pointer must not be used after that.
QDialog* MasterListFrame::askToDeactivate(Question question, Call call, std::function<void()> done)
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(question.name + QStringLiteral("Dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(question.title);
    dialog->setMinimumWidth(420);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(dialog);
    icon->setPixmap(shellIconPixmap(QStringLiteral("warning"), AppColors::error, 26));
    heading->addWidget(icon);
    auto* title = new QLabel(question.title, dialog);
    AppTypography::h2().withSize(17).withColor(AppColors::error).applyTo(title);
    heading->addWidget(title, 1);
    column->addLayout(heading);
    auto* text = new QLabel(question.text, dialog);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    auto* confirm = new QPushButton(QStringLiteral("Deactivate"), dialog);
    confirm->setObjectName(question.name + QStringLiteral("Confirm"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; padding: 6px 14px; font-weight: 600; }")
                               .arg(AppColors::error.name())
                           + AppTheme::disabledButtonRules());
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The request runs in a coroutine of its own, which holds copies of what it needs: the question may
    // be closed (and this handler with it) while the request runs.
    connect(confirm, &QPushButton::clicked, this, [this, dialog, question, call, done] { deactivate(dialog, question, call, done); });
    dialog->open();
    return dialog;
}

// Sends the request while the question stays open. A failure leaves it open, for another try or
// for Cancel. On success the question closes, unless it has been closed already, then `done` runs
// and the toast follows. Cancelling during the request does not stop it, so `done` may run after
// the question has gone; it does not run once the frame itself is no longer shown.
QCoro::Task<void> MasterListFrame::deactivate(QDialog* dialog, Question question, Call call, std::function<void()> done)
{
    const hms::StillShown<MasterListFrame> self(this);
    const Guarded<QDialog> open(dialog);
    QCoro::Task<Result<void>> sent = call();
    Result<void> reply = co_await settled(std::move(sent));
    if (!self)
        co_return;
    if (reply.isFailure()) {
        AppNotification::show(this, hms::toastError(reply.failure().message), AppNotificationType::Error, {question.failedTitle});
        co_return;
    }
    if (open)
        open->accept();
    if (done)
        done();
    AppNotification::show(this, question.doneMessage, AppNotificationType::Warning, {question.doneTitle});
}

} // namespace kelvora
