#pragma once

// The notification centre's list: one model row per notification and, while more pages are left, one
// end row (a spinner, or "Retry" after a failed page). Cards are painted by a delegate; the view takes a
// card dragged from right to left as a deletion and the list pulled down from its top as a refresh.

#include "features/notifications/models/notification_item.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QPixmap>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace kelvora {

class NotificationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class EndRow { None, Spinner, Retry };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Takes the list as it is now: a page added at the end is inserted, a card that came back changed
    // (read, or another title, message, severity or time under the same id) repaints its row, a removed
    // card leaves; anything else resets the model.
    void setItems(const std::vector<NotificationItem>& items, EndRow end);

    // Null for the end row.
    const NotificationItem* item(int row) const;
    bool isEndRow(int row) const { return row == int(m_items.size()) && m_end != EndRow::None; }
    EndRow endRow() const { return m_end; }

private:
    std::vector<NotificationItem> m_items;
    EndRow m_end = EndRow::None;
};

class NotificationCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Every row, the end row too, is as tall as a card: the view then lays out a long list without
    // asking each row its size.
    static constexpr int kCardHeight = 84;

    // now: the clock the "5m ago" texts are taken from; swipe: how far the row is dragged (<= 0).
    NotificationCardDelegate(std::function<QDateTime()> now, std::function<int(int row)> swipe, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The card and its close mark inside a row's rectangle.
    static QRect cardRect(const QRect& row);
    static QRect closeRect(const QRect& row);
    static QRect retryRect(const QRect& row);
    // The colour of a severity ("Critical" red, "Warning" amber, anything else blue; exact case).
    static QColor severityColour(const QString& severity);
    // The type's icon name ("Expiry" clock, "LowStock" box, anything else bell; exact case).
    static QString typeIcon(const QString& type);

private:
    // Icons drawn once per name and colour: drawing one from its shapes costs more than a card.
    QPixmap icon(const QString& name, const QColor& colour, int size) const;

    std::function<QDateTime()> m_now;
    std::function<int(int)> m_swipe;
    mutable QHash<QString, QPixmap> m_icons;
};

class NotificationListView : public QListView {
    Q_OBJECT
public:
    explicit NotificationListView(QWidget* parent = nullptr);

    // How far the row is dragged to the left now (0 unless it is the row being dragged).
    int swipeOffset(int row) const { return row == m_dragRow ? m_dragDx : 0; }
    // Whether the end row stands inside the viewport.
    bool endRowInView() const;

Q_SIGNALS:
    void cardClicked(int row);
    void closeClicked(int row);
    void swiped(int row);
    void retryClicked();
    void pulledDown();
    // The view scrolled or was resized: the end row may have come into view.
    void viewMoved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Drag { None, Undecided, Swipe, Pull };
    Drag m_drag = Drag::None;
    QPoint m_pressAt;
    int m_dragRow = -1;
    int m_dragDx = 0;
    int m_pull = 0;
};

} // namespace kelvora
