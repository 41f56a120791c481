#pragma once

// The bed map's cards as one list model, one delegate that paints a card or a ward's header, and the
// view that flows them: grouped by ward (a header with the ward's occupancy, then its cards of 290 by
// 215) or as one flat grid of cells at most 310 wide. A card's buttons are painted; a click on one, or
// Enter on the current card (its first button), reports the bed and the action. Arrows move between
// cards, stepping over the headers.

#include "features/hms/logic/bed_map_view.h"

#include <QAbstractListModel>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>

namespace kelvora::hms {

enum class BedAction { Admit, Transfer, Discharge, MarkReady };

// The card's buttons, left to right: Transfer and Discharge for an occupied bed, Mark as Ready for one
// being cleaned, Admit Patient for any other.
std::vector<BedAction> bedActions(BedState state);
QString bedActionText(BedAction action);

class BedMapModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HeaderRole = Qt::UserRole + 1, BedRole };

    struct Item {
        bool header = false;
        int ward = 0;
        BedRef bed;
    };

    using QAbstractListModel::QAbstractListModel;

    // Shows the view's groups (a header before each ward's cards) or its flat list. The view must outlive
    // the model's use of it; call again after it changed.
    void show(const BedMapView* view, bool grouped);
    bool grouped() const { return m_grouped; }
    const BedMapView* view() const { return m_view; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const Item& item(int row) const { return m_items[size_t(row)]; }
    // The row of a bed's card, -1 when it is not shown.
    int rowOf(const QString& bedId) const;

private:
    const BedMapView* m_view = nullptr;
    bool m_grouped = true;
    std::vector<Item> m_items;
};

class BedCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int cardWidth = 290;
    static constexpr int cardHeight = 215;
    static constexpr int maxCellWidth = 310;
    static constexpr int gap = 16;
    static constexpr int headerHeight = 64;

    explicit BedCardDelegate(QObject* parent = nullptr);

    // The width of a header row and of a flat grid's cell; the view sets them as it is resized.
    void setWidths(int header, int cell);
    int cellWidth() const { return m_cell; }

    // Beds whose request runs: their buttons are drawn disabled and take no click.
    void setBusy(const QSet<QString>& bedIds) { m_busy = bedIds; }
    bool isBusy(const QString& bedId) const { return m_busy.contains(bedId); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where a card's buttons lie, in the card's rectangle.
    static std::vector<QRect> buttonRects(const QRect& card, int count);

Q_SIGNALS:
    void actionChosen(const QModelIndex& index, kelvora::hms::BedAction action);

private:
    void paintHeader(QPainter* p, const QRect& r, const WardDto& ward) const;
    void paintCard(QPainter* p, const QStyleOptionViewItem& option, const BedDto& bed, const WardDto& ward,
                   BedState state) const;

    int m_header = 600;
    int m_cell = maxCellWidth;
    QSet<QString> m_busy;
};

class BedCardView : public QListView {
    Q_OBJECT
public:
    explicit BedCardView(QWidget* parent = nullptr);

    BedMapModel* bedModel() const { return m_model; }
    BedCardDelegate* cardDelegate() const { return m_delegate; }
    // Lays the cards out again (a new model content or busy beds).
    void refresh();

Q_SIGNALS:
    void actionChosen(const kelvora::hms::BedRef& bed, kelvora::hms::BedAction action);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void updateWidths();
    void choose(const QModelIndex& index, BedAction action);

    BedMapModel* m_model;
    BedCardDelegate* m_delegate;
};

} // namespace kelvora::hms

Q_DECLARE_METATYPE(kelvora::hms::BedAction)
