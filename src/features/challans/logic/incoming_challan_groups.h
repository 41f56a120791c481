#pragma once

// The incoming list grouped by supplier: the pending challans of each supplier (the largest groups
// first, equal ones in the order their supplier first appears), then the challans already reconciled.
// Names are compared as they are written; an empty name is a group of its own.

#include "features/challans/models/challan_models.h"

#include <QString>

#include <vector>

namespace kelvora {

struct SupplierChallanGroup {
    QString supplierName;
    std::vector<int> challans; // indexes into the list, in list order
    double totalValue = 0;
    int itemsCount = 0;

    bool isBulk() const { return challans.size() > 1; }
};

struct IncomingChallanGroups {
    std::vector<SupplierChallanGroup> pending;
    std::vector<int> reconciled; // indexes of the challans that are not pending, in list order
};

IncomingChallanGroups groupIncomingChallans(const std::vector<IncomingChallanListItem>& challans);

// "3 challans • 02 Mar – 14 Mar"; one challan shows its day alone.
QString supplierGroupLine(const SupplierChallanGroup& group, const std::vector<IncomingChallanListItem>& challans);

} // namespace kelvora
