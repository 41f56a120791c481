// Hostile and large uploads to the stand-in's import. Old workbooks (.xls) whose strings or records claim
// more bytes than they hold: FreeXL would read them from memory past its buffers (the first two were a
// heap-buffer-overflow of 128 KB in freexl_open), so the stand-in refuses them before FreeXL opens the
// file, with 400 and the reason, and stays up; a sound workbook is still read. A sheet of the rows the
// import promises fits the route's body limit, and a body past it is refused with 413 naming the limit.

#include "core/sheet_reader.h"
#include "support/signed_in_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;
using json = nlohmann::ordered_json;

namespace {

QByteArray corpusFile(const QString& name)
{
    QFile f(QStringLiteral(KELVORA_TEST_SOURCE_DIR "/fuzz/corpus/sheet_reader/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sends a request (with Connection: close) over a socket of its own; the answer's status and body. With
// `announced`, the head says a body of that size and none is sent (for a refusal from the head).
std::pair<int, QByteArray> exchange(const TestServer& server, const QByteArray& head, const QByteArray& body,
                                    qint64 announced = -1)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    if (!socket.waitForConnected(5000))
        return {0, {}};
    socket.write(head + "\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(announced >= 0 ? announced : body.size()) + "\r\n\r\n"
                 + (announced >= 0 ? QByteArray() : body));
    QByteArray data;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && (socket.state() == QAbstractSocket::ConnectedState || socket.bytesAvailable())) {
        socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        data += socket.readAll();
    }
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return {0, {}};
    return {data.left(headEnd).split(' ').value(1).toInt(), data.mid(headEnd + 4)};
}

// POSTs `bytes` as the file `fileName` of a form to the import of categories.
std::pair<int, QByteArray> upload(const TestServer& server, const QString& token, const QByteArray& fileName,
                                  const QByteArray& bytes)
{
    const QByteArray form = "--b7\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName
                            + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--b7--\r\n";
    return exchange(server,
                    "POST /api/import/bulk?type=category HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b7\r\n"
                    "Authorization: Bearer " + token.toUtf8(),
                    form);
}

std::string messageOf(const QByteArray& body)
{
    const json answer = json::parse(body.toStdString(), nullptr, false);
    return answer.is_object() ? answer.value("message", "") : std::string();
}

// good.xls's workbook stream starts at byte 0x600 of the file, in one run of sectors.
constexpr qsizetype kStream = 0x600;

} // namespace

class ServerImportHostile : public QObject {
    Q_OBJECT

    SignedInServer server;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(server.start(), qPrintable(server.problem())); }

    void refusedBeforeFreeXlReadsPastThem_data()
    {
        const QByteArray good = corpusFile(QStringLiteral("good.xls"));
        QVERIFY(good.size() == 5632);
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The shared texts' last one says 65,535 two-byte characters with both optional fields, whose
        // flags run past the record: FreeXL read 131,070 bytes from its 64 KB record buffer.
        QTest::newRow("a shared text past its record (found by a fuzzer)")
            << corpusFile(QStringLiteral("shared_text_past_record.xls")) << "a text runs past the end of its record";
        // The last shared text says 65,535 characters, so FreeXL takes the rest from the next record, a
        // CONTINUE of 3,687 bytes whose flag says two bytes a character: 131,060 bytes read from it.
        QByteArray continued = good;
        continued[kStream + 0xAB] = char(0xFF);
        continued[kStream + 0xAC] = char(0xFF);
        QVERIFY(continued[kStream + 0xB3] == char(0xE1));
        continued[kStream + 0xB3] = 0x3C;
        continued[kStream + 0xB7] = 0x01;
        QCOMPARE(continued, corpusFile(QStringLiteral("continued_text_past_record.xls")));
        QTest::newRow("a continued text past its record") << continued << "a text runs past the end of its record";
        // The closing EOF record says 4 bytes the stream does not have.
        QByteArray pastTheEnd = good;
        QVERIFY(pastTheEnd.mid(kStream + 0xFFC, 4) == QByteArray("\x0A\x00\x00\x00", 4));
        pastTheEnd[kStream + 0xFFE] = 4;
        QTest::newRow("a record past the stream's end") << pastTheEnd << "a record runs past the end of the workbook";
        // The workbook's directory entry says a name of 4,096 bytes in its 64.
        QByteArray longName = good;
        longName[0x400 + 128 + 64] = 0;
        longName[0x400 + 128 + 65] = 0x10;
        QTest::newRow("a directory name past its entry") << longName << "not a workbook";
    }

    void refusedBeforeFreeXlReadsPastThem()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        server::SheetError why;
        QVERIFY(!server::readXls(bytes, &why));
        QCOMPARE(why.kind, server::SheetError::Kind::Unreadable);
        QCOMPARE(why.message, reason);

        // Any signed-in user may send one to the import: 400 with the reason, and the server is still up.
        const QString pharmacist = server->accessToken(TestServer::kPharmacistEmail);
        QVERIFY(!pharmacist.isEmpty());
        const auto [status, body] = upload(*server, pharmacist, "old.xls", bytes);
        QCOMPARE(status, 400);
        QCOMPARE(QString::fromStdString(messageOf(body)), QStringLiteral("The workbook could not be read: ") + reason);
        QCOMPARE(server.send("GET", QStringLiteral("/api/category")).status, 200);
    }

    // 20,000 rows of 1.2 MB, well within the 50,000 the import reads, are taken; past the route's limit
    // the 413 says what the limit is, for the import as for a JSON route.
    void theImportTakesTheRowsItPromises()
    {
        QByteArray csv = "name,description\n";
        for (int i = 0; csv.size() < 1'200'000 || i < 20'000; ++i)
            csv += "Category number " + QByteArray::number(i).rightJustified(6, '0') + ",Imported in bulk ok\n";
        QVERIFY(csv.size() >= 1'200'000);
        const auto [status, body] = upload(*server, server.token(), "categories.csv", csv);
        QVERIFY2(status == 200 || status == 202, body.left(300).constData());

        const auto [refused, why] = exchange(*server, "POST /api/import/bulk?type=category HTTP/1.1\r\n"
                                                      "Content-Type: multipart/form-data; boundary=b7\r\n"
                                                      "Authorization: Bearer " + server.token().toUtf8(),
                                             {}, qint64(27) << 20);
        QCOMPARE(refused, 413);
        QCOMPARE(messageOf(why), std::string("Request body is too large: this request takes at most 26 MiB"));
        const auto [jsonRefused, jsonWhy] = exchange(*server, "POST /api/customer HTTP/1.1\r\nContent-Type: application/json\r\n"
                                                              "Authorization: Bearer " + server.token().toUtf8(),
                                                     {}, qint64(2) << 20);
        QCOMPARE(jsonRefused, 413);
        QCOMPARE(messageOf(jsonWhy), std::string("Request body is too large: this request takes at most 1 MiB"));
    }

    void aSoundWorkbookStillReads()
    {
        const auto rows = server::readXls(corpusFile(QStringLiteral("good.xls")));
        QVERIFY(rows);
        QCOMPARE(rows->size(), size_t(4));
        QCOMPARE(rows->at(3).join(QLatin1Char('|')), QStringLiteral("Old book ranitidine|XLS-3|42.25"));
    }
};

QTEST_GUILESS_MAIN(ServerImportHostile)
#include "tst_server_import_hostile.moc"
