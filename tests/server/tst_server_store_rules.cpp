// Rules of the stand-in server that the client's own screens must agree with: the demo medicines are
// priced so that the counter never charges more than the printed MRP, and sales are numbered the way the
// settings screen previews it.

#include "core/calc_engine/gst_halves.h"
#include "core/calc_engine/helpers.h"
#include "core/calc_engine/paise.h"
#include "features/billing/logic/cart_operations.h"
#include "features/settings/models/invoice_number_preview.h"
#include "support/signed_in_server.h"

#include <QDate>
#include <QTest>
#include <QUrl>

using kelvora::testing::SignedInServer;
using kelvora::testing::TestServer;
using json = nlohmann::ordered_json;

// Talks over HTTP to one signed-in server, which is started once and then shared by the tests, so
// medicines, settings and the invoice sequence carry over from one to the next. Each test sends
// requests, then holds the answer against the client's own calculation (cart, GST split, number
// preview) or against an earlier answer. A test that depends on numbering first stores its own
// prefix and start, since sales made earlier have already moved the sequence.
class ServerStoreRules : public QObject {
    Q_OBJECT

private:
    SignedInServer server;

    // Returns an empty string unless the server answers 201, so a failed sale shows up as a wrong
    // number in the caller's QCOMPARE. The check macros leave a function with a plain return,
    // which one returning QString cannot use.
    QString sell()
    {
        const json sale{{"items", json::array({json{{"medicineName", "Counter item"}, {"quantity", 1}, {"rate", 10.0}}})},
                        {"paymentMode", "Cash"}};
        const auto reply = server.sendJson("POST", "/api/invoice", sale);
        return reply.status == 201 ? QString::fromStdString(reply.json().value("invoiceNumber", "")) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When this check fails Qt Test runs none of the test functions, so they can take a
        // running server for granted.
        QVERIFY2(server.start(), qPrintable(server.problem()));
    }

    // Each demo medicine, added to an empty retail bill the way the counter adds it (default unit and rate,
    // quantity 1), bills at most its MRP, GST included.
    void demoSaleNeverExceedsMrp()
    {
        const auto reply = server.send("GET", "/api/medicine?pageSize=10000");
        QCOMPARE(reply.status, 200);
        const json items = reply.json().value("items", json::array());
        // A reply without "items" reads as an empty array; without this check the loop below would
        // then pass having compared nothing.
        QVERIFY(items.size() >= 400);
        for (const json& medicine : items) {
            kelvora::cart::AddCheck check;
            check.quantity = 1;
            check.ceiling = 1e9;
            // The server's JSON goes through the client's own row parser and cart code, so the
            // price under test is the one the client works out, not a sum repeated here.
            const auto line = kelvora::cart::makeLine(kelvora::MedicineRow::fromJson(medicine), check, kelvora::cart::usableUnitOptions(kelvora::readOptAnyText(medicine, "unitOptions")), false);
            const kelvora::BillingState bill = kelvora::cart::addLine(kelvora::BillingState{}, line);
            const double mrp = medicine.value("mrpPrice", 0.0);
            // A medicine without mrpPrice reads as 0.0 and fails here, because no total can be
            // above 0 and at most 0. The lower bound also catches a medicine that bills nothing.
            QVERIFY2(bill.grandTotal > 0 && bill.grandTotal <= mrp,
                     qPrintable(QStringLiteral("%1: bills %2 against an MRP of %3")
                                    .arg(QString::fromStdString(medicine.value("name", "")))
                                    .arg(bill.grandTotal)
                                    .arg(mrp)));
        }
    }

    // A sale's stored CGST and SGST are the halves the counter shows and the printed bill carries, odd
    // paisa included, and they add up to its GST.
    void gstHalvesAsTheCounterShowsThem_data()
    {
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<double>("gstPercent");
        QTest::addColumn<double>("gst");
        // 18 % of 429.28 is 77.2704, stored as 77.27: 7727 paise, which cannot be halved into
        // whole paise.
        QTest::newRow("odd paisa, the half's double below it") << 429.28 << 18.0 << 77.27;
        QTest::newRow("three paise") << 0.17 << 18.0 << 0.03;
        // 5 % of 12.50 is 0.625, which has to round up to 0.63 before it is split, so rounding and
        // an odd paisa meet in one row.
        QTest::newRow("odd paisa at 5 %") << 12.5 << 5.0 << 0.63;
        QTest::newRow("even") << 100.0 << 12.0 << 12.0;
    }

    void gstHalvesAsTheCounterShowsThem()
    {
        QFETCH(double, unitPrice);
        QFETCH(double, gstPercent);
        QFETCH(double, gst);
        const json sale{{"items", json::array({json{{"medicineName", "Counter item"}, {"quantity", 1}, {"unitPrice", unitPrice},
                                                    {"gstPercent", gstPercent}}})},
                        {"paymentMode", "Cash"}};
        const auto reply = server.sendJson("POST", "/api/invoice", sale);
        QCOMPARE(reply.status, 201);
        const json invoice = reply.json();
        QCOMPARE(invoice["gstAmount"].get<double>(), gst);
        const kelvora::GstHalves counter = kelvora::splitGst(gst);
        QCOMPARE(invoice["cgstAmount"].get<double>(), counter.cgst);
        QCOMPARE(invoice["sgstAmount"].get<double>(), counter.sgst);
        // With the two comparisons above, this ties the server's halves to the total as well. For
        // a GST of 0.03 the halves must make 3 paise; two halves rounded alike would make 2 or 4.
        QCOMPARE(kelvora::toPaise(counter.cgst) + kelvora::toPaise(counter.sgst), kelvora::toPaise(gst));
    }

    void salesAreNumberedAsSettingsPreview_data()
    {
        QTest::addColumn<QString>("prefix");  // as typed in the settings; empty: none stored
        QTest::addColumn<int>("start");       // -1: none stored
        QTest::newRow("prefix and start") << "GL/" << 500;
        // The blanks go unchanged to both the server and the preview, so the two must treat them
        // alike.
        QTest::newRow("prefix with blanks around it") << "  SHOP-  " << 7;
        QTest::newRow("no prefix: the financial year's") << "" << 40;
        QTest::newRow("prefix without start") << "NOSTART-" << -1;
    }

    void salesAreNumberedAsSettingsPreview()
    {
        QFETCH(QString, prefix);
        QFETCH(int, start);
        // The settings are read whole, changed and put back, so the other fields are sent with the
        // values they had.
        json settings = server.send("GET", "/api/store-settings").json();
        QVERIFY(settings.is_object());
        // Both keys go first because the row before has stored its own. Otherwise the row without
        // a prefix would send back the one from the row above it.
        settings.erase("invoicePrefix");
        settings.erase("invoiceSequenceStart");
        if (!prefix.isEmpty())
            settings["invoicePrefix"] = prefix.toStdString();
        if (start >= 0)
            settings["invoiceSequenceStart"] = start;
        QCOMPARE(server.sendJson("PUT", "/api/store-settings", settings).status, 200);

        // The preview takes the start as text, as a settings field holds it, so "none stored" is
        // an empty string here and a left-out key on the server's side.
        const auto preview = kelvora::previewInvoiceNumbers(prefix, start >= 0 ? QString::number(start) : QString(),
                                                            QDate::currentDate());
        // The order matters: each sell() uses up a number, so the first sale after the settings
        // are stored must match the preview's first and the second its next.
        QCOMPARE(sell(), preview.first);
        QCOMPARE(sell(), preview.next);
    }

    // A number taken by a sale that brought its own is skipped, never given twice.
    void takenNumberIsSkipped()
    {
        json settings = server.send("GET", "/api/store-settings").json();
        settings["invoicePrefix"] = "SKIP/";
        settings["invoiceSequenceStart"] = 1;
        QCOMPARE(server.sendJson("PUT", "/api/store-settings", settings).status, 200);
        // This sale takes number 2 before the sequence has given out 1. The next automatic sale
        // gets SKIP/1; the one after finds SKIP/2 taken and moves on to SKIP/3.
        json own{{"items", json::array({json{{"medicineName", "Own"}, {"quantity", 1}}})}, {"invoiceNumber", "SKIP/2"}};
        QCOMPARE(server.sendJson("POST", "/api/invoice", own).status, 201);
        QCOMPARE(sell(), QStringLiteral("SKIP/1"));
        QCOMPARE(sell(), QStringLiteral("SKIP/3"));
    }

    // A new batch of a known medicine, bought on a bill, names the bill's supplier: the inventory card says
    // who supplied it, not who supplied the batch it was copied from.
    void aNewBatchNamesItsBillsSupplier()
    {
        const auto medicines = server.send("GET", "/api/medicine?pageSize=5").json().value("items", json::array());
        QVERIFY(!medicines.empty());
        const json model = medicines.front();
        const std::string before = model.value("supplierName", std::string());
        // The model needs a supplier of its own, or the last check could not tell a kept name from
        // a missing one.
        QVERIFY(!before.empty());
        const auto created = server.sendJson("POST", "/api/supplier", json{{"name", "Fresh Batch Traders"}});
        QCOMPARE(created.status, 201);
        const json bill{{"supplierId", created.json()["id"]},
                        {"documentType", "Final Bill"},
                        {"purchaseDate", QDate::currentDate().toString(Qt::ISODate).toStdString()},
                        {"paymentMode", "Cash"},
                        {"amountPaid", 0.0},
                        {"items", json::array({json{{"medicineId", model["id"]}, {"itemName", model["name"]},
                                                    {"batchNumber", "FRESH1"}, {"expiryDate", "2028-05-31T18:30:00.000Z"},
                                                    {"quantity", 4.0}, {"unitCost", 10.0}, {"gstPercent", 12.0}}})}};
        QCOMPARE(server.sendJson("POST", "/api/purchase", bill).status, 201);
        // Stays null until a row with the new batch number is found, which is what the check after
        // the loop relies on.
        json batch;
        // The name is percent-encoded because blanks or signs in it would break the query. The
        // search can return several batches of the medicine, so the batch number picks the row.
        for (const json& row : server.send("GET", "/api/medicine?pageSize=100&search=" +
                                                      QUrl::toPercentEncoding(QString::fromStdString(model["name"].get<std::string>())))
                                   .json()
                                   .value("items", json::array()))
            if (row.value("batchNumber", std::string()) == "FRESH1")
                batch = row;
        QVERIFY2(!batch.is_null(), "the bill made no batch FRESH1");
        QCOMPARE(QString::fromStdString(batch.value("supplierName", std::string())), QStringLiteral("Fresh Batch Traders"));
        // The batch that was copied from is read again by its id: the purchase must not have
        // changed its supplier either.
        const json first = server.send("GET", "/api/medicine/" + QString::fromStdString(model["id"].get<std::string>())).json();
        QCOMPARE(QString::fromStdString(first.value("supplierName", std::string())), QString::fromStdString(before));
    }
};

QTEST_GUILESS_MAIN(ServerStoreRules)
#include "tst_server_store_rules.moc"
