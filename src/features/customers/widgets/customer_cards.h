#pragma once

// The customer list's cards: the model (the loaded customers, then a spinner row while a page loads),
// the delegate that paints a card and says where its controls stand, and the list view that reports
// clicks on them. A card: in selection mode a checkbox; the avatar (purple for wholesale customers); the
// name with its "B2B" and "Inactive" badges, the phone and email, the business; at the right the total
// bought, the invoice count and "Since" the date the customer was made; the menu button.

#include "features/customers/models/customer_models.h"
#include "models/customer.h"
#include "widgets/party_cards.h"

namespace kelvora {

using CustomerCardPart = PartyCardPart;
using CustomerCardGeometry = PartyCardGeometry;

inline QString partyCardName(const Customer& customer)
{
    return customer.name.value_or(QString());
}

class CustomerListModel : public PartyItemModel<Customer> {
    Q_OBJECT
public:
    using PartyItemModel::PartyItemModel;

    int customerCount() const { return partyCount(); }
    const Customer& customer(int row) const { return party(row); }
};

class CustomerCardDelegate : public PartyCardDelegate {
public:
    static constexpr int rowHeight = 104; // a card and the gap under it

    explicit CustomerCardDelegate(const CustomerListModel* model, QObject* parent = nullptr)
        : PartyCardDelegate(model, rowHeight, parent)
    {
    }

    static CustomerCardGeometry geometry(const QRect& item, bool selectionMode);
    PartyCardGeometry cardGeometry(const QRect& item, bool selectionMode) const override
    {
        return geometry(item, selectionMode);
    }

protected:
    void paintContent(QPainter* p, const PartyCardGeometry& g, int row) const override;
};

// The cards of the customer list; a click on a card's body opens the customer's history.
class CustomerListView : public PartyListView {
    Q_OBJECT
public:
    explicit CustomerListView(CustomerListModel* model, QWidget* parent = nullptr);

    CustomerListModel* customers() const { return static_cast<CustomerListModel*>(partyModel()); }
};

} // namespace kelvora
