#pragma once

// The scrolling list of invoice cards. A click on a card's control names that control; pressing and
// holding a card (or its context menu) is a long press; the end-of-list spinner turns while shown; and
// the distance to the end of the list is reported as the user scrolls, for the next page.

#include "features/invoices/widgets/invoice_card_delegate.h"

#include <QListView>

class QVariantAnimation;

namespace kelvora {

class InvoiceListModel;
class Timer;

class InvoiceListView : public QListView {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    InvoiceListView(InvoiceListModel* model, QWidget* parent = nullptr);

    InvoiceCardDelegate* cardDelegate() const { return m_delegate; }
    // Where the controls of the card of `row` stand, in the viewport.
    InvoiceCardGeometry cardGeometry(int row) const;
    // The distance in pixels from what is shown to the end of the list.
    int pixelsToEnd() const;

Q_SIGNALS:
    void partClicked(int row, kelvora::CardPart part);
    void longPressed(int row);
    // The user scrolled (or the list grew while scrolled): how far the end of the list is now.
    void scrolled(int pixelsToEnd);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int cardRowAt(const QPoint& pos) const;
    void updateSpinner();
    void rowsChanged();

    InvoiceListModel* m_model;
    InvoiceCardDelegate* m_delegate;
    Timer* m_hold;
    QVariantAnimation* m_spin;
    int m_pressRow = -1;
    QPoint m_pressPos;
    bool m_longPressed = false;
};

} // namespace kelvora
