#pragma once

// The inventory list's cards, one per medicine (batch): the model over the loaded page, the delegate that
// paints a card and says where its controls stand, and the list view that reports clicks on them. A card
// keeps nothing of its own: what its controls do, the screen decides; it changes when the page is shown
// again from newer records.
//
// A card, top to bottom: in selection mode a checkbox; the medication tile, the name, the generic name
// and the source line (category • manufacturer • "Sup: " supplier); one status badge at the right; a
// divider; the rack location; then the selling price, the expiry and the stock, the Allow Billing switch
// (only for a batch billing would refuse: expired, or no stock) and the History, Edit and Delete buttons.
// From a content width of 400 pixels the figures and the buttons stand in one row, below it in two.
// A card's frame turns from unselected (white, thin grey border) to selected (a faint teal tint, a 2-pixel
// teal border) and back over 200 ms on the clock.

#include "features/inventory/providers/inventory_page_cache.h"
#include "widgets/card_list_view.h"

#include <chrono>

#include <QAbstractListModel>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QSet>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

namespace kelvora {

enum class MedicineCardPart {
    None = CardListView::noPart,
    Card = CardListView::cardPart,
    Checkbox,
    AllowBilling,
    History,
    Edit,
    Delete
};

// The one status badge of a card: expired first, then low stock, then expiring; none otherwise.
struct MedicineBadge {
    QString text;
    QColor foreground;
    QColor background;
};
std::optional<MedicineBadge> medicineBadge(const MedicineListItemDto& m);

// Whether the card offers the Allow Billing switch: the batch is expired or has nothing in stock.
bool offersAllowBilling(const MedicineListItemDto& m);

struct MedicineCardGeometry {
    QRect card;
    QRect checkbox; // empty outside selection mode
    QRect tile;
    QRect title;    // name, generic name and source line
    QRect badge;    // where a badge may stand (its width follows its text)
    QRect rack;
    int dividerY = 0;
    QRect price;
    QRect expiry;
    QRect stock;
    QRect allowBilling; // the caption and the switch; empty when the switch is not offered
    QRect toggle;       // the switch itself
    QRect history;      // empty without a History button
    QRect edit;
    QRect remove;
    bool oneRow = true;

    MedicineCardPart partAt(const QPoint& pos) const;
};

class ClockTransitions;

class MedicineListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds selectionChange{200};

    explicit MedicineListModel(QObject* parent = nullptr);

    // Cards whose selection changes from the rows shown before turn over `selectionChange`.
    void show(MedicineRows medicines, QSet<QString> selected, bool selectionMode);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int medicineCount() const { return int(m_medicines->size()); }
    const MedicineListItemDto& medicine(int row) const { return m_medicines->at(size_t(row)); }
    bool selectionMode() const { return m_selectionMode; }
    bool isSelected(int row) const;
    // How far the card of `row` has turned towards selected: 0 unselected .. 1 selected.
    double selectionAmount(int row) const;
    // Moves while a card's selection turns; the view repaints on each step.
    ClockTransitions* selectionTransitions() const { return m_turning; }
    // Counts the lists shown: a card painted before the last show() may show an older record.
    quint64 showing() const { return m_showing; }

private:
    ClockTransitions* m_turning;
    quint64 m_showing = 0;
    MedicineRows m_medicines = noMedicines();
    QSet<QString> m_selected;
    bool m_selectionMode = false;
};

class MedicineCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The card stands this far inside its row, and its content this far inside the card.
    static constexpr int outerMargin = 16;
    static constexpr int padding = 14;
    // From this content width, figures and buttons stand in one row.
    static constexpr int oneRowFrom = 400;
    static constexpr int oneRowHeight = 178;
    static constexpr int twoRowHeight = 218;

    MedicineCardDelegate(const MedicineListModel* model, QObject* parent = nullptr);

    // The content width of a card in a row this wide.
    static int contentWidth(int rowWidth) { return rowWidth - 2 * outerMargin - 2 * padding; }
    static int rowHeight(int rowWidth) { return contentWidth(rowWidth) >= oneRowFrom ? oneRowHeight : twoRowHeight; }
    static MedicineCardGeometry geometry(const QRect& item, bool selectionMode, bool withHistory, bool withSwitch);

    void setRowWidth(int width) { m_rowWidth = width; }
    int rowWidth() const { return m_rowWidth; }
    void setWithHistory(bool withHistory) { m_withHistory = withHistory; }
    bool withHistory() const { return m_withHistory; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintCard(QPainter* p, const QRect& item, const MedicineListItemDto& m, bool selected, double selectedAmount,
                   bool current) const;

    // The cards on show, as painted: a frame of scrolling paints only the card coming into view and
    // copies the others (its text laid out, its shapes filled) instead of painting every card again.
    // Dropped by age, kept to about a viewport's worth.
    struct PaintedCard {
        quint64 showing = 0;
        int row = -1;
        QSize size;
        qreal ratio = 1;
        bool selected = false;
        bool current = false;
        bool selectionMode = false;
        bool withHistory = false;
        QPixmap pixmap;
        quint64 used = 0;
    };
    mutable std::vector<PaintedCard> m_painted;
    mutable quint64 m_paints = 0;

    const MedicineListModel* m_model;
    struct Fonts {
        QFont name, small, rack, caption, value, valueBold, badge, switchCaption;
    };
    const Fonts m_fonts;
    int m_rowWidth = 800;
    bool m_withHistory = false;
};

// The cards of the inventory. Besides the mouse: Up and Down move between cards, Space selects the
// card (as its checkbox does) and Enter opens it for editing.
class MedicineListView : public CardListView {
    Q_OBJECT
public:
    explicit MedicineListView(MedicineListModel* model, QWidget* parent = nullptr);

    MedicineCardGeometry cardGeometry(int row) const;
    MedicineListModel* medicines() const { return m_model; }
    MedicineCardDelegate* delegate() const { return m_delegate; }
    // Room under the last card (for a bar laid over the foot of the list).
    void setBottomMargin(int pixels) { setViewportMargins(0, 0, 0, pixels); }

Q_SIGNALS:
    void partClicked(int row, kelvora::MedicineCardPart part);

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int) const override { return false; }
    void setSpinnerAngle(int) override {}
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MedicineListModel* m_model;
    MedicineCardDelegate* m_delegate;
};

} // namespace kelvora
