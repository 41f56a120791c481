#pragma once

// What the purchase route files share: purchase.cpp (the list, reads, create, edit, delete, payments, the
// postings and the registration of every purchase route), purchase_lines.cpp (a purchase's lines and the
// stock they move), purchase_edit_rules.cpp (the rules an edit is held to) and purchase_demo.cpp (the
// demo bills).

#include "core/http.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace kelvora::server {

struct ServerContext;

namespace purchases {

inline const QString kPurchases = QStringLiteral("purchases");
inline const QString kSuppliers = QStringLiteral("suppliers");
inline const QString kMedicines = QStringLiteral("medicines");
inline const QString kFinalBill = QStringLiteral("Final Bill");
inline const QString kChallan = QStringLiteral("Delivery Challan");

// --- purchase_lines.cpp --------------------------------------------------------------------------------

// The line's amounts, by the same steps as the client's calculation.
struct LineMoney {
    double taxable = 0, gst = 0, total = 0;
};
LineMoney lineMoney(const json& line);

// Checks a create or update body; fills `supplier`.
std::optional<Response> checkPurchase(ServerContext& ctx, const QString& tenant, const json& body, json& supplier);

// The stored batch a line's units go to (see addStock, purchase_lines.cpp), none when the line makes a
// new one; and then the batch of the same medicine the new one is copied from, if any.
struct LineBatch {
    std::optional<json> medicine;
    std::optional<json> model;
};
LineBatch batchOfLine(ServerContext& ctx, const QString& tenant, const json& line);

// Takes back what a purchase added to the stock (`keep`: for an edit, whose new lines are added next);
// after an edit, the medicines the old purchase made that are left at 0 go, and each batch's net change
// is recorded.
void takeBackStock(ServerContext& ctx, const QString& tenant, const json& purchase, bool keep);
void settleTakenBack(ServerContext& ctx, const QString& tenant, const json& previous, const json& edited,
                     const std::map<QString, double>& stockBefore);

// The stored purchase made from a checked body, its lines' units added to the stock; `previous` for an
// edit.
json buildPurchase(ServerContext& ctx, const QString& tenant, const json& body, const json& supplier,
                   const json* previous, bool quiet = false);

// --- purchase_edit_rules.cpp ---------------------------------------------------------------------------

// A request's purchase without what only its debit notes set on its lines.
void dropReturnedCounts(json& body);

// The refusal of an edit that would leave the debit notes against the purchase (`notes`) short (what went
// back of each line is carried onto `edit`'s lines), or the payments recorded on it; and what those
// payments add up to.
std::optional<Response> refusedAgainstDebitNotes(ServerContext& ctx, const QString& tenant, const json& existing,
                                                 json& edit, const std::vector<json>& notes);
std::optional<Response> refusedAgainstPayments(const json& existing, const json& edit);
double paidSince(const json& purchase);

// --- purchase_demo.cpp ---------------------------------------------------------------------------------

void seedPurchaseDemo(ServerContext& ctx);

}  // namespace purchases
}  // namespace kelvora::server
