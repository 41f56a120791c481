// The bill recognition client against the stand-in server: a bill uploaded under its own name and read
// back, recorded replies that read and that do not, the failure texts of refusals, server errors and a
// server that takes too long, and the pending count.

#include "services/ocr_service.h"
#include "support/signed_in_api.h"
#include "support/await.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

} // namespace

// One server, signed-in client and repository serve all the tests, so they rely on the reset
// before each one: a fault left over would answer the next test, and the request checks expect no
// requests from earlier tests. Members are destroyed in reverse order, so the repository goes
// before the client it was built on, and the client before the server.
class TestOcrRepository : public QObject {
    Q_OBJECT

    TestServer server;
    QTemporaryDir bills;
    std::unique_ptr<SignedInApi> client;
    std::unique_ptr<OcrRepository> ocr;

    // A bill file in a folder of its own, so the path has folders before the name.
    QString billFile(const QString& name)
    {
        // mkpath also succeeds when the folder is already there, so the helper can be called again
        // and again.
        QDir(bills.path()).mkpath(QStringLiteral("march"));
        const QString path = bills.filePath(QStringLiteral("march/") + name);
        QFile file(path);
        // QVERIFY returns without a value when it fails, which a function returning a QString
        // cannot do, so a failure here ends the run.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        // The bytes are the same for every bill, so the different replies the tests expect depend
        // on the file name, not on the content.
        file.write("%PDF-1.4 a supplier bill");
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        client = std::make_unique<SignedInApi>(server);
        ocr = std::make_unique<OcrRepository>(*client->api);
    }
    void init() { server.resetControls(); }

    void uploadName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("windows path") << R"(C:\Bills\march\inv 12.pdf)" << "inv 12.pdf";
        QTest::newRow("unix path") << "/home/store/bills/inv 12.pdf" << "inv 12.pdf";
        // The cut comes after the last separator of either kind: splitting at backslashes alone
        // would leave "2025/bill.jpg".
        QTest::newRow("mixed") << R"(D:/scans\2025/bill.jpg)" << "bill.jpg";
        QTest::newRow("bare name") << "bill.png" << "bill.png";
    }

    void uploadName()
    {
        QFETCH(QString, path);
        // QTEST compares with the current row's "name" column, so that column needs no QFETCH.
        QTEST(OcrRepository::uploadName(path), "name");
    }

    void cleanBill()
    {
        const QString path = billFile(QStringLiteral("clean_bill.pdf"));
        const auto r = await(ocr->scanInvoice(path));
        // The message may be evaluated even when the check passes, so failure() is asked for only
        // on a failed result.
        QVERIFY2(r.isSuccess(), qPrintable(r.isFailure() ? r.failure().message : QString()));
        // QCOMPARE allows a tiny rounding difference between plain doubles; the optional values
        // below are compared exactly.
        QCOMPARE(r.data().confidence, 0.93);
        QCOMPARE(r.data().extractionMethod, std::optional(QStringLiteral("vision-llm")));
        const OcrInvoiceData& bill = *r.data().invoiceData;
        QCOMPARE(bill.invoiceNumber, std::optional(QStringLiteral("MSD/2425/0187")));
        QCOMPARE(bill.invoiceDateParsed, std::optional(QStringLiteral("2025-03-05")));
        QCOMPARE(bill.grandTotal, std::optional(1641.92));
        QCOMPARE(bill.items.size(), size_t(3));
        QCOMPARE(bill.items[1].quantity, std::optional(10.0)); // sent as text
        QCOMPARE(bill.items[1].mrp, std::optional(119.5));
        // A value the bill does not give stays empty instead of becoming 0, which would read as a
        // real discount of nothing.
        QCOMPARE(bill.items[1].discountPct, std::nullopt);
        QCOMPARE(bill.items[2].hsnCode, std::nullopt);

        // One part `file`, named without the folders, the bytes unchanged.
        const auto bodies = server.requestBodies(QStringLiteral("/api/ocr/scan"));
        QVERIFY(bodies && bodies->size() == 1);
        const QByteArray body = bodies->front();
        QVERIFY(body.contains(R"(name="file"; filename="clean_bill.pdf")"));
        QVERIFY(!body.contains("march"));
        QVERIFY(body.contains("%PDF-1.4 a supplier bill"));
    }

    void lowConfidenceBill()
    {
        const auto r = await(ocr->scanInvoice(billFile(QStringLiteral("low_confidence.jpg"))));
        QVERIFY(r.isSuccess());
        QCOMPARE(r.data().confidence, 0.46); // sent as text
        const OcrInvoiceData& bill = *r.data().invoiceData;
        // There is no 31 February, yet the date is kept as the text that was read, and the scan
        // still succeeds.
        QCOMPARE(bill.invoiceDate, std::optional(QStringLiteral("31/02/2024")));
        QCOMPARE(bill.grandTotal, std::optional(812.4));
        // Text that is not wholly a number gives no value: "12 strips" is not cut down to 12, and
        // the letter O in "9O.5" is not taken for a zero. One such field does not fail the rest of
        // the bill.
        QCOMPARE(bill.items[0].quantity, std::nullopt); // "12 strips"
        QCOMPARE(bill.items[0].rate, std::nullopt);     // "9O.5"
        QCOMPARE(bill.items[1].medicineName, std::nullopt);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status"); // 0: no fault
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusSeen");
        // In the last column -1 means that the failure carries no status code.
        QTest::newRow("line that is no object") << "broken_item.png" << 0 << QByteArray()
                                                << "Failed to scan invoice: items is not a list of objects" << -1;
        // For a 404 the server's own message is ignored and the status is kept; in the 500 row
        // below, the message and details become the text and no status is kept.
        QTest::newRow("not found") << "bill.pdf" << 404 << QByteArray(R"({"message":"no such route"})")
                                   << "OCR scan failed (404)" << 404;
        QTest::newRow("200 without a body") << "bill.pdf" << 200 << QByteArray() << "OCR scan failed (200)" << 200;
        QTest::newRow("reply is a list") << "bill.pdf" << 200 << QByteArray("[]")
                                         << "Failed to scan invoice: the reply is not a JSON object" << -1;
        // 3.0 is refused although its value is whole: the count must be written as an integer.
        QTest::newRow("count as real") << "bill.pdf" << 200 << QByteArray(R"({"invoice_data":{"total_items_count":3.0}})")
                                       << "Failed to scan invoice: total_items_count is not an integer" << -1;
        QTest::newRow("service unavailable") << "bill.pdf" << 503 << QByteArray() << "Server error (503)" << -1;
        QTest::newRow("server message") << "bill.pdf" << 500 << QByteArray(R"({"message":"Model not loaded","details":"gpu"})")
                                        << "Model not loaded\n\nDetails: gpu" << -1;
    }

    void failures()
    {
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        if (status)
            QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/ocr/scan"), status, body)));
        const auto r = await(ocr->scanInvoice(billFile(file)));
        QVERIFY(r.isFailure());
        QTEST(r.failure().message, "message");
        QTEST(r.failure().statusCode.value_or(-1), "statusSeen");
    }

    void unreadableFile()
    {
        const auto r = await(ocr->scanInvoice(bills.filePath(QStringLiteral("missing.pdf"))));
        QVERIFY(r.isFailure());
        QVERIFY2(r.failure().message.startsWith(QLatin1String("Failed to scan invoice: cannot open ")), qPrintable(r.failure().message));
        // The file is opened before anything is sent, so a missing bill costs no request.
        QCOMPARE(server.requestCount(QStringLiteral("/api/ocr/scan")), 0);
    }

    // The server takes longer than the receive limit (shortened here from 120 s).
    void serverTakesTooLong()
    {
        // A repository of its own over the same client, so the shared one keeps its usual limits.
        // The 3000 ms delay is ten times the 300 ms limit, which leaves room for a slow machine.
        OcrRepository impatient(*client->api, OcrRepository::Timeouts{std::chrono::seconds(60), std::chrono::milliseconds(300)});
        ServerFault slow;
        slow.path = QStringLiteral("/api/ocr/scan");
        slow.mode = FaultMode::Delay;
        slow.delayMs = 3000;
        QVERIFY(server.addFault(slow));
        const auto r = await(impatient.scanInvoice(billFile(QStringLiteral("clean_bill.jpg"))));
        QVERIFY(r.isFailure());
        QCOMPARE(r.failure().message, QStringLiteral("OCR service took too long. Please try again."));
        // No reply arrived in time, so there is no status to report.
        QVERIFY(!r.failure().statusCode);
    }

    void noServer()
    {
        ApiClient::Options options;
        options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
        ApiClient nowhere(options, {});
        OcrRepository unreachable(nowhere);
        const auto r = await(unreachable.scanInvoice(billFile(QStringLiteral("clean_bill.jpg"))));
        QVERIFY(r.isFailure());
        QVERIFY2(r.failure().message.startsWith(QLatin1String("Cannot reach the server")), qPrintable(r.failure().message));
        // The same unreachable server fails a scan but gives a pending count of 0, reported as a
        // success.
        const auto count = await(unreachable.getPendingCount());
        QVERIFY(count.isSuccess());
        QCOMPARE(count.data(), 0);
    }

    void pendingCount_data()
    {
        QTest::addColumn<int>("status"); // 0: no fault
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count"); // -1: failure
        QTest::newRow("demo store") << 0 << QByteArray() << 2;
        QTest::newRow("count 4") << 200 << QByteArray(R"({"count":4})") << 4;
        QTest::newRow("no count") << 200 << QByteArray("{}") << 0;
        QTest::newRow("null count") << 200 << QByteArray(R"({"count":null})") << 0;
        // The 9 in the body must not be used: a refused request counts as 0, whatever it carries.
        QTest::newRow("not found") << 404 << QByteArray(R"({"count":9})") << 0;
        QTest::newRow("server error") << 503 << QByteArray() << 0;
        // A successful reply of the wrong shape is a failure, unlike a missing or null count,
        // which reads as 0.
        QTest::newRow("count as real") << 200 << QByteArray(R"({"count":1.5})") << -1;
        QTest::newRow("reply is a list") << 200 << QByteArray("[4]") << -1;
    }

    void pendingCount()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        // Rows with status 200 also go in as a fault, because that is how their body replaces the
        // server's own answer; only status 0 leaves the demo store's count of 2 in place.
        if (status)
            QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/ocr/pending/count"), status, body)));
        const auto r = await(ocr->getPendingCount());
        if (count < 0) {
            QVERIFY(r.isFailure());
        } else {
            QVERIFY(r.isSuccess());
            QCOMPARE(r.data(), count);
        }
    }
};

// The tests need an event loop for the network calls but no window, so they run without a display.
QTEST_GUILESS_MAIN(TestOcrRepository)
#include "tst_ocr_repository.moc"
