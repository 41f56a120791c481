// The customer master's client against the stand-in server: a customer created, found, edited,
// deleted and its history read; the statuses each call accepts and the texts of the others; ids that
// would name another resource; replies of the wrong shape.

#include "features/customers/services/customer_service.h"
#include "support/service_test.h"
#include "support/await.h"
#include "support/failure_text.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Awaits the service's calls one by one against a running server and looks at either the data or
// the failure, which has a message and, if there is one to report, a status code. This function
// gives the slots a filled-in customer to send, varied by name. The server runs for the whole
// class, so customers stay from slot to slot, while its controls are reset before every slot and
// every table row. For odd replies the server is told what to answer before the call is made.
AddCustomerRequest request(const QString& name)
{
    AddCustomerRequest r;
    r.name = name;
    r.phoneNumber = QStringLiteral("9000000001");
    r.email = QStringLiteral("someone@example.in");
    r.city = QStringLiteral("Pune");
    r.creditDays = 15;
    return r;
}

} // namespace

// The base class supplies the server, the client and the service under test, all used by the slots
// directly; startService has to succeed before any of them runs.
class TestCustomerService : public ServiceTest<CustomerService> {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(startService(), qPrintable(server.log())); }
    void init() { QVERIFY(server.resetControls()); }

    void createFindEditDelete()
    {
        const auto added = await(service->addCustomer(request(QStringLiteral("Zubin Mehta"))));
        QVERIFY2(added.isSuccess(), qPrintable(failureText(added)));
        const QString id = *added.data().id;
        QCOMPARE(*added.data().city, QStringLiteral("Pune"));
        QCOMPARE(*added.data().creditDays, 15);

        // No other slot uses this name, so the search finds exactly one customer and the total and
        // the page count can both be compared with 1.
        const auto found = await(service->getCustomers(1, QStringLiteral("Zubin")));
        QVERIFY(found.isSuccess());
        QCOMPARE(found.data().items.size(), size_t(1));
        QCOMPARE(found.data().total, 1);
        QCOMPARE(found.data().page, 1);
        QCOMPARE(found.data().totalPages, 1);
        QCOMPARE(found.data().items[0].totalInvoices, 0);

        // An edit replaces the particulars: what the body leaves out is gone, the name is the new one.
        AddCustomerRequest edit = request(QStringLiteral("Zubin M."));
        // Cleared and reset fields are left out of the body, and the server takes a missing key as
        // "none". The city is still set and is sent again.
        edit.email.clear();
        edit.creditDays.reset();
        const auto updated = await(service->updateCustomer(id, edit));
        QVERIFY2(updated.isSuccess(), qPrintable(failureText(updated)));
        QCOMPARE(*updated.data().name, QStringLiteral("Zubin M."));
        QCOMPARE(updated.data().email, QString());
        QVERIFY(!updated.data().creditDays);

        QVERIFY(await(service->deleteCustomer(id)).isSuccess());
        // The second deletion of the same id is a failure, not a silent success, and carries the
        // server's own text.
        const auto gone = await(service->deleteCustomer(id));
        QCOMPARE(gone.failure().statusCode, 404);
        QCOMPARE(gone.failure().message, QStringLiteral("Not found"));
    }

    void historyAndTotalsComeFromInvoices()
    {
        const QString id = *await(service->addCustomer(request(QStringLiteral("Meera Iyer")))).data().id;
        const json sale{{"customerId", ss(id)},
                        {"paymentMode", "Cash"},
                        {"items", json::array({{{"medicineName", "Paracetamol"}, {"quantity", 2}, {"unitPrice", 25.0}},
                                               {{"medicineName", "Cetirizine"}, {"quantity", 1}, {"unitPrice", 40.0}}})}};
        const auto invoice = server.sendJson("POST", QStringLiteral("/api/invoice"), sale, client->token);
        QCOMPARE(invoice.status, 201);
        // The total is taken from the server's reply and not worked out as 2 x 25 + 40 = 90, so
        // the test does not depend on how the server arrives at it.
        const double amount = invoice.json()["totalAmount"].get<double>();
        QVERIFY(amount > 0);

        const auto history = await(service->getHistory(id));
        QVERIFY2(history.isSuccess(), qPrintable(failureText(history)));
        QCOMPARE(history.data().totalInvoices, 1);
        QCOMPARE(history.data().totalSpent, amount);
        // Counts the lines of the invoice, not the pieces: quantities 2 and 1 make 2 items, not 3.
        QCOMPARE(history.data().invoices.at(0).itemCount, 2);
        QCOMPARE(history.data().invoices.at(0).paymentMode, QStringLiteral("Cash"));
        QVERIFY(history.data().prescriptions.empty());

        const auto listed = await(service->getCustomers(1, QStringLiteral("Meera")));
        QCOMPARE(listed.data().items.at(0).totalInvoices, 1);
        QCOMPARE(listed.data().items.at(0).totalPurchasesAmount, amount);
    }

    void idIsOneSegment()
    {
        // Starts the counts from zero, so that the 1 and the 0 below speak of this call alone.
        QVERIFY(server.clearRequestCounts());
        // Put into the address as it stands, this id would climb out of the customers:
        // /api/customer/x/../../invoice comes down to /api/invoice, with the rest as its query.
        // Encoded, it stays one segment and simply names nobody, hence the 404.
        const auto reply = await(service->getHistory(QStringLiteral("x/../../invoice?y")));
        QCOMPARE(reply.failure().statusCode, 404);
        QCOMPARE(server.requestCount(QStringLiteral("/api/customer/x/../../invoice?y/history")), 1);
        QCOMPARE(server.requestCount(QStringLiteral("/api/invoice")), 0);
    }

    void refusedReplies_data()
    {
        refusedReplyColumns();
        // Only 201 counts as created. A 200 is a failure even with a complete customer in the
        // body, and the failure keeps that status.
        QTest::newRow("create answered 200") << "add" << 200 << QByteArray(R"({"id":"c9","name":"X"})")
                                             << "Failed to create customer" << 200;
        // On a write, a message in the body takes the place of the fixed text; a number is turned
        // into text, as the next row shows.
        QTest::newRow("create 200 with a message") << "add" << 200 << QByteArray(R"({"message":"Queued"})")
                                                   << "Queued" << 200;
        QTest::newRow("create refused, numeric message") << "add" << 400 << QByteArray(R"({"message":42})")
                                                         << "42" << 400;
        // The right status is not enough: without a customer object to read, the call still fails.
        QTest::newRow("create 201 without body") << "add" << 201 << QByteArray() << "Failed to create customer" << 201;
        QTest::newRow("create 201 with a list") << "add" << 201 << QByteArray("[]") << "Failed to create customer"
                                                << 201;
        QTest::newRow("update 201") << "update" << 201 << QByteArray(R"({"id":"c9"})") << "Failed to update customer"
                                    << 201;
        QTest::newRow("delete 204") << "delete" << 204 << QByteArray() << "Failed to delete customer" << 204;
        QTest::newRow("list 200 without body") << "list" << 200 << QByteArray("null") << "Failed to load customers"
                                               << 200;
        // Loading the list keeps its fixed text and drops the server's message, unlike the writes
        // above.
        QTest::newRow("list 404 with a message") << "list" << 404 << QByteArray(R"({"message":"Gone"})")
                                                 << "Failed to load customers" << 404;
        QTest::newRow("list items not a list") << "list" << 200 << QByteArray(R"({"items":"x"})")
                                               << "Failed to load customers" << 200;
        QTest::newRow("history of the wrong shape") << "history" << 200 << QByteArray(R"({"invoices":{}})")
                                                    << "Failed to load history" << 200;
        // The last column is the status seen in the failure, and 0 means there is none: after this
        // server error the message gets through, but the status does not.
        QTest::newRow("server error on a write: its message") << "delete" << 503 << QByteArray(R"({"message":"Busy"})")
                                                              << "Busy" << 0;
    }
    void refusedReplies()
    {
        RefusedReply row;
        // Fetches the row and prepares the server's answer, so it has to come before the call.
        QVERIFY(answerRefusedReply(server, QStringLiteral("/api/customer"), row));
        const QString& call = row.call;
        Failure failure(QString{});
        if (call == QLatin1String("add"))
            failure = await(service->addCustomer(request(QStringLiteral("X")))).failure();
        else if (call == QLatin1String("update"))
            failure = await(service->updateCustomer(QStringLiteral("c9"), request(QStringLiteral("X")))).failure();
        else if (call == QLatin1String("delete"))
            failure = await(service->deleteCustomer(QStringLiteral("c9"))).failure();
        else if (call == QLatin1String("list"))
            failure = await(service->getCustomers(1, QString())).failure();
        else
            failure = await(service->getHistory(QStringLiteral("c9"))).failure();
        QCOMPARE(failure.message, row.message);
        QCOMPARE(failure.statusCode.value_or(0), row.seenStatus);
    }

    void noServerIsANetworkFailure()
    {
        ApiClient::Options options;
        // Nothing is expected to listen on port 1 of the local machine, so the connection fails
        // without any reply. The client is separate, which leaves the shared one alone, and is
        // declared before the service that uses it so as to outlive it.
        options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
        ApiClient offline(options, {});
        CustomerService unreachable(offline);
        const auto reply = await(unreachable.getCustomers(1, QString()));
        QVERIFY(reply.isFailure());
        // A status code exists only if a server answered; its absence marks a network failure,
        // which must still have a text to show.
        QVERIFY(!reply.failure().statusCode);
        QVERIFY(!reply.failure().message.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCustomerService)
#include "tst_customer_service.moc"
