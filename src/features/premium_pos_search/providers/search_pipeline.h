#pragma once

// The steps of the grouped medicine search between the local store's rows and the product list: stock
// less what the cart holds, the hide rule, the master-list merge, grouping and order; plus the texts of
// the details panel.

#include "core/clock.h"
#include "models/billing_state.h"
#include "features/premium_pos_search/models/product_group.h"

#include <QList>
#include <QSet>
#include <QVariantMap>

namespace kelvora::pos_search {

// Inventory rows (as the local store gives them) into batch rows: available stock after the cart,
// stored stock as originalStock; rows out of stock or expired are dropped unless billing is allowed.
std::vector<MedicineRow> batchRows(const QList<QVariantMap>& inventoryRows, const BillingState& cart,
                                   const QDateTime& now = Clock::now());
// One inventory row of the store as a batch row: the stored stock as originalStock, stockQuantity what
// is left of it after `held` base units.
MedicineRow batchRow(const QVariantMap& stored, double held);
// Master rows appended after the batch rows, each name (lower-cased) only once.
std::vector<MedicineRow> withMasterItems(std::vector<MedicineRow> batchRows, const QList<QVariantMap>& masterRows);
// Whether a master row of this name joins rows whose names are `listed`: only a name (lower-cased) not
// listed yet, which then is.
bool listsMasterName(QSet<QString>& listed, const QString& name);
// Rows into product groups in order of first appearance.
std::vector<ProductGroup> groupRows(const std::vector<MedicineRow>& rows);
// Inventory before master, names beginning with the typed text first, then by name.
void sortGroups(std::vector<ProductGroup>& groups, const QString& typed);

// The whole pipeline of one search from the store's two answers.
std::vector<ProductGroup> buildResults(const QString& typed, const QList<QVariantMap>& inventoryRows,
                                       const QList<QVariantMap>& masterRows, bool showMasterData,
                                       const BillingState& cart, const QDateTime& now = Clock::now());

// An expiry value as a moment: a date without a time is the start of that day (local time).
std::optional<QDateTime> expiryMoment(const std::optional<QString>& text);
bool isExpiring(const std::optional<QString>& expiry, const QDateTime& now = Clock::now());
// (base − cost) / base as "25.0%", or "-".
QString calculateMargin(const MedicineRow& row);
// 12, 2.5, 0.33
QString totalText(double value);
// 12, 2.5 (one decimal)
QString stockBoxText(double value);

} // namespace kelvora::pos_search
