#pragma once

// The supplier list's cards: the model (the loaded suppliers, then a spinner row while a page loads), the
// delegate that paints a card and says where its controls stand, and the list view that reports clicks
// on them. A card: in selection mode a checkbox; the avatar (accent for an active supplier, grey for an
// inactive one); the name with the contact person under it; the "Active"/"Inactive" badge; the menu
// button; under a divider the phone, email and GST number, then what was purchased, paid and is
// outstanding (red above 0) in whole rupees, and at the right how many medicines come from the supplier.

#include "features/suppliers/models/supplier_models.h"
#include "widgets/party_cards.h"

namespace kelvora {

using SupplierCardPart = PartyCardPart;
using SupplierCardGeometry = PartyCardGeometry;

inline QString partyCardName(const SupplierResponse& supplier)
{
    return supplier.name;
}

class SupplierListModel : public PartyItemModel<SupplierResponse> {
    Q_OBJECT
public:
    using PartyItemModel::PartyItemModel;

    int supplierCount() const { return partyCount(); }
    const SupplierResponse& supplier(int row) const { return party(row); }
};

class SupplierCardDelegate : public PartyCardDelegate {
public:
    static constexpr int rowHeight = 156; // a card and the gap under it

    explicit SupplierCardDelegate(const SupplierListModel* model, QObject* parent = nullptr)
        : PartyCardDelegate(model, rowHeight, parent)
    {
    }

    static SupplierCardGeometry geometry(const QRect& item, bool selectionMode);
    PartyCardGeometry cardGeometry(const QRect& item, bool selectionMode) const override
    {
        return geometry(item, selectionMode);
    }

protected:
    void paintContent(QPainter* p, const PartyCardGeometry& g, int row) const override;
};

// The cards of the supplier list; a card's body is clicked only to select it.
class SupplierListView : public PartyListView {
    Q_OBJECT
public:
    explicit SupplierListView(SupplierListModel* model, QWidget* parent = nullptr);

    SupplierListModel* suppliers() const { return static_cast<SupplierListModel*>(partyModel()); }
};

} // namespace kelvora
