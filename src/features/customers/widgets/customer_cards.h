#pragma once

// The customer list's cards (a PartyListView over the loaded customers): the delegate that paints what a
// card shows inside its frame and says where its controls stand; a click on a card's body opens the
// customer's history. A card: in selection mode a checkbox; the avatar (purple for wholesale customers); the
// name with its "B2B" and "Inactive" badges, the phone and email, the business; at the right the total
// bought, the invoice count and "Since" the date the customer was made; the menu button.

#include "features/customers/models/customer_models.h"
#include "models/customer.h"
#include "widgets/party_cards.h"

namespace kelvora {

inline QString partyCardName(const Customer& customer)
{
    return customer.name.value_or(QString());
}

class CustomerCardDelegate : public PartyItemDelegate<Customer> {
public:
    static constexpr int rowHeight = 104; // a card and the gap under it

    explicit CustomerCardDelegate(const PartyItemModel<Customer>* model, QObject* parent = nullptr)
        : PartyItemDelegate(model, rowHeight, parent)
    {
    }

    PartyCardGeometry cardGeometry(const QRect& item, bool selectionMode) const override;

protected:
    void paintContent(QPainter* p, const PartyCardGeometry& g, int row) const override;
};

} // namespace kelvora
