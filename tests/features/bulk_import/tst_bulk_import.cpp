// The spreadsheet import: reading the server's job, the upload's name, the following of a job once a
// second with its endings (done at once, completed, failed with details, refused, passing server
// trouble, followed too long), and the service against the stand-in: the template, a refused file, and
// a 100-row file with five bad rows imported as a job; the upload's own longer time limits.

#include "core/container/provider_container.h"
#include "features/bulk_import/providers/bulk_import_provider.h"
#include "features/bulk_import/services/bulk_import_service.h"
#include "services/api_client.h"
#include "services/scripted_server.h"
#include "support/await.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/signed_in_api.h"
#include "support/test_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// Scripted status replies, one per request: a JSON text is a 200 reply, "404" a refusal, "down" no reply.
struct FakeJobs {
    // Reply body for the upload. up() parses it when called, so it has to be set before
    // uploadFile() runs on the notifier.
    json upload;
    QStringList statuses;
    // Both the index of the next scripted reply and the count the tests compare. It goes on
    // growing past the end of the script, so it stays the true number of requests.
    int statusAsked = 0;
    int refreshed = 0;
    QStringList uploads; // "path type"

    // A static coroutine taking its arguments by value: path and type live in the coroutine frame
    // across a suspension, while self is a bare pointer, so the FakeJobs must outlive any task it
    // has started.
    static QCoro::Task<Result<BulkImportResult>> up(FakeJobs* self, QString path, QString type)
    {
        self->uploads << path + QLatin1Char(' ') + type;
        co_return Success{BulkImportResult::fromJson(self->upload)};
    }
    // An empty script answers "Processing" instead of reaching last(), which must not be called on
    // an empty list. A row that expects no request then fails on its count rather than crashing.
    static QCoro::Task<Result<BulkImportResult>> status(FakeJobs* self, QString)
    {
        // Past the script, its last reply again.
        const QString next = self->statusAsked < self->statuses.size() ? self->statuses[self->statusAsked]
                             : self->statuses.isEmpty()                ? QStringLiteral(R"({"status":"Processing"})")
                                                                       : self->statuses.last();
        ++self->statusAsked;
        if (next == QLatin1String("404"))
            co_return Failure(QStringLiteral("Failed to fetch status"), 404);
        // No status code here, unlike the 404 above. That is the difference between a refusal,
        // which ends the job at the first reply, and passing trouble, which the notifier asks
        // through.
        if (next == QLatin1String("down"))
            co_return Failure(QStringLiteral("Server error (503)"));
        co_return Success{BulkImportResult::fromJson(json::parse(next.toStdString()))};
    }
    // The lambdas capture this, so the object must stay where it is and outlive the notifier. The
    // tests declare jobs before holder, which destroys the notifier first. The lambdas are not
    // coroutines themselves; they hand their arguments to the static ones, so no coroutine depends
    // on a lambda's captures.
    BulkImportNotifier::Sources sources()
    {
        BulkImportNotifier::Sources s;
        s.uploadFile = [this](QString path, QString type) { return up(this, std::move(path), std::move(type)); };
        s.checkStatus = [this](QString id) { return status(this, std::move(id)); };
        s.pickFile = [] { return QStringLiteral("/data/stock.csv"); };
        s.refreshInventory = [this] { ++refreshed; };
        return s;
    }
};

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test of
// its own: it fills the table, and the slot of the same name then runs once per row.
class TestBulkImport : public QObject {
    Q_OBJECT
private slots:
    void readsTheJob();
    void uploadName_data();
    void uploadName();
    void followsTheJob_data();
    void followsTheJob();
    void aJobFollowedTooLongEndsUnknown();
    void againstTheServer();
    void theUploadWaitsLongerThanOtherCalls();
};

void TestBulkImport::readsTheJob()
{
    // Counts may come as text, as whole doubles or as null, and the id as a number. Of the three
    // entries under errors, the bare 5 is no object and is dropped, which leaves two.
    const BulkImportResult r = BulkImportResult::fromJson(json::parse(R"({
        "jobId": 42, "totalRows": "12", "processedRows": 12.0, "successCount": "12.5", "errorCount": null,
        "errors": [{"rowNumber": "7", "field": "mrpPrice", "message": "must be a number"}, {"rowNumber": 9}, 5]})"));
    QCOMPARE(r.jobId, QStringLiteral("42"));
    // A missing status stays unset rather than becoming some default; the "no status reads as
    // completed" row below depends on how the notifier takes such a reply.
    QVERIFY(!r.status);
    QCOMPARE(r.totalRows, 12);
    QCOMPARE(r.processedRows, 12);
    QCOMPARE(r.successCount, 0); // a fraction written as text reads as 0
    QCOMPARE(r.errorCount, 0);
    QCOMPARE(r.skippedCount, 0);
    QCOMPARE(r.errors.size(), size_t(2));
    QCOMPARE(r.errors[0].rowNumber, 7);
    QCOMPARE(r.errors[0].field, QStringLiteral("mrpPrice"));
    QCOMPARE(r.errors[1].field, QString());
}

// The last separator of either kind ends the folder part. Cutting at the backslash alone would
// leave "imports/stock.xlsx" in the first row, and cutting at the slash alone would leave the
// whole path in the second.
void TestBulkImport::uploadName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("both separators") << R"(C:\data\imports/stock.xlsx)" << "stock.xlsx";
    QTest::newRow("windows") << R"(C:\data\stock.csv)" << "stock.csv";
    QTest::newRow("posix") << "/home/a/stock.csv" << "stock.csv";
    QTest::newRow("bare") << "stock.csv" << "stock.csv";
}

void TestBulkImport::uploadName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(BulkImportService::uploadName(path), name);
}

// Each row gives the upload's reply, the status replies in order, how many of them must be asked
// for, and the final message.
void TestBulkImport::followsTheJob_data()
{
    QTest::addColumn<QString>("upload");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("message");
    // The counts here, 0 of 250, are what the final message falls back on when no status reply
    // brings newer ones.
    const QString job = QStringLiteral(R"({"jobId":"j1","status":"Pending","totalRows":250,"successCount":0})");
    // Without a jobId there is nothing to follow, so the upload's own counts are final. This
    // message has a small "completed", while a followed job's message repeats the status word as
    // the server wrote it.
    QTest::newRow("done at once: no status request")
        << R"({"totalRows":4,"successCount":3,"errorCount":1,"status":"Completed"})" << QStringList{} << 0
        << "Import completed: 3 of 4 rows imported successfully";
    QTest::newRow("a job already completed is asked once")
        << R"({"jobId":"j1","status":"Completed","totalRows":2,"successCount":2})"
        << QStringList{R"({"status":"Completed","totalRows":2,"successCount":2})"} << 1
        << "Import Completed: 2 of 2 rows imported successfully";
    QTest::newRow("processing then completed")
        << job << QStringList{R"({"status":"Processing","processedRows":40,"totalRows":100})",
                              R"({"status":"Completed","processedRows":100,"totalRows":100,"successCount":95})"}
        << 2 << "Import Completed: 95 of 100 rows imported successfully";
    QTest::newRow("no status reads as completed") << job << QStringList{R"({"totalRows":9,"successCount":9})"} << 1
                                                   << "Import Completed: 9 of 9 rows imported successfully";
    QTest::newRow("another status ends it as it is") << job << QStringList{R"({"status":"Cancelled","totalRows":9,"successCount":1})"} << 1
                                                      << "Import Cancelled: 1 of 9 rows imported successfully";
    // The 404 carries no counts, so the message keeps those of the last good reply: 80 of 250, not
    // the upload's 0 of 250.
    QTest::newRow("refused: failed with the counts before")
        << job << QStringList{R"({"status":"Processing","totalRows":250,"successCount":80})", "404"} << 2
        << "Import Failed: 80 of 250 rows imported successfully";
    QTest::newRow("refused at once: the upload's counts") << job << QStringList{"404"} << 1
                                                          << "Import Failed: 0 of 250 rows imported successfully";
    QTest::newRow("failed with details")
        << job << QStringList{R"({"status":"Failed","totalRows":250,"successCount":10,"message":"Disk full"})"} << 1
        << "Import Failed: 10 of 250 rows imported successfully\nError Details: Disk full";
    QTest::newRow("server trouble passes")
        << job << QStringList{"down", R"({"status":"Completed","totalRows":250,"successCount":250})"} << 2
        << "Import Completed: 250 of 250 rows imported successfully";
    // Three "down" replies are passed over and the fourth ends the job. The script holds a fifth,
    // so a notifier that went on asking would show up as a higher count.
    QTest::newRow("server trouble that lasts")
        << job << QStringList{"down", "down", "down", "down", "down"} << 4 << "Import Failed: 0 of 250 rows imported successfully";
}

void TestBulkImport::followsTheJob()
{
    QFETCH(QString, upload);
    QFETCH(QStringList, statuses);
    QFETCH(int, asked);
    QFETCH(QString, message);
    MockClock clock;
    FakeJobs jobs;
    jobs.upload = json::parse(upload.toStdString());
    jobs.statuses = statuses;
    BulkImportNotifier holder(jobs.sources());
    // The kind and the file are both chosen before uploadFile(), which passes them on together;
    // the "path type" entry checked at the end proves that both arrived.
    holder.selectType(QStringLiteral("medicine"));
    holder.pickFile();
    QCOMPARE(holder.state().pickedFileName, QStringLiteral("stock.csv"));
    holder.uploadFile();
    // Lets the upload's coroutine finish before the state is read. In the "done at once" row
    // isUploading is already false here and the loop below never runs.
    settleEvents();
    QStringList seen;
    // The bound of 20 simulated seconds turns a job that never ends into a failed check instead of
    // a hang. The message is noted before each step, because the next reply may replace it.
    for (int i = 0; i < 20 && holder.state().isUploading; ++i) {
        if (holder.state().statusMessage)
            seen << *holder.state().statusMessage;
        clock.advance(1s);
        settleEvents();
    }
    QVERIFY(!holder.state().isUploading);
    QCOMPARE(jobs.statusAsked, asked);
    QCOMPARE(holder.state().statusMessage, message);
    // One refresh for each ending, failures included: a job that failed at 80 of 250 rows has
    // still changed the stock.
    QCOMPARE(jobs.refreshed, 1);
    QCOMPARE(jobs.uploads, QStringList{QStringLiteral("/data/stock.csv medicine")});
    if (QTest::currentDataTag() == QLatin1String("processing then completed"))
        QVERIFY(seen.contains(QStringLiteral("Processing: 40 rows processed...")));
}

void TestBulkImport::aJobFollowedTooLongEndsUnknown()
{
    MockClock clock;
    FakeJobs jobs;
    jobs.upload = json{{"jobId", "j9"}, {"status", "Pending"}, {"totalRows", 500}};
    // A single reply is enough, since status() repeats the last one for as long as it is asked, so
    // this job never finishes by itself.
    jobs.statuses = QStringList{R"({"status":"Processing","totalRows":500,"processedRows":120,"successCount":118})"};
    BulkImportNotifier holder(jobs.sources());
    holder.selectType(QStringLiteral("customer"));
    holder.pickFile();
    holder.uploadFile();
    settleEvents();
    QVERIFY(holder.state().isUploading);
    for (int i = 0; i < 10 && holder.state().isUploading; ++i) {
        // Ten steps of ten minutes reach 100 minutes, well past the 30 named in the message,
        // without stepping through 1800 single seconds.
        clock.advance(std::chrono::minutes(10));
        settleEvents();
    }
    QVERIFY(!holder.state().isUploading);
    // Giving up is not reported as an error: the job may still be running on the server, so the
    // outcome goes into statusMessage with the last known counts, 118 of 500.
    QVERIFY2(!holder.state().errorMessage, qPrintable(holder.state().errorMessage.value_or(QString())));
    QCOMPARE(holder.state().statusMessage.value_or(QString()),
             QStringLiteral("Import status unknown after 30 minutes: 118 of 500 rows imported successfully so far"));
    QCOMPARE(holder.state().result->processedRows, 120);
    QCOMPARE(jobs.refreshed, 1);
}

void TestBulkImport::againstTheServer()
{
    // The cases that need the real client: what the server refuses, and the template.
    TestServer server;
    QVERIFY(server.start());
    SignedInApi api(server);
    BulkImportService service(*api.api);
    QTemporaryDir dir;

    const Result<QByteArray> workbook = await(service.downloadTemplate(QStringLiteral("medicine")));
    QVERIFY(workbook.isSuccess());
    // An .xlsx workbook is a ZIP archive, and those begin with the letters "PK"; an error page or
    // a JSON body would not.
    QVERIFY(workbook.data().startsWith("PK"));
    const Result<QByteArray> unknown = await(service.downloadTemplate(QStringLiteral("planets")));
    QCOMPARE(unknown.failure().message, QStringLiteral("Failed to download template"));
    QCOMPARE(unknown.failure().statusCode, 400);

    // The QFile is closed when the lambda returns, so the bytes are on disk before the service
    // opens the path it is given.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    // The content would pass as CSV; it is the .txt name that differs from the accepted files. The
    // message is built from the HTTP status here, while the unknown kind below gets a text of its
    // own.
    const Result<BulkImportResult> wrongKind = await(service.uploadFile(write(QStringLiteral("notes.txt"), "a,b\n"), QStringLiteral("medicine")));
    QCOMPARE(wrongKind.failure().message, QStringLiteral("Import failed (HTTP 415: Unsupported Media Type)"));
    QCOMPARE(wrongKind.failure().statusCode, 415);
    const Result<BulkImportResult> badType = await(service.uploadFile(write(QStringLiteral("a.csv"), "name\nX\n"), QStringLiteral("planets")));
    QCOMPARE(badType.failure().message, QStringLiteral("Unknown import type"));
    const Result<BulkImportResult> missing = await(service.uploadFile(dir.filePath(QStringLiteral("gone.csv")), QStringLiteral("medicine")));
    QVERIFY(missing.isFailure());
    // Just the beginning is compared, as the rest describes why the file could not be read and is
    // not fixed by this test.
    QVERIFY(missing.failure().message.startsWith(QStringLiteral("Import failed: ")));
    const Result<BulkImportResult> noJob = await(service.checkStatus(QStringLiteral("no-such-job")));
    // The same code that the scripted "404" gives, which the notifier takes as the end of a job.
    QCOMPARE(noJob.failure().statusCode, 404);
}

void TestBulkImport::theUploadWaitsLongerThanOtherCalls()
{
    // A client whose own limits are far below the upload's: a reply later than them still ends the
    // upload well (a large sheet is sent and read for minutes), while a status request under the same
    // limits runs out of time.
    ScriptedServer server;
    server.handler = [](const ScriptedRequest&) {
        ScriptedReply reply = ScriptedReply::json(200, R"({"jobId":"j1","status":"Pending"})");
        // Four times the 100 ms limits set below, so a call bound by them cannot succeed. The
        // handler ignores the request, and the upload and the status call get the same late reply.
        reply.delayMs = 400;
        return reply;
    };
    ApiClient::Options options;
    options.baseUrl = server.baseUrl();
    options.sendTimeout = options.receiveTimeout = 100ms;
    ApiClient api(options, ApiClient::Session{});
    BulkImportService service(api);
    QTemporaryDir dir;
    QFile sheet(dir.filePath(QStringLiteral("stock.csv")));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("name\nParacetamol\n");
    // Closed before the upload, since bytes still in the file's buffer would be missing from what
    // the service reads.
    sheet.close();

    const Result<BulkImportResult> uploaded = await(service.uploadFile(sheet.fileName(), QStringLiteral("medicine")));
    QVERIFY2(uploaded.isSuccess(), qPrintable(uploaded.isFailure() ? uploaded.failure().message : QString()));
    const Result<BulkImportResult> status = await(service.checkStatus(QStringLiteral("j1")));
    QVERIFY(status.isFailure());
    // Both calls reached the server, so the status call failed while waiting for its reply and not
    // while connecting. A repeated request would make this 3.
    QCOMPARE(server.requests.size(), 2);
}

QTEST_MAIN(TestBulkImport)
#include "tst_bulk_import.moc"
