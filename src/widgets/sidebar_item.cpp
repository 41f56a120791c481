/*
 * Draws the sidebar's rows and turns left clicks into onClick calls. In both classes a change of
 * state goes through refresh, which recolours icon and label and schedules a repaint; paintEvent
 * then draws the background from the same flags, beneath the child widgets. The unread badge is
 * placed by hand, outside the tile's layout, and so has to be moved whenever its size or the
 * tile's changes.
 */
#include "widgets/sidebar_item.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/app_sidebar.h"
#include "widgets/elided_label.h"
#include "widgets/icons/shell_icons.h"
#include "widgets/shortcut_badge.h"
#include "core/theme/css_colors.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kelvora {

namespace {

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// Qt keeps sending mouse events to the widget where the button went down, so a release can arrive
// from outside it. Checking the position lets the user cancel a click by dragging off the row.
bool isLeftClickInside(const QWidget* widget, const QMouseEvent* event)
{
    return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

} // namespace

SidebarItem::SidebarItem(const SidebarEntry& entry, QWidget* parent) : QWidget(parent), m_entry(entry)
{
    setObjectName(QStringLiteral("sidebarItem_%1").arg(entry.navIndex));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(36);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 8, 0);
    row->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(18, 18);
    // One line, cut with "…" where the badge takes its room.
    auto* label = new ElidedLabel(entry.label, this);
    label->setMaxLines(1);
    m_label = label;
    m_label->setObjectName(QStringLiteral("sidebarItemLabel"));
    m_label->setMinimumWidth(10);
    row->addWidget(m_icon);
    // Given its line's height, centred on the row, so that it sits level with the icon.
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    if (!entry.shortcut.isEmpty()) {
        // Without a shortcut m_badge stays null, which is why refresh tests it.
        m_badge = new ShortcutBadge(entry.shortcut, true, this);
        m_badge->setVisible(false);
        row->addWidget(m_badge);
    }
    // Gives the icon its first pixmap; the setters return early while the state is unchanged and
    // would not do so.
    refresh();
}

void SidebarItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    refresh();
}

void SidebarItem::mouseReleaseEvent(QMouseEvent* event)
{
    // An unset onClick is skipped, since calling an empty std::function throws.
    if (isLeftClickInside(this, event) && onClick)
        onClick();
}

void SidebarItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset from the row: at a height of 36 the box runs from y 1 to 35, 34 high, and the
    // selection bar below is 22 high, starting at y 7.
    const QRectF box = QRectF(rect()).adjusted(6, 1, -6, -1);
    if (m_selected || m_hovered) {
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        // Selection wins over hover, so a selected row keeps its tint when the pointer enters.
        painter.fillPath(path, withAlpha(AppColors::primary, m_selected ? 0.10 : 0.05));
    }
    if (m_selected)
        painter.fillRect(QRectF(box.left(), box.top() + 6, 3, box.height() - 12), AppColors::primary);
}

void SidebarItem::followPointer()
{
    // visibleRegion leaves out what ancestors clip, so a row scrolled out of sight does not count
    // as hovered even if its geometry lies under the pointer.
    setHovered(isVisible() && visibleRegion().contains(mapFromGlobal(QCursor::pos())));
}

void SidebarItem::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    refresh();
}

void SidebarItem::refresh()
{
    const bool accent = m_selected || m_hovered;
    const QColor colour = accent ? AppColors::primary : AppColors::text;
    m_icon->setPixmap(shellIconPixmap(m_entry.icon, colour, 18, m_selected));
    m_label->setFont(interFont(13, m_selected ? QFont::Bold : QFont::DemiBold));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_label->setPalette(palette);
    // Showing the badge takes width from the label in the layout, and hiding it gives the width
    // back.
    if (m_badge)
        m_badge->setVisible(m_hovered);
    update();
}

NotificationTile::NotificationTile(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notificationTile"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(38);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 8, 0);
    row->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(18, 18);
    m_label = new QLabel(QStringLiteral("Notifications"), this);
    m_label->setFont(interFont(13, QFont::DemiBold));
    row->addWidget(m_icon);
    row->addWidget(m_label, 1);
    // Over the bell's top-right corner; a child of the tile so that "99+" is never clipped.
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("notificationBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFont(interFont(9, QFont::Bold));
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: " CSS_ERROR "; color: white; border-radius: 7px;"
                                          " padding: 0px 3px; }"));
    m_badge->hide();
    refresh();
}

// An empty text hides the badge. Otherwise it is sized to its text but at least 14 wide and always
// 14 high, so that the 7 px corner radius makes a short count a circle and a longer one a pill.
// Placing comes last because it depends on the final width.
void NotificationTile::setCount(int count)
{
    const QString text = AppSidebar::unreadBadgeText(count);
    m_badge->setText(text);
    m_badge->setVisible(!text.isEmpty());
    m_badge->adjustSize();
    m_badge->resize(std::max(14, m_badge->width()), 14);
    placeBadge();
}

void NotificationTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (isLeftClickInside(this, event) && onClick)
        onClick();
}

void NotificationTile::paintEvent(QPaintEvent*)
{
    if (!m_hovered)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(6, 1, -6, -1), 8, 8);
    painter.fillPath(path, withAlpha(AppColors::primary, 0.05));
}

void NotificationTile::placeBadge()
{
    // The bell's right edge is 14 + 18 from the tile's left; the badge straddles it.
    const int bellTop = (height() - 18) / 2;
    // A badge 14 wide lands at x = 32 - 7 + 2 = 27; in the 38 px tile bellTop is 10, so y is 3.
    // The lower bound of 0 keeps it from starting above the tile.
    m_badge->move(14 + 18 - m_badge->width() / 2 + 2, std::max(0, bellTop - 7));
    m_badge->raise();
}

// Run on enter and leave as well as at construction; the unread badge keeps its own colours.
void NotificationTile::refresh()
{
    const QColor colour = m_hovered ? AppColors::primary : AppColors::text;
    m_icon->setPixmap(shellIconPixmap(QStringLiteral("bell"), colour, 18));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_label->setPalette(palette);
    update();
}

} // namespace kelvora
