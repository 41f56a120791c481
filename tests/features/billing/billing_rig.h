#pragma once

// A billing state holder wired as the application wires it: the tenant database, the billing service
// over the shared client, the session service on its own preferences file, a stand-in server.

#include "billing_test_support.h"
#include "services/local_db/sync_fixture.h"

#include "features/billing/providers/billing_provider.h"
#include "services/preferences.h"
#include "services/secret_store.h"
#include "services/session_service.h"
#include "support/shown.h"

namespace kelvora::test {

using kelvora::testing::showActive;
using kelvora::testing::shownTopLevel;

struct BillingRig : SyncRig {
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<SessionService> session;
    std::unique_ptr<BillingNotifier> notifier;

    BillingRig()
    {
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.json")),
                                              std::make_shared<MemorySecretStore>());
        session = std::make_unique<SessionService>(*prefs);
        notifier = std::make_unique<BillingNotifier>(*billing, *db, sessionLookup());
    }

    std::function<SessionService&()> sessionLookup()
    {
        return [this]() -> SessionService& { return *session; };
    }

    // A medicine on the server and in the local inventory copy; units: strips and boxes of ten. An
    // `expiry` of null is a batch without an expiry date.
    json addMedicine(const QString& name, double stock, const QString& schedule = QStringLiteral("General"),
                     const json& expiry = "2028-06-30T00:00:00")
    {
        json body{{"name", ss(name)},
                  {"manufacturer", "Acme"},
                  {"batchNumber", "B42"},
                  {"expiryDate", expiry},
                  {"mrpPrice", 12.0},
                  {"sellingPrice", 10.0},
                  {"purchasePrice", 6.0},
                  {"gstPercent", 12.0},
                  {"stockQuantity", stock},
                  {"schedule", ss(schedule)},
                  {"unit", "Strip"},
                  {"unitOptions", kStripBox}};
        const auto reply = server.sendJson("POST", QStringLiteral("/api/medicine"), body, token);
        if (reply.status != 201)
            throw std::runtime_error("medicine not created");
        json medicine = reply.json();
        await(db->upsertInventoryItem(medicine));
        return medicine;
    }

    // The local search row of a medicine, as the grouped search hands it over.
    json searchRow(const QString& name)
    {
        const Rows rows = await(db->searchInventory(name));
        if (rows.isEmpty())
            throw std::runtime_error("not in the local inventory");
        json row;
        for (auto it = rows.first().cbegin(); it != rows.first().cend(); ++it)
            row[ss(it.key())] = it.value().isNull() ? json(nullptr) : json(ss(it.value().toString()));
        return row;
    }

    double localStock(const QString& id)
    {
        localdb::DbWorker::instance().drain();
        localdb::Connection c(db->filePath());
        return c.query(QStringLiteral("SELECT stockQuantity FROM inventory_fts WHERE id = ?"), {id})
            .value(0)
            .value(QStringLiteral("stockQuantity"))
            .toDouble();
    }

    double serverStock(const QString& id)
    {
        return server.send("GET", QStringLiteral("/api/medicine/") + id, {}, token).json()["stockQuantity"].get<double>();
    }

    Rows queuedRows()
    {
        await(db->init());
        localdb::DbWorker::instance().drain();
        localdb::Connection c(db->filePath());
        return c.query(QStringLiteral("SELECT * FROM offline_invoices ORDER BY rowid"));
    }

    void add(const json& row) { await(notifier->addMedicineToCart(MedicineRow::fromJson(row))); }
    std::optional<json> checkout() { return await(notifier->checkout()); }
};

inline QString idOf(const json& object) { return QString::fromStdString(object["id"].get<std::string>()); }

} // namespace kelvora::test
