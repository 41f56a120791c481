#pragma once

// The supplier list's cards (a PartyListView over the loaded suppliers): the delegate that paints what a
// card shows inside its frame and says where its controls stand; a card's body is clicked only to select
// it. A card: in selection mode a checkbox; the avatar (accent for an active supplier, grey for an
// inactive one); the name with the contact person under it; the "Active"/"Inactive" badge; the menu
// button; under a divider the phone, email and GST number, then what was purchased, paid and is
// outstanding (red above 0) in whole rupees, and at the right how many medicines come from the supplier.

#include "features/suppliers/models/supplier_models.h"
#include "widgets/party_cards.h"

namespace kelvora {

inline QString partyCardName(const SupplierResponse& supplier)
{
    return supplier.name;
}

class SupplierCardDelegate : public PartyItemDelegate<SupplierResponse> {
public:
    static constexpr int rowHeight = 156; // a card and the gap under it

    explicit SupplierCardDelegate(const PartyItemModel<SupplierResponse>* model, QObject* parent = nullptr)
        : PartyItemDelegate(model, rowHeight, parent)
    {
    }

    PartyCardGeometry cardGeometry(const QRect& item, bool selectionMode) const override;

protected:
    void paintContent(QPainter* p, const PartyCardGeometry& g, int row) const override;
};

} // namespace kelvora
