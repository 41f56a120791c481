#pragma once

// The rows of the sidebar's item list: one screen's entry (icon, label, shortcut badge on hover) and the
// notifications tile with its unread badge. Both report a click through `onClick`.

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace kelvora {

class ShortcutBadge;

struct SidebarEntry {
    QString label;
    QString icon;
    QString shortcut;  // empty: no badge
    int navIndex = -1; // -1: a divider
    bool administratorsOnly = false;
};

// One row of the item list: icon, label (one line, cut with "…"), and the shortcut badge while the
// pointer is over it.
class SidebarItem : public QWidget {
public:
    SidebarItem(const SidebarEntry& entry, QWidget* parent);

    const SidebarEntry& entry() const { return m_entry; }
    bool isHovered() const { return m_hovered; }
    bool isSelected() const { return m_selected; }
    ShortcutBadge* badge() const { return m_badge; }

    void setSelected(bool selected);
    // Hovered while the pointer is over the part of the row in sight: for when the list moved under a
    // pointer that stayed put (a wheel turn), which brings no enter or leave event.
    void followPointer();

    std::function<void()> onClick;

protected:
    void enterEvent(QEnterEvent*) override { setHovered(true); }
    void leaveEvent(QEvent*) override { setHovered(false); }
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void setHovered(bool hovered);
    void refresh();

    SidebarEntry m_entry;
    QLabel* m_icon = nullptr;
    QLabel* m_label = nullptr;
    ShortcutBadge* m_badge = nullptr;
    bool m_hovered = false;
    bool m_selected = false;
};

// The bell with its unread badge; never marked as selected.
class NotificationTile : public QWidget {
public:
    explicit NotificationTile(QWidget* parent);

    void setCount(int count);

    QLabel* badge() const { return m_badge; }
    std::function<void()> onClick;

protected:
    void resizeEvent(QResizeEvent*) override { placeBadge(); }
    void enterEvent(QEnterEvent*) override { m_hovered = true; refresh(); }
    void leaveEvent(QEvent*) override { m_hovered = false; refresh(); }
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void placeBadge();
    void refresh();

    QLabel* m_icon = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_badge = nullptr;
    bool m_hovered = false;
};

} // namespace kelvora
