/*
 * Shows the open tabs as a row of clickable entries followed by a button for a new one. The tabs
 * notifier owns the truth: a click only calls switchTab, closeTab or openNewTab on it, and its
 * changed signal makes the strip throw its entries away and build them again from the state. No
 * entry is ever updated in place, so pointers to entries do not outlast a change.
 */
#include "screens/shell/tab_strip.h"

#include "core/theme/app_colors.h"
#include "providers/tabs_provider.h"
#include "widgets/icons/shell_icons.h"
#include "core/theme/css_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>

namespace kelvora {

namespace {

// One tab: its title, and a close icon while more than one tab is open.
class TabEntry : public QWidget {
public:
    TabEntry(const AppTab& tab, int place, bool active, bool closable, QWidget* parent) : QWidget(parent)
    {
        // The name must be set before the style sheet, which reads it back: place 2 gives the
        // selector QWidget#workspaceTab_2, and that keeps the borders off the label and button
        // inside.
        setObjectName(QStringLiteral("workspaceTab_%1").arg(place));
        // The style is chosen from the constructor's argument, so changing the "active" property
        // later would not restyle the entry.
        setProperty("tabId", tab.id);
        setProperty("active", active);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
        setFixedHeight(ShellTabStrip::stripHeight);
        setMinimumWidth(120);
        setStyleSheet(active ? QStringLiteral("QWidget#%1 { background: white; border-right: 1px solid " CSS_BORDER ";"
                                              " border-top: 2px solid " CSS_PRIMARY "; }")
                                   .arg(objectName())
                             : QStringLiteral("QWidget#%1 { background: transparent; border-right: 1px solid " CSS_BORDER ";"
                                              " border-bottom: 1px solid " CSS_BORDER "; }")
                                   .arg(objectName()));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, closable ? 6 : 14, 0);
        row->setSpacing(6);
        auto* title = new QLabel(tab.title, this);
        title->setObjectName(QStringLiteral("workspaceTabTitle"));
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(12);
        font.setWeight(active ? QFont::DemiBold : QFont::Normal);
        title->setFont(font);
        title->setStyleSheet(active ? QStringLiteral("color: " CSS_PRIMARY "; background: transparent; border: none;")
                                    : QStringLiteral("color: " CSS_TEXT_SECONDARY "; background: transparent; border: none;"));
        row->addWidget(title, 1);
        if (closable) {
            auto* close = new QToolButton(this);
            close->setObjectName(QStringLiteral("workspaceTabClose_%1").arg(place));
            close->setIcon(shellIcon(QStringLiteral("close"), AppColors::textGrey, 12));
            close->setIconSize(QSize(10, 10));
            close->setFixedSize(18, 18);
            close->setAutoRaise(true);
            close->setFocusPolicy(Qt::NoFocus);
            close->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 9px; background: transparent; }"
                                                "QToolButton:hover { background: " CSS_BORDER "; }"));
            connect(close, &QToolButton::clicked, this, [this] {
                if (onClose)
                    onClose();
            });
            row->addWidget(close);
        }
    }

    // Plain callbacks, as the class has no Q_OBJECT and so no signals of its own. They are
    // assigned after construction and tested before each call.
    std::function<void()> onClick;
    std::function<void()> onClose;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press dragged off the tab before release does not count as a click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }
};

} // namespace

ShellTabStrip::ShellTabStrip(TabsNotifier& tabs, QWidget* parent) : QWidget(parent), m_tabs(&tabs)
{
    setObjectName(QStringLiteral("shellTabStrip"));
    setFixedHeight(stripHeight);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#shellTabStrip { background: " CSS_GREY_BAR "; border-bottom: 1px solid " CSS_BORDER "; }"));

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The row fills the viewport but is not squeezed below its minimum: ten tabs of 120 pixels and
    // the 36 pixel button need at least 1236, and beyond the viewport the row scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_row = new QWidget(m_scroll);
    m_row->setObjectName(QStringLiteral("shellTabRow"));
    m_row->setStyleSheet(QStringLiteral("QWidget#shellTabRow { background: " CSS_GREY_BAR "; }"));
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    m_scroll->setWidget(m_row);
    outer->addWidget(m_scroll, 1);

    connect(&tabs, &StateNotifierBase::changed, this, &ShellTabStrip::rebuild);
    // The signal reports later changes only, so the first row is built by hand, once m_rowLayout
    // exists.
    rebuild();
}

QWidget* ShellTabStrip::tabEntry(int place) const
{
    return place >= 0 && place < m_entries.size() ? m_entries.at(place) : nullptr;
}

void ShellTabStrip::rebuild()
{
    if (!m_tabs)
        return;
    while (QLayoutItem* item = m_rowLayout->takeAt(0)) {
        // Deletion is deferred because a click on one of these very widgets can lead here, with
        // its handler still running. The trailing stretch has no widget.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_entries.clear();

    const TabsState& state = m_tabs->state();
    const QString activeId = state.activeTab().id;
    const bool closable = state.tabs.size() > 1;
    for (int place = 0; place < state.tabs.size(); ++place) {
        const AppTab& tab = state.tabs.at(place);
        auto* entry = new TabEntry(tab, place, tab.id == activeId, closable, m_row);
        // The id is copied: `tab` refers into the state, which may have changed by the time of a
        // click.
        const QString id = tab.id;
        entry->onClick = [this, id] {
            if (m_tabs)
                m_tabs->switchTab(id);
        };
        entry->onClose = [this, id] {
            if (m_tabs)
                m_tabs->closeTab(id);
        };
        m_entries.append(entry);
        m_rowLayout->addWidget(entry);
    }
    // The button sits in the same layout the loop above empties, so it is made anew each time,
    // after the last tab.
    auto* add = new QToolButton(m_row);
    add->setObjectName(QStringLiteral("newTabButton"));
    add->setToolTip(QStringLiteral("New Tab"));
    add->setIcon(shellIcon(QStringLiteral("add"), AppColors::textSecondary, 16));
    add->setFixedSize(36, stripHeight);
    add->setAutoRaise(true);
    add->setFocusPolicy(Qt::NoFocus);
    add->setStyleSheet(QStringLiteral("QToolButton { border: none; border-bottom: 1px solid " CSS_BORDER "; background: transparent; }"
                                      "QToolButton:hover { background: " CSS_BORDER "; }"));
    connect(add, &QToolButton::clicked, this, [this] {
        if (m_tabs)
            m_tabs->openNewTab();
    });
    m_rowLayout->addWidget(add);
    m_rowLayout->addStretch(1);
}

} // namespace kelvora
