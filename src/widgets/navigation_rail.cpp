/*
 * Builds a list with one row per destination, in the same order, so a row number is also the
 * destination's index in `chosen`. User choices go out through that signal, while setCurrent moves
 * the mark silently. The menu button just emits menuPressed: the rail changes width when its owner
 * calls setExtended.
 */
#include "widgets/navigation_rail.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "widgets/icons/shell_icons.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvora {

NavigationRail::NavigationRail(std::vector<Destination> destinations, bool withMenuButton, QWidget* parent)
    : QWidget(parent), m_destinations(std::move(destinations))
{
    setBackgroundColour(this, AppColors::white);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (withMenuButton) {
        m_menu = new QToolButton(this);
        m_menu->setObjectName(QStringLiteral("railMenu"));
        m_menu->setIconSize(QSize(22, 22));
        m_menu->setAutoRaise(true);
        m_menu->setCursor(Qt::PointingHandCursor);
        m_menu->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 20px; padding: 9px; margin: 8px 0 4px 14px; }"
                                             "QToolButton:hover, QToolButton:focus { background: %1; }")
                                  .arg(AppColors::greyBar.name()));
        column->addWidget(m_menu, 0, Qt::AlignLeft);
        connect(m_menu, &QToolButton::clicked, this, &NavigationRail::menuPressed);
    }
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("railList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(20, 20));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFont(AppTypography::medium().font);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: white; padding: 8px 6px; outline: none; }"
                                         " QListWidget::item { color: %1; padding: 8px 10px; border-radius: 18px; }"
                                         " QListWidget::item:selected { background: %2; color: %3; }")
                              .arg(AppColors::textSecondary.name(), AppColors::highlight.name(), AppColors::primary.name()));
    // Reads the member, as the parameter has been moved from.
    for (const Destination& d : m_destinations) {
        auto* item = new QListWidgetItem(d.label, m_list);
        // Keeps the name available to screen readers when collapsing empties the item's text.
        item->setData(Qt::AccessibleTextRole, d.label);
        QIcon icon;
        icon.addPixmap(shellIconPixmap(d.icon, AppColors::textSecondary, 20), QIcon::Normal);
        // The list draws the Selected pixmap for the chosen row, so the icon changes colour with
        // the label without being set again.
        icon.addPixmap(shellIconPixmap(d.icon, AppColors::primary, 20), QIcon::Selected);
        item->setIcon(icon);
    }
    column->addWidget(m_list, 1);
    // Fires when the current row changes, so clicking the row already chosen reports nothing. The
    // row is -1 when none is current, which is no destination.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int index) {
        if (index >= 0)
            Q_EMIT chosen(index);
    });
    // setExtended returns early when the state is unchanged and the member starts as true, so it
    // is set to false first to make the call apply the width, texts and menu icon.
    m_extended = false;
    setExtended(true);
}

void NavigationRail::setCurrent(int index)
{
    // Blocks the list's own signals until the end of the method, so `chosen` is not emitted. The
    // selection model is a separate object and still updates the highlight.
    const QSignalBlocker quiet(m_list);
    m_list->setCurrentRow(index);
}

void NavigationRail::setExtended(bool extended)
{
    if (extended == m_extended)
        return;
    m_extended = extended;
    setFixedWidth(extended ? extendedWidth : collapsedWidth);
    // Row i belongs to destination i, which restores the label after collapsing has cleared it.
    // Collapsed, the item has an empty text, a centred icon and the label as its tooltip.
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const QString& label = m_destinations[size_t(i)].label;
        item->setText(extended ? label : QString());
        item->setToolTip(extended ? QString() : label);
        item->setTextAlignment(extended ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    }
    // Null when the rail was built without a menu button.
    if (m_menu) {
        m_menu->setIcon(shellIcon(extended ? QStringLiteral("menuOpen") : QStringLiteral("menu"), AppColors::textSecondary, 22));
        m_menu->setToolTip(extended ? QStringLiteral("Collapse Menu") : QStringLiteral("Expand Menu"));
    }
}

} // namespace kelvora
