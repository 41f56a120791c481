// The stand-in's invoice list as the invoice list screen pages through it: search, totals, and the keys
// every row carries, over the demo sales.

#include "support/signed_in_server.h"

#include <QTest>

using kelvora::testing::SignedInServer;
using kelvora::testing::TestServer;
using json = nlohmann::ordered_json;

class ServerInvoiceList : public QObject {
    Q_OBJECT

private:
    SignedInServer server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.problem()));
        QCOMPARE(server.send("GET", "/api/invoice").json().value("total", -1), 0); // none until asked
        QCOMPARE(server->send("POST", "/__test/invoice/demo?tenant=greenlife").status, 200);
        // a sale of the counter, without the flags of the demo ones
        const json sale{{"items", json::array({json{{"medicineName", "Counter item"}, {"quantity", 2}, {"unitPrice", 10.0}}})},
                        {"paymentMode", "Cash"}, {"customerName", "Zoya Counter"}};
        QCOMPARE(server.sendJson("POST", "/api/invoice", sale).status, 201);
    }

    void pages_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("totalPages");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstNumber");
        QTest::newRow("first page, newest first") << "page=1&pageSize=50" << 121 << 3 << 50 << "INV/";
        QTest::newRow("last page") << "page=3&pageSize=50" << 121 << 3 << 21 << "DEMO/0021";
        QTest::newRow("number") << "page=1&pageSize=50&search=DEMO/011" << 10 << 1 << 10 << "DEMO/0119";
        QTest::newRow("customer, any letter case") << "page=1&pageSize=50&search=ravi%20MEDICALS" << 20 << 1 << 20
                                                   << "DEMO/0117";
        QTest::newRow("no match") << "page=1&pageSize=50&search=nobody-by-this-name" << 0 << 1 << 0 << "";
        QTest::newRow("beyond the end") << "page=9&pageSize=50" << 121 << 3 << 0 << "";
    }
    void pages()
    {
        QFETCH(QString, query);
        QFETCH(int, total);
        QFETCH(int, totalPages);
        QFETCH(int, rows);
        QFETCH(QString, firstNumber);
        const auto reply = server.send("GET", "/api/invoice?" + query);
        QCOMPARE(reply.status, 200);
        const json body = reply.json();
        QCOMPARE(body.value("total", -1), total);
        QCOMPARE(body.value("totalPages", -1), totalPages);
        const json items = body.value("items", json::array());
        QCOMPARE(int(items.size()), rows);
        if (rows > 0)
            QVERIFY(QString::fromStdString(items[0].value("invoiceNumber", "")).startsWith(firstNumber));
        QString previous;
        for (const json& row : items) {
            const QString created = QString::fromStdString(row.value("createdAt", ""));
            QVERIFY(!created.isEmpty());
            QVERIFY2(previous.isEmpty() || created <= previous, qPrintable(created)); // newest first
            previous = created;
        }
    }

    // Every row carries the keys the list screen reads; the demo covers each kind of sale it shows.
    void rowsCarryTheListKeys()
    {
        const json items = server.send("GET", "/api/invoice?page=1&pageSize=500").json()["items"];
        QCOMPARE(int(items.size()), 121);
        int estimates = 0, unpaid = 0, wholesale = 0, returned = 0, fullyReturned = 0, eInvoiced = 0, cancelled = 0;
        for (const json& row : items) {
            for (const char* key : {"id", "invoiceNumber", "customerName", "createdAt", "paymentStatus", "isEstimate",
                                    "returnedAmount", "isFullyReturned", "totalItemsCount", "totalAmount"})
                QVERIFY2(row.contains(key) && !row[key].is_null(), key);
            estimates += row["isEstimate"].get<bool>();
            unpaid += row["paymentStatus"] == "Unpaid";
            wholesale += row.value("isWholesale", false);
            returned += row["returnedAmount"].get<double>() > 0;
            fullyReturned += row["isFullyReturned"].get<bool>();
            eInvoiced += row.contains("irn");
            cancelled += row.value("eInvoiceStatus", "") == "Cancelled";
        }
        QCOMPARE(estimates, 20);
        QCOMPARE(unpaid, 20);
        QCOMPARE(wholesale, 20);
        QCOMPARE(returned, 20);
        QCOMPARE(fullyReturned, 10);
        QCOMPARE(eInvoiced, 20);
        QCOMPARE(cancelled, 10);
        const json counter = items[0];
        QCOMPARE(QString::fromStdString(counter.value("customerName", "")), QStringLiteral("Walk-in Customer"));
        QVERIFY(counter["isEstimate"] == false);
        QVERIFY(counter["totalItemsCount"] == 1);
        QVERIFY(counter["paymentStatus"] == "Paid");
    }

    // Started as ./run starts it (demo data, no test controls): the demo sales are there, once.
    void demoServerStartsWithTheSales()
    {
        TestServer::Options options;
        options.testControls = false;
        TestServer demo(options);
        QVERIFY2(demo.start(), qPrintable(demo.log()));
        const QString demoToken = demo.accessToken(TestServer::kAdminEmail);
        QCOMPARE(demo.send("GET", "/api/invoice?page=1&pageSize=50", {}, demoToken).json().value("total", -1), 120);
        QVERIFY(demo.restart());
        QCOMPARE(demo.send("GET", "/api/invoice?page=1&pageSize=50", {}, demo.accessToken(TestServer::kAdminEmail))
                     .json()
                     .value("total", -1),
                 120);
    }
};

QTEST_GUILESS_MAIN(ServerInvoiceList)
#include "tst_server_invoice_list.moc"
