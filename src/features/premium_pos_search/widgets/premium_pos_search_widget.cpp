#include "features/premium_pos_search/widgets/premium_pos_search_widget.h"
#include "core/guarded.h"
#include "core/theme/app_colors.h"

#include "core/exception_text.h"
#include "core/widgets/app_notification.h"
#include "core/widgets/busy_mark.h"
#include "core/widgets/search_field.h"
#include "widgets/pos_icons.h"
#include "features/premium_pos_search/providers/premium_pos_search_controller.h"
#include "features/premium_pos_search/widgets/pos_search_details_panel.h"
#include "features/premium_pos_search/widgets/pos_search_results_model.h"
#include "core/theme/css_colors.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace kelvora {

namespace {

// The result panel: it asks for its full height and gives way down to its minimum when the window is
// short, taking its room from the cart below.
class ResultPanel : public QWidget {
public:
    using QWidget::QWidget;
    void setHeights(int preferred, int minimum)
    {
        m_preferred = preferred;
        setMinimumHeight(minimum);
        setMaximumHeight(preferred);
        updateGeometry();
    }
    QSize sizeHint() const override { return QSize(QWidget::sizeHint().width(), m_preferred); }

private:
    int m_preferred = 0;
};

constexpr int kShortestResultPanel = 200;

} // namespace

PremiumPosSearchWidget::PremiumPosSearchWidget(PremiumPosSearchController& controller, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("posSearch"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(6);

    // Search row
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_field = new QLineEdit(this);
    markSearchField(m_field); // "/" comes here, not to the bill discount after it
    m_field->setObjectName(QStringLiteral("posSearchField"));
    m_field->setMinimumHeight(40);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid " CSS_BORDER "; border-radius: 8px; padding: 0 34px 0 6px; font-size: 14px; }"
                                          "QLineEdit:focus { border: 2px solid " CSS_PRIMARY "; padding: 0 33px 0 5px; }"));
    m_field->addAction(posIcon(PosIcon::Search, AppColors::textGrey), QLineEdit::LeadingPosition);
    m_field->installEventFilter(this);
    m_busy = BusyMark::inside(m_field);
    row->addWidget(m_field, 1);
    m_sync = new QPushButton(this);
    m_sync->setObjectName(QStringLiteral("syncInventoryButton"));
    m_sync->setToolTip(QStringLiteral("Sync Inventory Now"));
    m_sync->setIcon(posIcon(PosIcon::Sync, AppColors::primary, 20));
    m_sync->setIconSize(QSize(20, 20));
    m_sync->setProperty("variant", QStringLiteral("icon"));
    m_sync->setFocusPolicy(Qt::NoFocus);
    // A click gives the keyboard to the first widget under the pointer that takes it by click; without
    // this that is the screen around the search, and the cashier would have to go back to the field.
    m_sync->setFocusProxy(m_field);
    m_sync->setFixedSize(40, 40);
    row->addWidget(m_sync);
    column->addLayout(row);

    // Result panel: the lines and the ad-hoc button on the left, the details on the right.
    m_panel = new ResultPanel(this);
    m_panel->setObjectName(QStringLiteral("posSearchPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("QWidget#posSearchPanel { background: white; border: 1px solid " CSS_BORDER "; border-radius: 10px; }"));
    auto* panelRow = new QHBoxLayout(m_panel);
    panelRow->setContentsMargins(4, 4, 4, 4);
    panelRow->setSpacing(0);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    m_model = new PosSearchResultsModel(this);
    m_list = new QListView(m_panel);
    m_list->setObjectName(QStringLiteral("posSearchResults"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PosSearchResultsDelegate(m_list));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    left->addWidget(m_list, 1);
    m_adHoc = new QPushButton(QStringLiteral("Add Missing Item (Ad-Hoc)"), m_panel);
    m_adHoc->setObjectName(QStringLiteral("addAdHocItemButton"));
    m_adHoc->setIcon(posIcon(PosIcon::Add, AppColors::primary, 18));
    m_adHoc->setFocusPolicy(Qt::NoFocus);
    m_adHoc->setStyleSheet(QStringLiteral("QPushButton { background: " CSS_PRIMARY_TINT "; color: " CSS_PRIMARY_DARK "; border: 1px dashed " CSS_PRIMARY "; border-radius: 8px;"
                                          " padding: 8px 12px; min-height: 0; font-size: 13px; font-weight: 600; }"
                                          "QPushButton:hover { background: " CSS_HIGHLIGHT "; }")
                           + AppTheme::disabledButtonRules());
    left->addWidget(m_adHoc);
    panelRow->addLayout(left, 5);
    m_divider = new QFrame(m_panel);
    m_divider->setObjectName(QStringLiteral("posSearchDivider"));
    m_divider->setFixedWidth(1);
    m_divider->setStyleSheet(QStringLiteral("background: " CSS_BORDER ";"));
    panelRow->addWidget(m_divider);
    m_details = new PosSearchDetailsPanel(m_panel);
    panelRow->addWidget(m_details, 4);
    column->addWidget(m_panel);

    m_scroll = new QVariantAnimation(this);
    m_scroll->setDuration(100);
    m_scroll->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_list->verticalScrollBar()->setValue(value.toInt()); });

    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& t) { m_controller.onSearchChanged(t); });
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const auto line = m_model->line(index.row());
        if (line.batch >= 0)
            m_controller.clickBatch(line.batch);
        else
            m_controller.clickProduct(line.group);
    });
    connect(m_list, &QAbstractItemView::entered, this, [this](const QModelIndex& index) {
        if (m_compact || !index.isValid())
            return; // the pointer changes nothing in the compact layout
        const auto line = m_model->line(index.row());
        if (line.batch >= 0)
            m_controller.hoverBatch(line.batch);
        else
            m_controller.hoverProduct(line.group);
    });
    connect(m_adHoc, &QPushButton::clicked, this, [this] { m_controller.addMissingItem(); });
    connect(m_sync, &QPushButton::clicked, this, [this] { syncNow(); });
    connect(&m_controller, &StateNotifierBase::changed, this, &PremiumPosSearchWidget::showState);
    qApp->installEventFilter(this);
    showState();
}

bool PremiumPosSearchWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (m_controller.handleKey(key->key())) {
                if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
                    scrollToSelected();
                return true;
            }
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType())
        tappedOutside(static_cast<QWidget*>(watched));
    return QWidget::eventFilter(watched, event);
}

void PremiumPosSearchWidget::tappedOutside(QWidget* target)
{
    // A press anywhere else in this window, outside the search row and the panel.
    if (!isVisible() || target == this || isAncestorOf(target) || target->window() != window())
        return;
    if (m_field->hasFocus()) {
        // The focus goes to the screen around the search, whose keys keep working (a focusable target
        // takes it next, as the press goes on to it).
        QWidget* holder = parentWidget();
        while (holder && holder->focusPolicy() == Qt::NoFocus)
            holder = holder->parentWidget();
        if (holder)
            holder->setFocus(Qt::MouseFocusReason);
        else
            m_field->clearFocus();
    }
    if (!m_controller.state().groupedResults.empty() || !m_field->text().isEmpty())
        m_controller.clearSearch();
}

void PremiumPosSearchWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if ((window()->width() < compactBelow) != m_compact)
        showState();
}

void PremiumPosSearchWidget::showState()
{
    const PremiumPosSearchState& s = m_controller.state();
    m_compact = window()->width() < compactBelow;
    m_field->setPlaceholderText(QStringLiteral("Type medicine name... (Lightning Fast | %1 items synced)").arg(s.syncedCount));
    if (m_controller.text().isEmpty() && !m_field->text().isEmpty())
        m_field->clear();
    m_busy->setVisible(s.isSearching);

    // A new search's lines start at the top, with its first line (the one Enter adds) in view; the same
    // lines re-shown (a move, an expansion, the busy mark of a search still running) keep their place.
    // A search is new when its results arrive, not when its text is typed.
    const bool sameSearch = s.resultsText == m_shownText;
    const int offset = m_list->verticalScrollBar()->value();
    m_model->show(s, m_compact);
    if (!sameSearch)
        m_scroll->stop(); // a glide towards a line of the last search would carry the new one off
    m_list->verticalScrollBar()->setValue(sameSearch ? offset : 0);
    m_shownText = s.resultsText;

    const bool hasResults = !s.groupedResults.empty();
    const bool hasText = !m_field->text().isEmpty();
    m_panel->setVisible(hasResults || hasText);
    m_list->setVisible(hasResults);
    m_adHoc->setVisible(hasText);
    const bool details = hasResults && !m_compact;
    m_divider->setVisible(details);
    m_details->setVisible(details);
    if (details)
        m_details->showDetails(m_controller.selectedDetails());

    int height = emptyPanelHeight;
    if (hasResults) {
        if (m_compact) {
            int lines = 0;
            for (int row = 0; row < m_model->rowCount(); ++row)
                lines += m_model->rowHeight(row);
            height = std::min(compactMaxHeight, lines + 8 + (hasText ? m_adHoc->sizeHint().height() + 4 : 0));
        } else {
            height = wideMaxHeight;
        }
    }
    static_cast<ResultPanel*>(m_panel)->setHeights(height, std::min(height, hasResults ? kShortestResultPanel : height));
}

void PremiumPosSearchWidget::scrollToSelected()
{
    const PremiumPosSearchState& s = m_controller.state();
    if (!m_list->isVisible() || s.selectedIndex < 0)
        return;
    const bool expanded = s.expandedIndex == s.selectedIndex;
    const int productRow = m_model->rowOf(s.selectedIndex);
    if (productRow < 0)
        return;
    QScrollBar* bar = m_list->verticalScrollBar();
    const int current = m_scroll->state() == QAbstractAnimation::Running ? m_scroll->endValue().toInt() : bar->value();
    // The selection is the product's line and, when it is expanded, its batch lines: its top above the
    // list's top edge brings the top there, else its bottom below the bottom edge brings the bottom there.
    QRect span = m_list->visualRect(m_model->index(productRow));
    if (expanded) {
        const int lastBatch = productRow + int(s.groupedResults[s.selectedIndex].batches.size());
        span = span.united(m_list->visualRect(m_model->index(lastBatch)));
    }
    const int view = m_list->viewport()->height();
    const int top = span.top() + bar->value();
    const int bottom = span.bottom() + 1 + bar->value();
    int target = current;
    if (top < current)
        target = top;
    else if (bottom > current + view)
        target = bottom - view;
    if (target == current)
        return;
    m_scroll->stop();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(std::clamp(target, bar->minimum(), bar->maximum()));
    m_scroll->start();
}

QCoro::Task<void> PremiumPosSearchWidget::syncNow()
{
    AppNotification::snackBar(this, QStringLiteral("Syncing inventory from server..."));
    Guarded<PremiumPosSearchWidget> self(this);
    std::optional<QString> failure;
    try {
        if (m_hooks.syncInventory)
            co_await m_hooks.syncInventory();
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        AppNotification::snackBar(this, QStringLiteral("Sync failed: ") + *failure, {.background = SnackColors::darkRed});
        co_return;
    }
    AppNotification::snackBar(this, QStringLiteral("Inventory Synced Successfully!"), {.background = SnackColors::green});
    if (!m_field->text().isEmpty())
        m_controller.onSearchChanged(m_field->text());
}

} // namespace kelvora
