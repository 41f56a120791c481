#pragma once

// What the delivery challans' route files share: challan.cpp (the outgoing challans, the registration of
// every challan route and the demo challans), incoming_challans.cpp (the incoming challans) and
// challan_reconciliation.cpp (reconciling an incoming challan with its bill, and undoing it).

#include "core/http.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvora::server {

struct ServerContext;

namespace challans {

inline const QString kChallans = QStringLiteral("challans");
inline const QString kPurchases = QStringLiteral("purchases");
inline const QString kMedicines = QStringLiteral("medicines");

inline bool isIncoming(const json& doc) { return textField(doc, "challanType") == QLatin1String("Incoming"); }

// --- challan.cpp ---------------------------------------------------------------------------------------

// A challan line with its value, GST halves and total worked out to the paisa, as the client works a
// bill's line; and a challan's subTotal, gstAmount and totalValue, the sums of its lines.
json pricedLine(json line);
void total(json& challan);

// --- incoming_challans.cpp -----------------------------------------------------------------------------

// Makes the incoming challan of each purchase saved as a delivery challan that has none yet.
void adoptChallanPurchases(ServerContext& ctx, const QString& tenant);

// A medicine's stock moved by `units`, below 0 if need be (with `line`, its batch and expiry written onto
// the medicine); and a line's units, its quantity and free quantity.
void moveStock(ServerContext& ctx, const QString& tenant, const QString& medicineId, double units,
               const json* line = nullptr);
double units(const json& line);

// A pending challan after an edit of its own purchase (PUT /api/purchase/{id}) that keeps it a delivery
// challan: the challan is that purchase's goods, so it takes the purchase's lines (and their stock), its
// totals, its supplier and its date.
void followOwnPurchase(ServerContext& ctx, const QString& tenant, json challan, const json& purchase);

// An update (PUT /api/challan/incoming/{id}) and a delete of the incoming challan `challan`.
Response updateIncoming(ServerContext& ctx, const QString& tenant, json challan, const json& body);
Response deleteIncoming(ServerContext& ctx, const QString& tenant, const json& challan);

// A row of the incoming challans' list.
json incomingRow(const json& doc);

// A request on the incoming challan named in the path (404 when there is none), and one that also needs a
// JSON object as its body (400 without one).
Response onIncoming(ServerContext& ctx, Request& request, const std::function<Response(json)>& then);
Response onIncomingWithBody(ServerContext& ctx, Request& request,
                            const std::function<Response(json, const json&)>& then);

// --- challan_reconciliation.cpp ------------------------------------------------------------------------

// Whether the challan is reconciled, and the purchase its reconciliation made of the bill (empty when
// there is none).
bool isReconciled(const json& challan);
QString billPurchaseOf(const json& challan);

// What the reconciliation moved of each medicine's stock ({medicineId, quantity, made}), that stock
// moved back, and the medicines it made removed once back at 0.
json reconciledStock(ServerContext& ctx, const QString& tenant, const json& challan);
void undoReconciledStock(ServerContext& ctx, const QString& tenant, const json& moves);
void dropMadeMedicines(ServerContext& ctx, const QString& tenant, const json& moves);

// The 409 refusing to remove purchases while debit notes or payments stand on one of them; `action` is
// what is refused ("unreconciled", "deleted").
std::optional<Response> refusedWhileSettled(ServerContext& ctx, const QString& tenant, const QStringList& purchaseIds,
                                            const QString& action);

// POST /api/challan/incoming/{id}/reconcile and .../unreconcile on the incoming challan `challan`.
Response reconcile(ServerContext& ctx, const QString& tenant, json challan, const json& body);
Response unreconcile(ServerContext& ctx, const QString& tenant, json challan);

}  // namespace challans
}  // namespace kelvora::server
