/*
 * Draws a dimmed overlay with a panel at its right edge that lists stock and expiry alerts in two
 * tabs. The first open() builds the panel and starts following the inventory state; later calls
 * only place it and slide it in again. Each state goes to render(), which keeps the page and has a
 * model per tab pick its medicines from it, while the delegate paints straight from the model's
 * entries. The expiring tab is built when first selected and takes its rows from the page kept by
 * then.
 */
#include "features/inventory/widgets/inventory_alerts_drawer.h"
#include "core/date_text.h"

#include "core/clock.h"
#include "core/container/holder_follower.h"
#include "core/number_text.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/inventory/providers/inventory_provider.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvora {

namespace {

const QColor kRed = AppColors::red600;
const QColor kLightRed = AppColors::red50;
const QColor kAmber = AppColors::amber600;
const QColor kLightAmber = AppColors::amber50;

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

QString whole(double x)
{
    // Cuts rather than rounds, so a stock of 9.9 against a minimum of 10 reads 9 and not a full
    // 10.
    return QString::number(std::trunc(x), 'f', 0);
}

// A small rounded tag at the top right of `card`.
void paintTag(QPainter* p, const QRect& card, const QString& text, const QColor& colour)
{
    p->setFont(interFont(10, QFont::Bold));
    // 6 px of padding on each side of the text. The entry painters measure the same text in the
    // same font to keep the name clear of the tag, so a change of font or padding here concerns
    // them too.
    const int w = QFontMetrics(p->font()).horizontalAdvance(text) + 12;
    const QRect tag(card.right() - 10 - w, card.top() + 10, w, 18);
    QColor fill = colour;
    fill.setAlpha(36);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(tag, 5, 5);
    p->setPen(colour);
    p->drawText(tag, Qt::AlignCenter, text);
}

void paintCardFrame(QPainter* p, const QRect& card, const QColor& tint, const QColor& border)
{
    QColor edge = border;
    edge.setAlpha(90);
    p->setPen(QPen(edge, 1));
    p->setBrush(tint);
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace

qint64 daysToExpiry(const QDateTime& expiry, const QDateTime& now)
{
    return now.msecsTo(expiry) / kDayMs; // integer division cuts toward zero
}

// Under 24 hours either side of now counts as 0 days. 36 hours ahead gives 1 day and red, 30 days
// is still red, and 31 is the first amber one.
ExpiryStatus expiryStatus(const std::optional<QDateTime>& expiry, const QDateTime& now)
{
    if (!expiry)
        return {};
    const qint64 days = daysToExpiry(*expiry, now);
    if (days < 0)
        return {QStringLiteral("Expired %1 days ago").arg(-days), true};
    if (days == 0)
        return {QStringLiteral("Expires today"), true};
    const QString text = QStringLiteral("Expires in %1 days (%2)")
                             .arg(days)
                             .arg(expiryText(*expiry, QStringLiteral("dd MMM yyyy")));
    return {text, days <= 30};
}

double lowStockFill(double stock, double minimum)
{
    // Also keeps a zero minimum out of the division. Otherwise 3 of 10 fills 0.3, 15 of 10 is held
    // at 1, and a negative stock at 0.
    if (minimum <= 0)
        return 0;
    return std::clamp(stock / minimum, 0.0, 1.0);
}

QString lowStockFigures(const MedicineListItemDto& m)
{
    return QStringLiteral("Stock: %1 / %2 min").arg(whole(m.stockQuantity), whole(m.minStockLevel));
}

QString expiringStockLine(const MedicineListItemDto& m)
{
    return QStringLiteral("Stock: ") + formatReal(m.stockQuantity) + QLatin1Char(' ') + m.unit.value_or(QString());
}

// --- model

void AlertListModel::show(const MedicineRows& page)
{
    beginResetModel();
    // m_rows points into this page, so the model must hold on to it as long as those pointers are
    // in use. A null page becomes the empty one, which lets the loop dereference it unchecked.
    m_page = page ? page : noMedicines();
    m_rows.clear();
    // An expired medicine belongs to the expiring tab even without the expiring-soon flag, and one
    // medicine may appear in both tabs.
    for (const MedicineListItemDto& m : *m_page)
        if (m_kind == Kind::LowStock ? m.isLowStock : (m.isExpiringSoon || m.isExpired))
            m_rows.push_back(&m);
    endResetModel();
}

int AlertListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AlertListModel::data(const QModelIndex& index, int role) const
{
    // Only the name is offered as a role; the delegate reads the other fields through medicine().
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    return medicine(index.row()).name;
}

// --- delegate

QSize AlertEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height depends on the tab's kind alone, which is what allows uniform item sizes in the
    // view.
    return {option.rect.width(),
            m_model->kind() == AlertListModel::Kind::LowStock ? lowStockHeight : expiringHeight};
}

void AlertEntryDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // medicine() throws on a row out of range, so a stale index is dropped here, before the
    // painter's state is saved.
    if (index.row() >= m_model->rowCount())
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(12, 5, -12, -5);
    if (m_model->kind() == AlertListModel::Kind::LowStock)
        paintLowStock(p, card, m_model->medicine(index.row()));
    else
        paintExpiring(p, card, m_model->medicine(index.row()));
    p->restore();
}

void AlertEntryDelegate::paintLowStock(QPainter* p, const QRect& card, const MedicineListItemDto& m) const
{
    // A negative stock counts as out of stock too.
    const bool out = m.stockQuantity <= 0;
    const QColor colour = out ? kRed : kAmber;
    paintCardFrame(p, card, out ? kLightRed : kLightAmber, colour);
    const QString tag = out ? QStringLiteral("OUT OF STOCK") : QStringLiteral("LOW");
    paintTag(p, card, tag, colour);
    p->setFont(interFont(13, QFont::DemiBold));
    p->setPen(AppColors::text);
    // The tag's text plus 24 px: 12 are the tag's own padding, the rest keeps the name from
    // running up to it.
    const int tagWidth = QFontMetrics(interFont(10, QFont::Bold)).horizontalAdvance(tag) + 24;
    const QRect name(card.left() + 12, card.top() + 10, card.width() - 24 - tagWidth, 18);
    p->drawText(name, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(p->font()).elidedText(m.name, Qt::ElideRight, name.width()));
    p->setFont(interFont(12, QFont::Medium));
    p->setPen(colour);
    p->drawText(QRect(card.left() + 12, card.top() + 36, card.width() - 24, 16), Qt::AlignLeft | Qt::AlignVCenter,
                lowStockFigures(m));
    const QRectF bar(card.left() + 12, card.top() + 62, card.width() - 24, 6);
    p->setPen(Qt::NoPen);
    p->setBrush(AppColors::border);
    p->drawRoundedRect(bar, 3, 3);
    const double fill = lowStockFill(m.stockQuantity, m.minStockLevel);
    // Without stock or without a minimum only the grey track is left. On a card 356 px wide the
    // track is 332 px, so 3 of 10 fills 99.6 px.
    if (fill > 0) {
        p->setBrush(colour);
        p->drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * fill, bar.height()), 3, 3);
    }
}

void AlertEntryDelegate::paintExpiring(QPainter* p, const QRect& card, const MedicineListItemDto& m) const
{
    // Two sources meet here: the clock decides the colour of the tile, tag and status line, the
    // server's flag the frame, the icon and the tag's word. A medicine not flagged expired with 10
    // days left thus has a red "EXPIRING" tag in an amber frame. The clock is read at each paint,
    // so the days are those of the last repaint.
    const ExpiryStatus status = expiryStatus(m.expiryDate, Clock::now());
    const QColor colour = status.red ? kRed : kAmber;
    paintCardFrame(p, card, m.isExpired ? kLightRed : kLightAmber, m.isExpired ? kRed : kAmber);
    const QRect tile(card.left() + 10, card.top() + 12, 36, 36);
    QColor tileFill = colour;
    tileFill.setAlpha(36);
    p->setPen(Qt::NoPen);
    p->setBrush(tileFill);
    p->drawRoundedRect(tile, 8, 8);
    p->drawPixmap(tile.center() - QPoint(9, 9),
                  shellIconPixmap(m.isExpired ? QStringLiteral("warning") : QStringLiteral("clock"), colour, 18));
    const QString tag = m.isExpired ? QStringLiteral("EXPIRED") : QStringLiteral("EXPIRING");
    paintTag(p, card, tag, colour);
    const int left = tile.right() + 10;
    const int tagWidth = QFontMetrics(interFont(10, QFont::Bold)).horizontalAdvance(tag) + 24;
    p->setFont(interFont(13, QFont::DemiBold));
    p->setPen(AppColors::text);
    const QRect name(left, card.top() + 10, card.right() - tagWidth - left, 18);
    p->drawText(name, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(p->font()).elidedText(m.name, Qt::ElideRight, name.width()));
    int y = card.top() + 32;
    // Without an expiry date there is no status line, and the stock line moves up into its place,
    // at 32 px instead of 52.
    if (!status.text.isEmpty()) {
        p->setFont(interFont(12, QFont::Medium));
        p->setPen(colour);
        p->drawText(QRect(left, y, card.right() - 10 - left, 16), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(status.text, Qt::ElideRight, card.right() - 10 - left));
        y += 20;
    }
    p->setFont(interFont(12, QFont::Normal));
    p->setPen(AppColors::textGrey);
    p->drawText(QRect(left, y, card.right() - 10 - left, 16), Qt::AlignLeft | Qt::AlignVCenter, expiringStockLine(m));
}

// --- drawer

InventoryAlertsDrawer::InventoryAlertsDrawer(ProviderContainer& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("inventoryAlertsDrawer"));
    // Hidden explicitly, or Qt would show this child together with its parent.
    hide();
}

void InventoryAlertsDrawer::open()
{
    // Runs once. close() only hides the drawer, so the widgets, models and follower made here
    // serve the later openings.
    if (!m_panel) {
        m_panel = new QFrame(this);
        m_panel->setObjectName(QStringLiteral("alertsPanel"));
        m_panel->setStyleSheet(QStringLiteral("QFrame#alertsPanel { background: white; }"));
        auto* column = new QVBoxLayout(m_panel);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* header = new QHBoxLayout;
        header->setContentsMargins(16, 16, 8, 8);
        auto* icon = new QLabel(m_panel);
        icon->setPixmap(shellIconPixmap(QStringLiteral("warning"), kAmber, 22));
        auto* title = new QLabel(QStringLiteral("Inventory Alerts"), m_panel);
        title->setFont(interFont(17, QFont::Bold));
        m_count = new QLabel(m_panel);
        m_count->setObjectName(QStringLiteral("alertsCount"));
        m_count->setAlignment(Qt::AlignCenter);
        m_count->setMinimumWidth(24);
        m_count->setStyleSheet(QStringLiteral("background: " CSS_ERROR "; color: white; border-radius: 10px;"
                                              " padding: 2px 7px; font-weight: 700; font-size: 11px;"));
        auto* close = new QToolButton(m_panel);
        close->setObjectName(QStringLiteral("alertsClose"));
        close->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 18));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, &InventoryAlertsDrawer::close);
        header->addWidget(icon);
        header->addWidget(title);
        header->addWidget(m_count);
        header->addStretch(1);
        header->addWidget(close);
        column->addLayout(header);
        m_tabs = new QTabWidget(m_panel);
        m_tabs->setObjectName(QStringLiteral("alertsTabs"));
        m_tabs->setDocumentMode(true);
        m_tabs->addTab(buildTab(m_lowModel, AlertListModel::Kind::LowStock), QString());
        m_tabs->addTab(new QWidget, QString()); // made when first shown
        connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
            // buildTab() sets m_expiringModel, so the swap happens only on the first visit to the
            // tab.
            if (index != 1 || m_expiringModel)
                return;
            QWidget* tab = buildTab(m_expiringModel, AlertListModel::Kind::Expiring);
            // Read before the removal, which takes the label away with the tab.
            const QString label = m_tabs->tabText(1);
            QWidget* stand = m_tabs->widget(1);
            // Removing the current tab makes the other one current for a moment; with signals
            // blocked no listener hears of the jump there and back.
            m_tabs->blockSignals(true);
            m_tabs->removeTab(1);
            m_tabs->insertTab(1, tab, label);
            m_tabs->setCurrentIndex(1);
            m_tabs->blockSignals(false);
            // removeTab() does not delete the page widget, so the placeholder has to be disposed
            // of here.
            stand->deleteLater();
            // The new model starts empty and missed the earlier render() calls, so it is filled
            // from the page they kept.
            m_expiringModel->show(m_page);
            static_cast<QStackedWidget*>(tab)->setCurrentIndex(m_expiringModel->rowCount() > 0 ? 1 : 0);
        });
        column->addWidget(m_tabs, 1);
        // Has to come after the label, the tabs and the low-stock model are made: render() uses
        // them unchecked.
        m_follower = HolderFollower::follow(
            m_scope, inventoryProvider, [this](const InventoryState& s) { render(s); }, this);
    }
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    // Each opening starts at the low-stock tab, whichever was left open.
    m_tabs->setCurrentIndex(0);
    show();
    raise();
    // Puts the panel at its final place, also when an earlier slide was cut short; the slide below
    // takes its end value from there.
    placePanel();
    // A slide still running would go on moving the panel against the new one. One that has ended
    // deleted itself, and the QPointer is then null.
    if (m_slide)
        m_slide->stop();
    m_slide = new QPropertyAnimation(m_panel, "pos", this);
    m_slide->setDuration(200);
    // Starts just beyond the right edge, so the panel is out of sight at first.
    m_slide->setStartValue(QPoint(width(), 0));
    m_slide->setEndValue(m_panel->pos());
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    m_slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void InventoryAlertsDrawer::finishSlide()
{
    // Reaching its full duration sets the end position and stops the animation, which then deletes
    // itself. Without a slide this does nothing.
    if (m_slide)
        m_slide->setCurrentTime(m_slide->duration());
}

void InventoryAlertsDrawer::close()
{
    hide();
}

// Empty until the first open(), which makes the label.
QString InventoryAlertsDrawer::headerCount() const
{
    return m_count ? m_count->text() : QString();
}

// Returns a stack whose page 0 is the "nothing to report" note and page 1 the list; the callers
// switch by these numbers. The stack has no parent until it is added to the tabs, while the model,
// handed back through `model`, belongs to the drawer.
QWidget* InventoryAlertsDrawer::buildTab(AlertListModel*& model, AlertListModel::Kind kind)
{
    auto* stack = new QStackedWidget;
    const bool low = kind == AlertListModel::Kind::LowStock;
    stack->setObjectName(low ? QStringLiteral("alertsLowStock") : QStringLiteral("alertsExpiring"));
    auto* empty = new QWidget(stack);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* check = new QLabel(empty);
    check->setPixmap(shellIconPixmap(QStringLiteral("checkCircle"), AppColors::success, 48));
    check->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(low ? QStringLiteral("All stock levels are healthy!") : QStringLiteral("No expiring medicines!"), empty);
    text->setObjectName(stack->objectName() + QStringLiteral("Empty"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: " CSS_TEXT_GREY "; font-size: 14px;"));
    emptyColumn->addWidget(check);
    emptyColumn->addWidget(text);
    emptyColumn->addStretch(1);
    model = new AlertListModel(kind, this);
    auto* view = new QListView(stack);
    view->setObjectName(stack->objectName() + QStringLiteral("List"));
    view->setModel(model);
    view->setItemDelegate(new AlertEntryDelegate(model, view));
    view->setUniformItemSizes(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stack->addWidget(empty);
    stack->addWidget(view);
    return stack;
}

void InventoryAlertsDrawer::render(const InventoryState& s)
{
    // Kept for the expiring tab, which may be built long after this state came in.
    m_page = s.medicines;
    m_lowModel->show(m_page);
    // The expiring tab's count is needed before the tab is made.
    AlertListModel expiring(AlertListModel::Kind::Expiring);
    // Uses the same filter as the tab's own model, so the number in the label matches the list
    // once that is built.
    expiring.show(m_page);
    const int lowCount = m_lowModel->rowCount();
    const int expiringCount = expiring.rowCount();
    if (m_expiringModel)
        m_expiringModel->show(m_page);
    // A medicine that is both low in stock and expiring counts twice here, once for each tab.
    m_count->setText(QString::number(lowCount + expiringCount));
    m_tabs->setTabText(0, QStringLiteral("Low Stock (%1)").arg(lowCount));
    m_tabs->setTabText(1, QStringLiteral("Expiring (%1)").arg(expiringCount));
    if (auto* stack = qobject_cast<QStackedWidget*>(m_tabs->widget(0)))
        stack->setCurrentIndex(lowCount > 0 ? 1 : 0);
    // The placeholder is a plain QWidget, so the cast gives null until the real tab stands in its
    // place.
    if (auto* stack = qobject_cast<QStackedWidget*>(m_tabs->widget(1)); stack && m_expiringModel)
        stack->setCurrentIndex(expiringCount > 0 ? 1 : 0);
}

void InventoryAlertsDrawer::placePanel()
{
    // A resize can come before the first open(), when there is no panel yet.
    if (!m_panel)
        return;
    // At most nine tenths of the width, so a strip stays free beside the panel to click on: a
    // drawer 400 px wide gives 360, one of 1000 px the full 380.
    const int w = std::min(maxPanelWidth, int(width() * 0.9));
    m_panel->setGeometry(width() - w, 0, w, height());
}

void InventoryAlertsDrawer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the panel at the right edge and at full height when the drawer's size changes.
    placePanel();
}

void InventoryAlertsDrawer::mousePressEvent(QMouseEvent* event)
{
    // Presses that the panel's widgets leave unhandled arrive here as well, so the position has to
    // be checked, or a click on the panel's blank area would close it.
    if (m_panel && !m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void InventoryAlertsDrawer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Black at 90 of 255, about a third, lets the screen behind show through; the panel paints its
    // own white background over it.
    p.fillRect(rect(), QColor(0, 0, 0, 90));
}

} // namespace kelvora
