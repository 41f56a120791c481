// The stand-in's spreadsheet import: the CSV reader's quoting, and a workbook of 100 medicines with five
// bad rows sent by the client's import service: a job that moves on at each status request and ends with
// 95 stored and the five rows listed; the same file again is all skipped or refused; a short file is
// imported at once; a file that is no workbook is refused.

#include "core/sheet_reader.h"
#include "core/workbook.h"
#include "features/bulk_import/services/bulk_import_service.h"
#include "routes/bulk_import.h"
#include "support/await.h"
#include "support/signed_in_api.h"
#include "support/signed_in_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

QString fileWith(QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// Follows a job the way the client does, without the waits; the last reply.
BulkImportResult followed(BulkImportService& service, const QString& jobId)
{
    BulkImportResult last;
    for (int i = 0; i < 20; ++i) {
        const Result<BulkImportResult> r = await(service.checkStatus(jobId));
        if (r.isFailure())
            break;
        last = r.data();
        if (last.status != QStringLiteral("Processing") && last.status != QStringLiteral("Pending"))
            break;
    }
    return last;
}

} // namespace

class ServerImport : public QObject {
    Q_OBJECT

    SignedInServer server;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(server.start(), qPrintable(server.problem())); }

    void csvCells_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("rows"); // each row's cells joined by "|"
        QTest::newRow("plain, LF") << QByteArray("a,b\n1,2\n") << QStringList{"a|b", "1|2"};
        QTest::newRow("CRLF, no last line end") << QByteArray("a,b\r\n1,2") << QStringList{"a|b", "1|2"};
        QTest::newRow("quoted comma and doubled quote") << QByteArray("\"Dolo, 650\",\"5\"\"\"\n") << QStringList{"Dolo, 650|5\""};
        QTest::newRow("line break inside quotes") << QByteArray("\"two\nlines\",x\n") << QStringList{"two\nlines|x"};
        QTest::newRow("blank line kept in place") << QByteArray("a\n\nb\n") << QStringList{"a", "", "b"};
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFname\nX\n") << QStringList{"name", "X"};
        QTest::newRow("empty cells") << QByteArray("a,,c\n") << QStringList{"a||c"};
    }

    void csvCells()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, rows);
        QStringList got;
        const std::optional<server::SheetRows> read = server::readCsv(text);
        QVERIFY(read);
        for (const QStringList& row : *read)
            got << row.join(QLatin1Char('|'));
        QCOMPARE(got, rows);
    }

    void workbookJobEndToEnd()
    {
        std::vector<json> rows;
        for (int i = 0; i < 100; ++i) {
            json mrp = i % 20 == 3 ? json("n/a") : json(30.0 + i);
            rows.push_back(json::array({"Workbook item " + std::to_string(i), "WB-" + std::to_string(i), mrp, 5.0, 12.0}));
        }
        const server::Response book = server::workbookReply(
            QStringLiteral("medicine"), {"name", "batchNumber", "mrpPrice", "stockQuantity", "gstPercent"}, rows);
        QCOMPARE(book.status, 200);
        const std::optional<server::SheetRows> read = server::readXlsx(book.body);
        QVERIFY(read);
        QCOMPARE(read->size(), size_t(101));
        QCOMPARE(read->at(4).join(QLatin1Char('|')), QStringLiteral("Workbook item 3|WB-3|n/a|5|12"));

        QTemporaryDir dir;
        const QString path = fileWith(dir, QStringLiteral("stock.xlsx"), book.body);
        SignedInApi api(*server);
        BulkImportService service(*api.api);
        const Result<BulkImportResult> started = await(service.uploadFile(path, QStringLiteral("medicine")));
        QVERIFY2(started.isSuccess(), qPrintable(started.isFailure() ? started.failure().message : QString()));
        QVERIFY(started.data().jobId);
        QCOMPARE(started.data().status, QStringLiteral("Pending"));
        QCOMPARE(started.data().totalRows, 100);

        const Result<BulkImportResult> first = await(service.checkStatus(*started.data().jobId));
        QCOMPARE(first.data().status, QStringLiteral("Processing"));
        QCOMPARE(first.data().processedRows, 40);
        const BulkImportResult done = followed(service, *started.data().jobId);
        QCOMPARE(done.status, QStringLiteral("Completed"));
        QCOMPARE(done.successCount, 95);
        QCOMPARE(done.errorCount, 5);
        QCOMPARE(done.errors.size(), size_t(5));
        QCOMPARE(done.errors[0].rowNumber, 5); // the fourth item, under the headings
        QCOMPARE(done.errors[0].field, QStringLiteral("mrpPrice"));
        const auto stored = server.send("GET", QStringLiteral("/api/medicine?search=Workbook%20item&pageSize=200"));
        QCOMPARE(stored.json()["total"].get<int>(), 95);

        // The same file again: the stored rows are skipped, the bad ones refused again, nothing added.
        const Result<BulkImportResult> again = await(service.uploadFile(path, QStringLiteral("medicine")));
        const BulkImportResult repeat = followed(service, *again.data().jobId);
        QCOMPARE(repeat.skippedCount, 95);
        QCOMPARE(repeat.successCount, 0);
        QCOMPARE(repeat.errorCount, 5);
        QCOMPARE(server.send("GET", QStringLiteral("/api/medicine?search=Workbook%20item&pageSize=200")).json()["total"].get<int>(), 95);
    }

    void shortFilesAndRefusals()
    {
        QTemporaryDir dir;
        SignedInApi api(*server);
        BulkImportService service(*api.api);
        const QString csv = fileWith(dir, QStringLiteral("cats.csv"), "name,description\nVitamins,Daily\n,no name\nVitamins,Daily\n");
        const Result<BulkImportResult> now = await(service.uploadFile(csv, QStringLiteral("category")));
        QVERIFY(now.isSuccess());
        QVERIFY(!now.data().jobId);
        QCOMPARE(now.data().status, QStringLiteral("Completed"));
        QCOMPARE(now.data().totalRows, 3);
        QCOMPARE(now.data().successCount, 1);
        QCOMPARE(now.data().skippedCount, 1); // the file's own repeat of its first row
        QCOMPARE(now.data().errors.at(0).message, QStringLiteral("name is required"));

        const Result<BulkImportResult> broken = await(service.uploadFile(fileWith(dir, QStringLiteral("x.xlsx"), "not a zip"), QStringLiteral("medicine")));
        QVERIFY(broken.isFailure());
        QCOMPARE(broken.failure().statusCode, 400);
        QVERIFY(broken.failure().message.startsWith(QStringLiteral("The workbook could not be read")));
    }
};

QTEST_MAIN(ServerImport)
#include "tst_server_import.moc"
