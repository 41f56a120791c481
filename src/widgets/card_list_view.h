#pragma once

// A scrolling list of cards painted by a delegate (never a widget per row). A click on a card names the
// control of the card it hit; pressing and holding a card (or its context menu) is a long press; a
// spinner row at the end turns while shown; and the distance to the end of the list is reported as the
// user scrolls, for the next page. What a card's controls are, and which row is the spinner, the list
// of each screen says.

#include <QListView>

class QPainter;
class QVariantAnimation;

namespace kelvora {

class Timer;

class CardListView : public QListView {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    // What partAt gives outside any card, and for a card's body.
    static constexpr int noPart = 0;
    static constexpr int cardPart = 1;

    explicit CardListView(QWidget* parent = nullptr);

    // The distance in pixels from what is shown to the end of the list.
    int pixelsToEnd() const;
    // Room under the last card (for a bar laid over the foot of the list).
    void setViewportBottomMargin(int pixels) { setViewportMargins(0, 0, 0, pixels); }

    // The end-of-list spinner as the lists' delegates paint it: a faint ring and an arc turned by
    // `degrees`, centred in `item`.
    static void paintSpinner(QPainter* painter, const QRect& item, int degrees);

Q_SIGNALS:
    void cardClicked(int row, int part);
    void longPressed(int row);
    // The user scrolled (or the list grew while scrolled): how far the end of the list is now.
    void scrolled(int pixelsToEnd);

protected:
    // The control of the card of `row` under `pos` (in the viewport): noPart, cardPart or one of the
    // list's own.
    virtual int partAt(int row, const QPoint& pos) const = 0;
    virtual bool isSpinnerRow(int row) const = 0;
    // Whether a click on a card's body does something now (the hand cursor shows it).
    virtual bool bodyIsClickable() const { return false; }
    // The spinner's turn, 0..359, for the delegate to paint.
    virtual void setSpinnerAngle(int degrees) = 0;
    // The model was reset: the held press ends and the spinner follows the rows.
    void rowsChanged();
    // The keys of a list of `cards` cards (the spinner row after them): Enter clicks the current card,
    // Space its `checkboxPart`, the menu key or Shift+F10 its `menuPart`; Up and Down move between the
    // cards, starting at the first, never onto the spinner. True when the key was taken.
    bool cardKey(QKeyEvent* event, int cards, int checkboxPart, int menuPart);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void setModel(QAbstractItemModel* model) override;

private:
    int cardRowAt(const QPoint& pos) const;
    void updateSpinner();
    bool lastRowIsSpinner() const;

    Timer* m_hold;
    QVariantAnimation* m_spin;
    int m_pressRow = -1;
    QPoint m_pressPos;
    bool m_longPressed = false;
};

// A list of cards with no spinner row, whose card body always clicks and whose keys are cardKey's
// without a checkbox or a menu part. The list of a screen sets its model and delegate and says where
// its cards' controls are.
class PlainCardListView : public CardListView {
    Q_OBJECT
public:
    explicit PlainCardListView(QWidget* parent = nullptr);

protected:
    bool isSpinnerRow(int) const override { return false; }
    bool bodyIsClickable() const override { return true; }
    void setSpinnerAngle(int) override {}
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace kelvora
