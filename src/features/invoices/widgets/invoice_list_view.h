#pragma once

// The scrolling list of invoice cards: a click on a card's control names that control (CardPart).

#include "features/invoices/widgets/invoice_card_delegate.h"
#include "widgets/card_list_view.h"

namespace kelvora {

class InvoiceListModel;

class InvoiceListView : public CardListView {
    Q_OBJECT
public:
    InvoiceListView(InvoiceListModel* model, QWidget* parent = nullptr);

    InvoiceCardDelegate* cardDelegate() const { return m_delegate; }
    // Where the controls of the card of `row` stand, in the viewport.
    InvoiceCardGeometry cardGeometry(int row) const;

Q_SIGNALS:
    void partClicked(int row, kelvora::CardPart part);

protected:
    int partAt(int row, const QPoint& pos) const override;
    bool isSpinnerRow(int row) const override;
    bool bodyIsClickable() const override;
    void setSpinnerAngle(int degrees) override { m_delegate->setSpinnerAngle(degrees); }
    bool viewportEvent(QEvent* event) override;

private:
    InvoiceListModel* m_model;
    InvoiceCardDelegate* m_delegate;
};

} // namespace kelvora
