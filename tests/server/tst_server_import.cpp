// The stand-in's spreadsheet import: the CSV reader's quoting, and a workbook of 100 medicines with five
// bad rows sent by the client's import service: a job that moves on at each status request and ends with
// 95 stored and the five rows listed; the same file again is all skipped or refused; a short file is
// imported at once; a file that is no workbook is refused. An old binary workbook (.xls) is read as an
// .xlsx is; a damaged one is refused with the reason.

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

QByteArray corpusFile(const QString& name)
{
    QFile f(QStringLiteral(KELVORA_TEST_SOURCE_DIR "/fuzz/corpus/sheet_reader/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

    // A cell longer than its field's form takes refuses the whole file, the row, the column and the
    // limit named, and nothing of it is stored (a 25 MB name was once stored and sent with every list);
    // a cell at the limit, or a long one in a column the kind does not know, is no reason to refuse it.
    void longCellsRefuseTheFile_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("refusal");
        const QByteArray past(32768, 'x'), at(32767, 'x');
        QTest::newRow("a medicine's name") << "medicine" << "name,batchNumber,mrpPrice\n" + past + ",LC-1,10\n"
                                           << "Row 2: name must be at most 32,767 characters";
        QTest::newRow("a later row's batch") << "medicine" << "name,batchNumber,mrpPrice\nLong cells A,LC-2,10\nLong cells B," + past + ",10\n"
                                             << "Row 3: batchNumber must be at most 32,767 characters";
        QTest::newRow("a number's cell") << "medicine" << "name,mrpPrice\nLong cells C," + QByteArray(32768, '1') + "\n"
                                         << "Row 2: mrpPrice must be at most 32,767 characters";
        QTest::newRow("a supplier's address") << "supplier" << "name,address\nLong cells D," + past + "\n"
                                              << "Row 2: address must be at most 32,767 characters";
        QTest::newRow("at the limit") << "medicine" << "name,batchNumber,mrpPrice\nLong cells E," + at + ",10\n" << "";
        QTest::newRow("blanks around a short cell") << "category" << "name,description\n" + QByteArray(40000, ' ') + "Long cells F\n" << "";
        QTest::newRow("a column not imported") << "category" << "name,remarks\nLong cells G," + past + "\n" << "";
    }

    void longCellsRefuseTheFile()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, csv);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        SignedInApi api(*server);
        BulkImportService service(*api.api);
        const auto storedNow = [&] {
            return server.send("GET", QStringLiteral("/api/medicine?search=Long%20cells&pageSize=50")).body
                 + server.send("GET", QStringLiteral("/api/supplier")).body;
        };
        const QByteArray before = storedNow();
        const Result<BulkImportResult> answer = await(service.uploadFile(fileWith(dir, QStringLiteral("long.csv"), csv), type));
        if (refusal.isEmpty()) {
            QVERIFY2(answer.isSuccess(), qPrintable(answer.isFailure() ? answer.failure().message : QString()));
            QCOMPARE(answer.data().errorCount, 0);
            QCOMPARE(answer.data().successCount, 1);
            return;
        }
        QVERIFY(answer.isFailure());
        QCOMPARE(answer.failure().statusCode, 400);
        QCOMPARE(answer.failure().message, refusal);
        QCOMPARE(storedNow(), before);
    }

    void oldWorkbookImported()
    {
        const QByteArray bytes = corpusFile(QStringLiteral("good.xls"));
        QVERIFY(!bytes.isEmpty());
        const std::optional<server::SheetRows> read = server::readXls(bytes);
        QVERIFY(read);
        QCOMPARE(read->size(), size_t(4));
        QCOMPARE(read->at(0).join(QLatin1Char('|')), QStringLiteral("name|batchNumber|mrpPrice"));
        QCOMPARE(read->at(2).join(QLatin1Char('|')), QStringLiteral("Old book cetirizine|XLS-2|18"));

        QTemporaryDir dir;
        SignedInApi api(*server);
        BulkImportService service(*api.api);
        const Result<BulkImportResult> now = await(service.uploadFile(fileWith(dir, QStringLiteral("old.xls"), bytes), QStringLiteral("medicine")));
        QVERIFY2(now.isSuccess(), qPrintable(now.isFailure() ? now.failure().message : QString()));
        QCOMPARE(now.data().status, QStringLiteral("Completed"));
        QCOMPARE(now.data().successCount, 3);
        QCOMPARE(now.data().errorCount, 0);
        const json stored = server.send("GET", QStringLiteral("/api/medicine?search=Old%20book&pageSize=50")).json();
        QCOMPARE(stored["total"].get<int>(), 3);
        std::map<std::string, double> prices;
        for (const json& m : stored["items"])
            prices[m["batchNumber"].get<std::string>()] = m["mrpPrice"].get<double>();
        QCOMPARE(prices, (std::map<std::string, double>{{"XLS-1", 31.5}, {"XLS-2", 18.0}, {"XLS-3", 42.25}}));
    }

    void damagedOldWorkbooksRefused_data()
    {
        const QByteArray good = corpusFile(QStringLiteral("good.xls"));
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QByteArray noStream = good;
        noStream.replace(QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16), QByteArray("X\0o\0r\0k\0b\0o\0o\0k\0", 16));
        // The padding record of the workbook made the record of a workbook locked by a password.
        QByteArray locked = good;
        const qsizetype padding = locked.indexOf(QByteArray("\xE1\x00", 2), 1024);
        QVERIFY(padding > 0);
        locked[padding] = 0x2F;
        QTest::newRow("a text named .xls") << QByteArray("name,batchNumber\nx,y\n") << "not a workbook";
        QTest::newRow("cut after its directory") << good.left(1024 + 100) << "not a workbook";
        QTest::newRow("no workbook stream") << noStream << "not a workbook";
        QTest::newRow("locked by a password") << locked << "the workbook is protected by a password";
    }

    void damagedOldWorkbooksRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        server::SheetError why;
        QVERIFY(!server::readXls(bytes, &why));
        QCOMPARE(why.kind, server::SheetError::Kind::Unreadable);
        QCOMPARE(why.message, reason);
        QTemporaryDir dir;
        SignedInApi api(*server);
        BulkImportService service(*api.api);
        const Result<BulkImportResult> answer = await(service.uploadFile(fileWith(dir, QStringLiteral("bad.xls"), bytes), QStringLiteral("category")));
        QVERIFY(answer.isFailure());
        QCOMPARE(answer.failure().statusCode, 400);
        QCOMPARE(answer.failure().message, QStringLiteral("The workbook could not be read: ") + reason);
        QCOMPARE(server.send("GET", QStringLiteral("/api/medicine?pageSize=1")).status, 200); // still up
    }
};

QTEST_MAIN(ServerImport)
#include "tst_server_import.moc"
