// The supplier master's client against the stand-in server: the figures the server counts, the query a
// list sends, the statuses each call accepts and the texts of the others, and an id that would name
// another resource.

#include "features/suppliers/services/supplier_service.h"
#include "support/await.h"
#include "support/service_test.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

class TestSupplierService : public ServiceTest<SupplierService> {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(startService(), qPrintable(server.log())); }
    void init() { QVERIFY(server.resetControls()); }

    void figuresComeFromPurchases()
    {
        const auto found = await(service->getSuppliers(1, 50, QStringLiteral("Apex")));
        QVERIFY(found.isSuccess());
        QCOMPARE(found.data().items.size(), size_t(1));
        QCOMPARE(found.data().page, 1);
        QCOMPARE(found.data().totalPages, 1);
        const SupplierResponse& apex = found.data().items[0];
        // The demo's credit purchase from Apex is unpaid: all of it is outstanding.
        QVERIFY(apex.totalPurchased > 0);
        QCOMPARE(apex.totalPaid, 0.0);
        QCOMPARE(apex.outstandingAmount, apex.totalPurchased);
        QVERIFY(apex.isActive);

        // A page query: search by GST number, pages of one.
        const auto byGst = await(service->getSuppliers(1, 1, QStringLiteral("27AAB")));
        // "27AAB" is not part of the name, so this hit shows that the search looks at GST numbers
        // too.
        QCOMPARE(byGst.data().items.at(0).name, QStringLiteral("MedSupply Distributors"));
        const auto second = await(service->getSuppliers(2, 1, QString()));
        QCOMPARE(second.data().page, 2);
        // With no search text and one supplier a page, the number of pages is the number of
        // suppliers, so this asks for at least three in the demo data.
        QVERIFY(second.data().totalPages >= 3);
    }

    void idIsOneSegment()
    {
        QVERIFY(server.clearRequestCounts());
        // Put into the path as it stands, this id would give /api/supplier/x/../../customer, which
        // resolves to /api/customer. Kept as one segment it names a supplier that does not exist,
        // hence the 404 and no DELETE on customers.
        const auto reply = await(service->deleteSupplier(QStringLiteral("x/../../customer")));
        QCOMPARE(reply.failure().statusCode, 404);
        QCOMPARE(server.requestCount(QStringLiteral("/api/customer"), QStringLiteral("DELETE")), 0);
    }

    // Each row gives the call, the status and body the server answers with, then the message and
    // status the failure must carry. A 0 in the last column stands for a failure without a status.
    void refusedReplies_data()
    {
        refusedReplyColumns();
        // A 2xx status is not enough: create expects 201, so a 200 counts as a failure even with a
        // supplier in its body.
        QTest::newRow("create answered 200") << "add" << 200 << QByteArray(R"({"id":"s9","name":"X"})")
                                             << "Failed to create supplier" << 200;
        QTest::newRow("create 201 without body") << "add" << 201 << QByteArray() << "Failed to create supplier" << 201;
        QTest::newRow("create refused with field errors")
            << "add" << 400 << QByteArray(R"({"errors":{"phone":["Too short"]}})") << "phone: Too short" << 400;
        QTest::newRow("update 204") << "update" << 204 << QByteArray() << "Failed to update supplier" << 204;
        QTest::newRow("delete 204") << "delete" << 204 << QByteArray() << "Failed to delete supplier" << 204;
        QTest::newRow("list 404 with a message: its own text")
            << "list" << 404 << QByteArray(R"({"message":"Gone"})") << "Failed to load suppliers" << 404;
        QTest::newRow("list without body") << "list" << 200 << QByteArray() << "Failed to load suppliers" << 200;
        QTest::newRow("list items not a list") << "list" << 200 << QByteArray(R"({"items":"x"})")
                                               << "Failed to load suppliers" << 200;
        // The error here is a plain string, while the 400 row above has a list; both come out as
        // "field: text".
        QTest::newRow("server error on a write: its field errors")
            << "delete" << 503 << QByteArray(R"({"errors":{"id":"In use"}})") << "id: In use" << 0;
        // The 404 row above drops its "Gone" for the list's fixed text, but a 502 passes the
        // body's message on and carries no status.
        QTest::newRow("server error on the list: the client's text")
            << "list" << 502 << QByteArray(R"({"message":"Down"})") << "Down" << 0;
    }
    void refusedReplies()
    {
        RefusedReply row;
        QVERIFY(answerRefusedReply(server, QStringLiteral("/api/supplier"), row));
        const QString& call = row.call;
        // The braces matter: with QString() in their place this line would declare a function. The
        // empty failure is replaced in whichever branch runs, and a call name that matches none of
        // the first three goes to the list.
        Failure failure(QString{});
        if (call == QLatin1String("add"))
            failure = await(service->addSupplier(AddSupplierRequest{})).failure();
        else if (call == QLatin1String("update"))
            failure = await(service->updateSupplier(QStringLiteral("s9"), UpdateSupplierRequest{})).failure();
        else if (call == QLatin1String("delete"))
            failure = await(service->deleteSupplier(QStringLiteral("s9"))).failure();
        else
            failure = await(service->getSuppliers(1, 50, QString())).failure();
        QCOMPARE(failure.message, row.message);
        QCOMPARE(failure.statusCode.value_or(0), row.seenStatus);
    }
};

QTEST_GUILESS_MAIN(TestSupplierService)
#include "tst_supplier_service.moc"
