/*
 * Builds the client side of synchronisation on a temporary tenant database and a local server, and
 * lets a test look at both ends. A test makes a SyncRig, stores sales with queueSale, runs the
 * synchroniser itself, then compares the local row from invoiceRow with what serverInvoices
 * reports. The row id is also sent as the sale's offlineId, which ties the two together.
 */
#pragma once

// A tenant database, the services the synchroniser drives and a stand-in server, wired as the
// application wires them, for the synchroniser's tests.

#include "store_fixture.h"
#include "support/test_server.h"

#include "services/billing_service.h"
#include "services/inventory_service.h"
#include "services/invoice_service.h"
#include "services/api_client.h"
#include "features/sync/services/sync_service.h"
#include "support/await.h"

#include <QUuid>

namespace kelvora::test {

using kelvora::testing::TestServer;

// Members are destroyed in reverse order, so the synchroniser goes before the services, database
// and client it refers to, and the folder and server go last. Keep that order when adding a
// member.
struct SyncRig {
    TestServer server;
    QTemporaryDir dir;
    QString token;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<DatabaseService> db;
    std::unique_ptr<BillingService> billing;
    std::unique_ptr<InventoryService> inventory;
    std::unique_ptr<InvoiceService> invoices;
    std::unique_ptr<SyncService> sync;

    // `tune` changes the shared client's options before it is made (shorter limits, say).
    explicit SyncRig(const QString& tenant = QStringLiteral("greenlife"),
                     const std::function<void(ApiClient::Options&)>& tune = {})
    {
        if (!server.start())
            throw std::runtime_error("the stand-in server did not start");
        token = server.accessToken(TestServer::kAdminEmail);
        ApiClient::Options options;
        options.baseUrl = server.baseUrl();
        options.connectTimeout = std::chrono::milliseconds(3000);
        if (tune)
            tune(options);
        ApiClient::Session session;
        // Reads the member on each call, so a test that assigns a new token changes what later
        // requests send.
        session.accessToken = [this] { return token; };
        api = std::make_unique<ApiClient>(options, session);
        db = std::make_unique<DatabaseService>(tenant, dir.path(), api.get());
        billing = std::make_unique<BillingService>(*api);
        // Looks the database up when asked instead of keeping a pointer taken here.
        inventory = std::make_unique<InventoryService>(*api, [this] { return db.get(); });
        invoices = std::make_unique<InvoiceService>(*api);
        SyncOptions quiet;
        quiet.firstPassDelayMs = -1; // passes only when the test asks
        quiet.periodMs = 0;
        sync = std::make_unique<SyncService>(*db, *billing, *inventory, *api, quiet);
    }

    // Queues a sale as the checkout does when the server cannot be reached.
    QString queueSale(const QString& medicineName, double quantity = 2, double price = 50, QStringList prescriptions = {},
                      const QString& prescriptionLocalId = {})
    {
        const QString id = QStringLiteral("local_inv_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        json item{{"medicineId", "m-1"},    {"medicineName", medicineName.toStdString()},
                  {"hsnCode", "3004"},      {"batchNumber", "B77"},
                  {"expiryDate", "2027-03-31T00:00:00.000"}, {"mrp", 60.0},
                  {"gstPercent", 12.0},     {"quantity", quantity},
                  {"unitPrice", price},     {"saleUnit", "Strip"},
                  {"discountAmount", 0.0},  {"itemDiscountPercent", 0.0},
                  {"tradeDiscountPercent", 0}, {"schemeDiscountPercent", 0},
                  {"freeQuantity", 0.0}};
        // Made an array explicitly, so that a sale without prescriptions carries [] and not null.
        json ids = json::array();
        for (const QString& p : prescriptions)
            ids.push_back(p.toStdString());
        // The counter is raised before use: the first sale of a rig is T1-INV-100001, the second
        // T1-INV-100002.
        json sale{{"paymentMode", "Cash"}, {"items", json::array({item})}, {"discountAmount", 0.0},
                  {"billDiscountPercent", 0.0}, {"amountReceived", 0.0}, {"excludeFromGst", false},
                  {"isZeroGst", false}, {"prescriptionIds", ids}, {"isWholesale", false},
                  {"offlineId", id.toStdString()}, {"invoiceNumber", "T1-INV-" + std::to_string(++m_seq + 100000)}};
        await(db->queueInvoice(id, QString::fromStdString(sale.dump()), prescriptionLocalId));
        return id;
    }

    Row invoiceRow(const QString& id)
    {
        // The row is read through a second connection, so work still queued on the database thread
        // has to finish first.
        localdb::DbWorker::instance().drain();
        localdb::Connection c(db->filePath());
        const Rows rows = c.query(QStringLiteral("SELECT * FROM offline_invoices WHERE id = ?"), {id});
        // An empty row means the sale is no longer, or never was, in the queue.
        return rows.isEmpty() ? Row() : rows.first();
    }

    json serverInvoices()
    {
        // Asks for one page of 500, so a test with more invoices than that would not see them all.
        return server.send("GET", QStringLiteral("/api/invoice?page=1&pageSize=500"), {}, token).json();
    }

private:
    int m_seq = 0;
};

inline json payloadOf(const Row& row)
{
    // Text that does not parse, such as that of an empty row, gives a discarded value instead of
    // an exception.
    return json::parse(row.value(QStringLiteral("payload")).toString().toStdString(), nullptr, false);
}

} // namespace kelvora::test
