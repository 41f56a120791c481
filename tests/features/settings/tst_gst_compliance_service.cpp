// The GST compliance service against the stand-in server: the e-invoice and e-way bill settings with the
// connection test, the GSTR-1 and usage reads, and the failure texts of each kind of operation.

#include "settings_test_support.h"
#include "support/await.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include <tuple>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

} // namespace

// Runs the service against one server process shared by all test functions. Each function signs in
// its own client, and those that need an error reply plant a fault for a path just before making
// the call. Calls are coroutines, and await turns each into a plain result that the checks can
// read in order.
class TestGstComplianceService : public QObject {
    Q_OBJECT

    TestServer server;

private slots:
    // Runs once before the other functions. If the server does not start, Qt Test skips them all,
    // and the server's log is printed as the reason.
    void initTestCase() { QVERIFY2(server.start(), qPrintable(server.log())); }
    // Qt Test calls this before every test function and before every data row, so it also runs
    // between the rows of failureTexts.
    void init() { server.resetControls(); }

    void einvoiceSettingsAndConnectionTest()
    {
        SignedInClient admin(server, TestServer::kAdminEmail);
        json off{{"enabled", false}, {"sandbox", true}, {"username", "gl-api"}, {"password", "s3cret"}};
        auto saved = await(admin.gst->updateEinvoiceSettings(off));
        QVERIFY(saved.isSuccess() && saved.data());
        auto test = await(admin.gst->testEinvoiceConnection());
        QVERIFY(test.isFailure());
        // The reason arrives as the failure's message, without a status code; the connection rows
        // in failureTexts expect the same absence.
        QCOMPARE(test.failure().message, QStringLiteral("E-invoicing is not enabled"));
        QVERIFY(!test.failure().statusCode);

        // Only this member changes between the two saves, so the connection test's move from
        // failure to success can be put down to it.
        off["enabled"] = true;
        QVERIFY(await(admin.gst->updateEinvoiceSettings(off)).data());
        QVERIFY(await(admin.gst->testEinvoiceConnection()).isSuccess());
        const auto loaded = await(admin.gst->getEinvoiceSettings());
        QVERIFY(loaded.isSuccess());
        QVERIFY(loaded.data().username == QStringLiteral("gl-api") && loaded.data().enabled == true);
    }

    void ewaybillDistanceStaysReal()
    {
        SignedInClient admin(server, TestServer::kAdminEmail);
        // The distance is written as a JSON real and read back as text. Had it become an integer
        // on the way, the result would be "12" instead of "12.0".
        json settings{{"enabled", true}, {"username", "u"}, {"password", "p"}, {"defaultDistanceKm", 12.0},
                      {"defaultTransportMode", "Rail"}};
        QVERIFY(await(admin.gst->updateEwaybillSettings(settings)).data());
        const auto loaded = await(admin.gst->getEwaybillSettings());
        QCOMPARE(loaded.data().defaultDistanceKm, QStringLiteral("12.0"));
        QVERIFY(loaded.data().defaultTransportMode == QStringLiteral("Rail"));
    }

    // A caller must look at data() as well as isSuccess(): a 400 answer to a save comes back as a
    // success holding false, and the server's message "bad" is not passed on. Reads behave
    // differently and report a failure.
    void refusedSaveIsASuccessHoldingFalse()
    {
        SignedInClient admin(server, TestServer::kAdminEmail);
        QVERIFY(server.addFault(ServerFault::answer("/api/einvoice/settings", 400, R"({"message":"bad"})")));
        const auto r = await(admin.gst->updateEinvoiceSettings(json::object()));
        QVERIFY(r.isSuccess());
        QVERIFY(!r.data());
    }

    // Here status is what the server answers and statusSeen is what the failure carries, with -1
    // for a failure that has no status code. The two differ on purpose in many rows.
    void failureTexts_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusSeen");
        QTest::newRow("connection test refused") << "test" << "/api/einvoice/test-connection" << 403 << QByteArray()
                                                 << "Connection test failed" << -1;
        // A 200 reply is still a failure when its body says success is false; with no error text
        // to show, the fixed message is used.
        QTest::newRow("connection test without error text")
            << "test" << "/api/einvoice/test-connection" << 200 << QByteArray(R"({"success":false})")
            << "Connection test failed" << -1;
        QTest::newRow("settings not found") << "settings" << "/api/einvoice/settings" << 404 << QByteArray()
                                            << "Failed to load settings" << 404;
        QTest::newRow("preview 404") << "preview" << "/api/gst/gstr1/preview" << 404 << QByteArray()
                                     << "Failed to load GSTR-1 preview" << 404;
        // Success is not every 2xx status: a 201 with a valid JSON object is refused, and the
        // failure keeps the 201.
        QTest::newRow("preview 201") << "preview" << "/api/gst/gstr1/preview" << 201 << QByteArray("{}")
                                     << "Failed to load GSTR-1 preview" << 201;
        // The count is read strictly, so the text "3" is not taken as the number 3. The failure
        // carries status 200 because the request itself succeeded and only reading the body
        // failed.
        QTest::newRow("preview with a count that is text")
            << "preview" << "/api/gst/gstr1/preview" << 200 << QByteArray(R"({"b2bInvoiceCount":"3"})")
            << "Failed to load GSTR-1 preview" << 200;
        // For a 5xx answer the body's own text replaces the operation's fixed message, and the
        // status code is dropped.
        QTest::newRow("preview server error with error text")
            << "preview" << "/api/gst/gstr1/preview" << 500 << QByteArray(R"({"error":"GSTN down"})") << "GSTN down"
            << -1;
        QTest::newRow("IRN server error: message before error")
            << "irn" << "/api/einvoice/inv-1/generate" << 502 << QByteArray(R"({"message":"m","error":"e"})") << "m"
            << -1;
        // With neither text in the body the message is built from the status, which is then the
        // only place the 502 appears.
        QTest::newRow("IRN server error without either") << "irn" << "/api/einvoice/inv-1/generate" << 502
                                                         << QByteArray("{}") << "Server error (502)" << -1;
        // A 400 differs from the 5xx rows above: the body's message is shown, but the status code
        // stays on the failure.
        QTest::newRow("IRN refused") << "irn" << "/api/einvoice/inv-1/generate" << 400
                                     << QByteArray(R"({"message":"Invoice has no GSTIN"})") << "Invoice has no GSTIN"
                                     << 400;
        // An empty address counts as a missing one, so callers never receive an empty string as a
        // successful result.
        QTest::newRow("PDF without address") << "pdf" << "/api/einvoice/inv-1/pdf" << 200
                                             << QByteArray(R"({"pdfUrl":""})") << "No PDF URL in response" << -1;
        QTest::newRow("PDF refused") << "pdf" << "/api/einvoice/inv-1/pdf" << 404 << QByteArray()
                                     << "PDF generation failed" << 404;
    }

    void failureTexts()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, statusSeen);
        SignedInClient admin(server, TestServer::kAdminEmail);
        QVERIFY(server.addFault(ServerFault::answer(path, status, body)));
        std::optional<Failure> failure;
        // Generic because the operations return results of different types. A success leaves
        // failure empty, which the check after the calls reports before anything dereferences it.
        auto keep = [&](const auto& result) {
            if (result.isFailure())
                failure = result.failure();
        };
        const QDate month(2026, 11, 1);
        // The last branch takes every other name, so a new row with a new operation needs its own
        // branch here, or it would run the PDF call.
        if (operation == "test")
            keep(await(admin.gst->testEinvoiceConnection()));
        else if (operation == "settings")
            keep(await(admin.gst->getEinvoiceSettings()));
        else if (operation == "preview")
            keep(await(admin.gst->previewGstr1(month)));
        else if (operation == "irn")
            keep(await(admin.gst->generateIrn(QStringLiteral("inv-1"))));
        else
            keep(await(admin.gst->getEInvoicePdfUrl(QStringLiteral("inv-1"))));
        QVERIFY(failure);
        QCOMPARE(failure->message, message);
        QCOMPARE(failure->statusCode.value_or(-1), statusSeen);
    }

    void previewUsageAndExport()
    {
        SignedInClient admin(server, TestServer::kAdminEmail);
        const QDate month(2026, 11, 1);
        // The two endpoints name the same month differently: November 2026 is month then year
        // without a separator for GSTR-1, and year, dash, month for usage.
        QCOMPARE(GstComplianceService::gstr1Period(month), QStringLiteral("112026"));
        QCOMPARE(GstComplianceService::usagePeriod(month), QStringLiteral("2026-11"));
        const auto preview = await(admin.gst->previewGstr1(month));
        QVERIFY(preview.isSuccess());
        QCOMPARE(preview.data().period, QStringLiteral("112026"));

        QByteArray file;
        // The sink receives the file's bytes and returns whether it took them; the result then
        // holds a status text, not the file.
        const auto exported = await(admin.gst->exportGstr1Json(month, [&](const QByteArray& bytes) {
            file = bytes;
            return true;
        }));
        QCOMPARE(exported.data(), QStringLiteral("Downloaded"));
        QVERIFY(file.contains("\"fp\":\"112026\""));

        // An error page is no GSTR-1 file: nothing reaches the sink, and the failure says why.
        for (const auto& [status, body, text] :
             {std::tuple{404, QByteArray(R"({"error":"no such period"})"), QStringLiteral("Download failed")},
              std::tuple{403, QByteArray(R"({"message":"GSTIN not set"})"), QStringLiteral("GSTIN not set")}}) {
            // The 404 body has only an "error" member, which is ignored in favour of the fixed
            // text, while the 403 body's "message" is passed on. Both keep their status code.
            QVERIFY(server.addFault(ServerFault::answer("/api/gst/gstr1/export", status, body)));
            bool sunk = false;
            // The assignment both records that the sink was called and returns true, so a wrongly
            // delivered error page would be accepted and then caught by the flag.
            const auto refused = await(admin.gst->exportGstr1Json(month, [&](const QByteArray&) { return sunk = true; }));
            QVERIFY(!sunk);
            QVERIFY(refused.isFailure());
            QCOMPARE(refused.failure().message, text);
            QCOMPARE(refused.failure().statusCode.value_or(0), status);
        }
        // A page that is not JSON at all fails as well, and names its status.
        QVERIFY(server.addFault(ServerFault::answer("/api/gst/gstr1/export", 404, "<html>Not Found</html>")));
        bool sunk = false;
        const auto page = await(admin.gst->exportGstr1Json(month, [&](const QByteArray&) { return sunk = true; }));
        QVERIFY(!sunk && page.isFailure());
        QVERIFY2(page.failure().message.contains(QStringLiteral("404")), qPrintable(page.failure().message));

        // The usage map keeps the reply's order.
        QVERIFY(server.addFault(ServerFault::answer("/api/gst/usage", 200,
                                       R"({"period":"2026-11","usage":{"zeta":2,"alpha":1},"totalCalls":3})")));
        const auto usage = await(admin.gst->getUsage(month));
        QVERIFY(usage.isSuccess());
        // The usage is a sequence of pairs. A container sorted by key would put "alpha" first, so
        // finding "zeta" in front shows that the order survived.
        QCOMPARE(usage.data().usage.front().first, QStringLiteral("zeta"));
        QCOMPARE(usage.data().totalCalls, 3);
    }
};

// Supplies main with a core application and no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestGstComplianceService)
#include "tst_gst_compliance_service.moc"
