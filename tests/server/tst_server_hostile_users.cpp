// What a signed-in user of a lesser role, or anybody without a token, can no longer do to the stand-in:
// bring it down with a spreadsheet, have a stored file served back as a page or with a header of their
// own, fill a tenant's order inbox, guess passwords and codes, or change what only an administrator may.
// The files that once crashed or stalled the server are kept in tests/fuzz/corpus/sheet_reader/, which
// the reader's fuzz target replays as well.

#include "auth/account_store.h"
#include "auth/crypto.h"
#include "core/document_store.h"
#include "core/rate_limit.h"
#include "core/sheet_reader.h"
#include "support/signed_in_server.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPasswordDigestor>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using kelvora::testing::SignedInServer;
using kelvora::testing::TestServer;
using json = nlohmann::ordered_json;
namespace server = kelvora::server;

namespace {

// The macro and the path are adjacent literals joined at compile time. The closing slash is
// needed, because fixture() appends the file name directly.
const QString kSheets = QStringLiteral(KELVORA_TEST_SOURCE_DIR "/fuzz/corpus/sheet_reader/");

// A file that cannot be opened gives an empty array, the same as an empty file, so a caller has to
// check for that before it takes a refusal by the reader as proof of anything.
QByteArray fixture(const QString& name)
{
    QFile file(kSheets + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A default Answer, with status 0, is what exchange() returns when it could not connect or never
// saw the end of the headers. It fails every status comparison in the tests, so no separate error
// flag is needed. The headers stay a list in order of arrival, so a header sent twice is still
// seen twice.
struct Answer {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Header names are compared without regard to case, as HTTP has them, and the first match
    // wins. A missing header gives an empty array, so it cannot be told from one sent without a
    // value.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    // Parsing runs with exceptions off: a body that is not JSON gives a discarded value here, and
    // calling value() on that throws. The return type is spelled out because inside this struct
    // the name json means this method and not the alias above.
    nlohmann::ordered_json json() const { return nlohmann::ordered_json::parse(body.toStdString(), nullptr, false); }
};

// One request as exactly these bytes (the answer's header lines are what a test looks at), read until the
// server closes the connection.
Answer exchange(const TestServer& to, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, to.port());
    if (!socket.waitForConnected(5000))
        return {};
    // write() only queues the bytes; they go out while the loop below waits for the answer.
    socket.write(request);
    QByteArray data;
    QDeadlineTimer deadline(20000);
    // Bytes left in the buffer keep the loop going after the server has closed, or the tail of the
    // body would be lost. The requests ask for Connection: close; on a connection kept open this
    // would run until the 20 seconds are over. A wait of 100 ms that brings nothing just leads to
    // another look at the deadline.
    while (!deadline.hasExpired() && (socket.state() == QAbstractSocket::ConnectedState || socket.bytesAvailable())) {
        socket.waitForReadyRead(100);
        data += socket.readAll();
    }
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return {};
    Answer answer;
    // Splitting at the line feed alone, and chopping a single carriage return from the end, leaves
    // a bare CR inside a header where it was. Splitting at any CR would hide just what
    // controlCharactersNeverReachAHeader() looks for.
    const QList<QByteArray> lines = data.left(end).split('\n');
    // From "HTTP/1.1 413 ..." the second word gives 413. value(1) gives an empty array for a line
    // with no second word, which turns into 0 instead of an index out of range.
    answer.status = lines.first().split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        // Only the first colon separates name from value, so a value may hold colons of its own.
        const qsizetype colon = line.indexOf(':');
        answer.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    // The 4 skips the blank line's "\r\n\r\n". The rest is taken as it came, with no transfer
    // encoding undone, which lets the tests compare a served file byte for byte.
    answer.body = data.mid(end + 4);
    return answer;
}

// A multipart upload of one file part (with these header bytes for the part's type) to `path`.
QByteArray upload(const QString& path, const QString& token, const QByteArray& fileName, const QByteArray& partType,
                  const QByteArray& bytes, const QList<QPair<QByteArray, QByteArray>>& fields = {})
{
    // The boundary is fixed, so the uploaded bytes must not contain it, or the part would end
    // early.
    const QByteArray boundary = "----kelvoraBoundary7";
    QByteArray body;
    for (const auto& [name, value] : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName + "\"\r\n";
    // Null and empty differ here: QByteArray() leaves the Content-Type line out altogether, which
    // the "none" row of the stored file test relies on, while an empty but non-null value would
    // still send the line.
    if (!partType.isNull())
        body += "Content-Type: " + partType + "\r\n";
    body += "\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
    // Content-Length is taken from the finished body, closing boundary included. The body is a
    // QByteArray all the way, so a NUL in the part's type or in the file is counted and sent like
    // any other byte.
    return "POST " + path.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Bearer "
           + token.toLatin1() + "\r\nContent-Type: multipart/form-data; boundary=" + boundary
           + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// A download is asked for in raw form as well, so that exchange() can show the header lines as
// they were sent.
QByteArray get(const QString& path, const QString& token)
{
    return "GET " + path.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Bearer "
           + token.toLatin1() + "\r\n\r\n";
}

}  // namespace

// Qt Test runs the slots in the order they are declared, against the one server that
// initTestCase() starts. What a test stores stays for the later ones, so a test that counts orders
// or audit entries depends on no earlier test having made any. Calls on admin itself go out as the
// administrator, while those through admin-> carry only the token they are given.
class ServerHostileUsers : public QObject {
    Q_OBJECT

private:
    SignedInServer admin;
    // This token is fetched once and used for the whole run. No test may therefore change the demo
    // pharmacist's password or end its sessions; tests that need to do so make an account with
    // newStaff().
    QString pharmacist;

    // Gives the whole answer, with both the access and the refresh token, and leaves the status
    // unchecked. After a failed sign-in value("accessToken", "") gives an empty string.
    json login(const QString& email, const QString& password)
    {
        return admin->sendJson("POST", "/api/auth/login", json{{"email", email.toStdString()}, {"password", password.toStdString()}})
            .json();
    }
    // Each call with a wrong password adds to the failure counts, both the account's and the
    // peer's, so the number of calls in a test matters.
    int loginStatus(const QString& email, const QString& password)
    {
        return admin->sendJson("POST", "/api/auth/login", json{{"email", email.toStdString()}, {"password", password.toStdString()}})
            .status;
    }
    // A staff member of the demo pharmacy of its own, so that its password and sessions are the test's.
    QString newStaff(const QString& email)
    {
        // The password is the same for every account made here, and the tests sign in with it. A
        // failure gives an empty id instead of a failed check, since QVERIFY leaves its function
        // without a value and so does not fit one that returns a QString; the callers verify the
        // id.
        const auto made = admin.sendJson("POST", "/api/users",
                                         json{{"fullName", "Test Staff"}, {"email", email.toStdString()}, {"phone", "9000000000"},
                                              {"role", "Pharmacist"}, {"password", "Staff@1234"}});
        return made.status == 200 ? QString::fromStdString(made.json().value("id", "")) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(admin.start(), qPrintable(admin.problem()));
        pharmacist = admin->accessToken(TestServer::kPharmacistEmail);
        QVERIFY(!pharmacist.isEmpty());
    }
    // Runs before each test function and again before each row of a data-driven one. It clears the
    // counted failures, orders and code requests, so one test's attempts cannot get the next one
    // answered with 429.
    void init() { QVERIFY(admin->resetControls()); }

    // ---- Spreadsheets --------------------------------------------------------------------------------

    void hostileSpreadsheetsAreRefused_data()
    {
        // The second column is the exact reason, compared once with the reader's own message and
        // once as the tail of the server's answer, so a change of wording in the reader has to be
        // made here too.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("why");
        // Eight letters number a column above 200 billion (26 to the 8th alone is
        // 208,827,064,576), far more than 32 bits hold. The expected reason shows that it has to
        // be caught as too wide, not wrapped round to some small column.
        QTest::newRow("column ZZZZZZZZ (overflowed the column number)") << "column_overflow.xlsx" << "a row has more than 256 columns";
        // XFD is column 24*676 + 6*26 + 4 = 16,384, a number that fits easily and is refused by
        // the limit alone.
        QTest::newRow("column XFD") << "column_past_limit.xlsx" << "a row has more than 256 columns";
        QTest::newRow("row two billion (padded the rows)") << "row_two_billion.xlsx" << "the file has more than 50,000 rows";
        // IU is column 9*26 + 21 = 255, so the rows and the columns are each within their limits.
        // Only the product, 5,000 * 255 = 1,275,000 cells, is past the million.
        QTest::newRow("5,000 rows padded to column IU") << "cells_past_limit.xlsx" << "the file has more than 1,000,000 cells";
        QTest::newRow("256 MB of blanks in 255 kB") << "bomb_256mb.xlsx" << "xl/worksheets/sheet1.xml is too large when unpacked";
        // This one tests the ratio and not the size: at 40 MB it does not get the message of the
        // 256 MB file above, although both are packed about 1000:1.
        QTest::newRow("40 MB packed 1000:1") << "bomb_packed_tight.xlsx" << "xl/worksheets/sheet1.xml is packed too tightly to be a sheet";
        QTest::newRow(".xls claiming 65,536 rows") << "rows_past_limit.xls" << "the file has more than 50,000 rows";
        // Each sheet alone stays under a million cells; together they claim 1,200,000, so the
        // limit has to count across the whole workbook.
        QTest::newRow(".xls of two sheets claiming 600,000 cells each") << "cells_past_limit.xls" << "the file has more than 1,000,000 cells";
        QTest::newRow("CSV of 50,001 rows") << "csv_many_rows.csv" << "the file has more than 50,000 rows";
        QTest::newRow("CSV row of 301 cells") << "csv_wide_row.csv" << "a row has more than 256 columns";
    }

    void hostileSpreadsheetsAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, why);
        const QByteArray bytes = fixture(file);
        // An unopened fixture would reach the readers as empty bytes and fail further down with a
        // misleading reason, so it is caught here.
        QVERIFY(!bytes.isEmpty());

        // The reader itself refuses them as too large, with the reason...
        server::SheetError error;
        // The ending picks the reader, and whatever is neither .csv nor .xls goes to the xlsx one.
        // A name ending in .xlsx does not end in .xls, so the order of the two checks does not
        // matter.
        const auto read = file.endsWith(QLatin1String(".csv"))   ? server::readCsv(bytes, &error)
                          : file.endsWith(QLatin1String(".xls")) ? server::readXls(bytes, &error)
                                                                 : server::readXlsx(bytes, &error);
        QVERIFY(!read);
        // The kind is checked apart from the text, so that a file refused as unreadable does not
        // pass for one refused by a limit.
        QCOMPARE(error.kind, server::SheetError::Kind::TooLarge);
        QCOMPARE(error.message, why);

        // ...and the import, uploaded by any role, answers 413 with it; the server stays up for everybody.
        const Answer answer = exchange(*admin, upload("/api/import/bulk?type=category", pharmacist, file.toLatin1(),
                                                      "application/octet-stream", bytes));
        QCOMPARE(answer.status, 413);
        // The answer is a fixed opening followed by the reader's reason, for example "The file is
        // too large to import: a row has more than 256 columns".
        QCOMPARE(QString::fromStdString(answer.json().value("message", "")), QStringLiteral("The file is too large to import: ") + why);
        QCOMPARE(admin.send("GET", "/api/category").status, 200);
    }

    // The counterpart of the refusals: it fails if a limit or a check is drawn so tightly that
    // ordinary files no longer read.
    void readableSpreadsheetsStillRead()
    {
        const auto book = server::readXlsx(fixture("good.xlsx"));
        QVERIFY(book);
        QCOMPARE(book->size(), size_t(4));
        QCOMPARE(book->at(1).join('|'), QStringLiteral("Vitamins|12.5"));
        QCOMPARE(book->at(2), QStringList());  // the row the file skips stays, empty
        // The empty first cell is kept, so "gap" stays in the second column. Dropping it would
        // shift every later value of such a row to the left.
        QCOMPARE(book->at(3).join('|'), QStringLiteral("|gap"));
        const auto csv = server::readCsv(fixture("good.csv"));
        QVERIFY(csv);
        QCOMPARE(csv->size(), size_t(3));
        // A line break inside a cell belongs to the cell and does not start a row; otherwise this
        // file would have more than three.
        QCOMPARE(csv->at(2).join('|'), QStringLiteral("two\nlines|x"));

        // Exactly at the limits is still a file.
        QByteArray rows;
        for (int i = 0; i < server::SheetLimits::kMaxRows; ++i)
            rows += "x\n";
        // The line feed after the last row must not count as one more empty row, or a file of
        // exactly the limit would be refused.
        QCOMPARE(server::readCsv(rows)->size(), size_t(server::SheetLimits::kMaxRows));
        // One comma fewer than the limit makes exactly as many cells as the limit, since commas
        // stand between cells: 255 commas separate 256 empty ones.
        const QByteArray wide = QByteArray(server::SheetLimits::kMaxColumns - 1, ',') + '\n';
        QCOMPARE(server::readCsv(wide)->front().size(), server::SheetLimits::kMaxColumns);
    }

    // ---- Stored files --------------------------------------------------------------------------------

    void storedFilesAreServedAsAttachments_data()
    {
        // The first column is what the upload declares for its part, the second what the download
        // must declare. Only the photo and the PDF come back under a type of their own; the other
        // rows, the drawing included, become application/octet-stream.
        QTest::addColumn<QByteArray>("uploaded");
        QTest::addColumn<QByteArray>("served");
        QTest::newRow("a page") << QByteArray("text/html") << QByteArray("application/octet-stream");
        QTest::newRow("a drawing with script") << QByteArray("image/svg+xml") << QByteArray("application/octet-stream");
        QTest::newRow("what the client sends") << QByteArray("application/octet-stream") << QByteArray("application/octet-stream");
        QTest::newRow("none") << QByteArray() << QByteArray("application/octet-stream");
        QTest::newRow("a photo") << QByteArray("image/jpeg") << QByteArray("image/jpeg");
        // The type is compared without regard to case and its parameter is dropped, so what is
        // served is the plain lower-case name.
        QTest::newRow("a PDF, with a parameter") << QByteArray("Application/PDF; name=x") << QByteArray("application/pdf");
    }

    void storedFilesAreServedAsAttachments()
    {
        QFETCH(QByteArray, uploaded);
        QFETCH(QByteArray, served);
        // Every row uploads the same page, even the one that calls it a photo. The served type
        // therefore follows from the declared one, and the bytes must come back unchanged whatever
        // it was.
        const QByteArray bytes = "<html><script>alert(1)</script></html>";
        const Answer stored = exchange(*admin, upload("/api/prescription/upload", admin.token(), "rx.html", uploaded, bytes));
        QCOMPARE(stored.status, 201);
        const QString id = QString::fromStdString(stored.json().value("id", ""));
        const Answer file = exchange(*admin, get(QStringLiteral("/api/prescription/%1/file").arg(id), admin.token()));
        QCOMPARE(file.status, 200);
        QCOMPARE(file.body, bytes);
        QCOMPARE(file.header("Content-Type"), served);
        // "attachment" has a browser save the file instead of showing it, and nosniff keeps it
        // from guessing another type from the bytes. Both are expected in every row, including
        // those served under their own type.
        QCOMPARE(file.header("Content-Disposition"), QByteArray("attachment; filename=\"rx.html\""));
        QCOMPARE(file.header("X-Content-Type-Options"), QByteArray("nosniff"));
    }

    void controlCharactersNeverReachAHeader()
    {
        // A bare CR (or NUL, or DEL) inside the part's type: refused, nothing stored.
        const int before = int(admin.send("GET", "/api/prescription?pageSize=500").json().size());
        // The NUL case gives its length, 9 for "image/png" plus the NUL and the x, which makes 11.
        // Without it the array would end at the NUL, and the upload would declare a perfectly
        // valid image/png.
        for (const QByteArray& type : {QByteArray("text/html\rSet-Cookie: a=b"), QByteArray("image/png\0x", 11),
                                       QByteArray("image/png\x7f")}) {
            const Answer refused = exchange(*admin, upload("/api/prescription/upload", admin.token(), "rx.png", type, "png"));
            QCOMPARE(refused.status, 400);
            QCOMPARE(refused.json().value("message", ""), "The file's Content-Type is not valid");
        }
        // The count has to be the same as before, which shows that the check comes before anything
        // is stored. It holds as long as the list fits in one page of 500.
        QCOMPARE(int(admin.send("GET", "/api/prescription?pageSize=500").json().size()), before);

        // A file name that would break out of the attachment's header is replaced.
        const Answer stored = exchange(*admin, upload("/api/prescription/upload", admin.token(), "a\r\"b.png", "image/png", "png"));
        // Unlike a bad type, a bad name does not cost the user the upload: it is accepted, and
        // only the name in the header changes.
        QCOMPARE(stored.status, 201);
        const Answer file = exchange(*admin, get(QStringLiteral("/api/prescription/%1/file")
                                                     .arg(QString::fromStdString(stored.json().value("id", ""))),
                                                 admin.token()));
        QCOMPARE(file.header("Content-Disposition"), QByteArray("attachment; filename=\"prescription\""));
        for (const auto& [name, value] : file.headers)
            QVERIFY2(!name.contains("Set-Cookie") && !value.contains('\r'), name.constData());
    }

    void prescriptionListReadsNoFile()
    {
        // A large file: the list carries no byte of it, the file route all of them; a delete takes both.
        const QByteArray big(3 << 20, 'p');
        const Answer stored = exchange(*admin, upload("/api/prescription/upload", admin.token(), "scan.png", "image/png", big));
        QCOMPARE(stored.status, 201);
        const QString id = QString::fromStdString(stored.json().value("id", ""));
        const auto list = admin.send("GET", "/api/prescription?pageSize=500");
        QCOMPARE(list.status, 200);
        // The file is 3,145,728 bytes, which would be 4,194,304 characters in Base64, so 100,000
        // leaves ample room for the other prescriptions in the list and none for the contents of
        // this one.
        QVERIFY(list.body.size() < 100'000);
        QVERIFY(!list.body.contains("cHBwcHBw"));  // "pppppp" in Base64
        // Without this the two checks above would also pass if the list had simply left the new
        // prescription out.
        bool listed = false;
        for (const json& row : list.json())
            listed = listed || row.value("id", "") == id.toStdString();
        QVERIFY(listed);
        QCOMPARE(exchange(*admin, get(QStringLiteral("/api/prescription/%1/file").arg(id), admin.token())).body, big);
        QCOMPARE(admin.send("DELETE", QStringLiteral("/api/prescription/%1").arg(id)).status, 200);
        QCOMPARE(admin.send("GET", QStringLiteral("/api/prescription/%1/file").arg(id)).status, 404);
    }

    // ---- The public order route ----------------------------------------------------------------------

    void publicOrdersAreBounded()
    {
        const auto catalog = admin.sendJson("POST", "/api/v1/catalogs", json{{"name", "Order limits"}});
        QCOMPARE(catalog.status, 201);
        // Any medicine will do, so the first of a page of one is taken. All the orders below name
        // this one, which was just added to the catalog.
        const std::string medicineId = admin.send("GET", "/api/medicine?pageSize=1").json()["items"][0].value("id", "");
        QVERIFY(!medicineId.empty());
        QCOMPARE(admin.sendJson("POST", QStringLiteral("/api/v1/catalogs/%1/items").arg(QString::fromStdString(catalog.json()["id"])),
                                json{{"medicineId", medicineId}})
                     .status,
                 201);
        // Starts from a valid order and overwrites whole keys, so each refused case differs from a
        // good one in the changed field alone. A changed "items" replaces the list and is not
        // merged into it, and order({}) sends the valid order as it is.
        const auto order = [&](json changes) {
            json body{{"customerName", "Asha"}, {"customerPhone", "9876543210"}, {"notes", nullptr},
                      {"items", json::array({json{{"medicineId", medicineId}, {"quantity", 2}}})}};
            for (auto& [key, value] : changes.items())
                body[key] = value;
            return admin->sendJson("POST", "/api/v1/public/catalog/greenlife/order", body);
        };
        // Each line is valid and asks for one only, so it is the number of lines, 101, that gets
        // the order refused.
        json manyLines = json::array();
        for (int i = 0; i < 101; ++i)
            manyLines.push_back(json{{"medicineId", medicineId}, {"quantity", 1}});
        // The length and count cases go one past their limit. The two huge quantities are the
        // largest signed and unsigned 64-bit numbers; the second turns into -1 when forced into a
        // signed one, so a check made after such a conversion would miss it and not give this
        // message.
        const struct {
            const char* name;
            json changes;
            const char* message;
        } refused[] = {
            {"name of 101", json{{"customerName", std::string(101, 'a')}}, "The name may have at most 100 characters"},
            {"phone of 21", json{{"customerPhone", std::string(21, '9')}}, "The phone number may have at most 20 characters"},
            {"notes of 501", json{{"notes", std::string(501, 'n')}}, "The notes may have at most 500 characters"},
            {"notes not a text", json{{"notes", json{{"deep", json::array({1, 2})}}}}, "The notes must be a text"},
            {"101 lines", json{{"items", manyLines}}, "An order may have at most 100 items"},
            {"1,001 of one", json{{"items", json::array({json{{"medicineId", medicineId}, {"quantity", 1001}}})}},
             "At most 1000 of a medicine can be ordered"},
            {"2^63-1 of one", json{{"items", json::array({json{{"medicineId", medicineId}, {"quantity", INT64_MAX}}})}},
             "At most 1000 of a medicine can be ordered"},
            {"2^64-1 of one", json{{"items", json::array({json{{"medicineId", medicineId}, {"quantity", UINT64_MAX}}})}},
             "At most 1000 of a medicine can be ordered"},
        };
        // These eight refusals come from the same address as the orders below. They must not use
        // up its ten a minute, or the later orders would be answered with 429 too early.
        for (const auto& bad : refused) {
            const auto reply = order(bad.changes);
            QVERIFY2(reply.status == 400, bad.name);
            QVERIFY2(reply.json().value("message", "") == bad.message, bad.name);
        }
        // A body past 64 KiB is refused before it is read.
        QCOMPARE(order(json{{"notes", std::string(70'000, 'n')}}).status, 413);

        // Exactly at the limits is an order; ten a minute from one address, then 429.
        QCOMPARE(order(json{{"customerName", std::string(100, 'a')}, {"notes", std::string(500, 'n')},
                            {"items", json::array({json{{"medicineId", medicineId}, {"quantity", 1000}}})}})
                     .status,
                 201);
        // Starts at 1 because the order at the limits just above was the first of the ten.
        for (int i = 1; i < 10; ++i)
            QCOMPARE(order({}).status, 201);
        const Answer limited = exchange(*admin, "POST /api/v1/public/catalog/greenlife/order HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                                                "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
        QCOMPARE(limited.status, 400);  // an order that does not read as one is not counted, nor refused as many
        const auto eleventh = order({});
        QCOMPARE(eleventh.status, 429);
        QCOMPARE(eleventh.json().value("message", ""), "Too many orders from this address. Please try again in a minute.");
        // Exactly the ten accepted orders are in the inbox: nothing refused left a trace, neither
        // for its contents nor as the eleventh. This also relies on no earlier test having placed
        // an order.
        QCOMPARE(admin.send("GET", "/api/v1/orders").json().size(), size_t(10));
    }

    void rateLimiterWindow()
    {
        // The limiter reads this variable as its clock, by reference, so the test moves time by
        // adding to it and never has to wait.
        qint64 now = 1000;
        server::RateLimiter limiter(3, 60'000, [&now] { return now; });
        // The three events fall at 1000, 2000 and 3000, and now is 4000 when the loop ends.
        for (int i = 0; i < 3; ++i, now += 1000)
            QVERIFY(limiter.take("a"));
        QVERIFY(!limiter.take("a"));
        QVERIFY(limiter.take("b"));  // per key
        // The oldest event, at 1000, leaves the window at 61,000. From 4000 that is 57,000 ms
        // away.
        QCOMPARE(limiter.waitMs("a"), qint64(57'000));
        // At 60,999 the oldest event is 59,999 ms old and still counts; the one millisecond added
        // below makes it 60,000, which no longer does.
        now += 56'999;
        QVERIFY(!limiter.take("a"));
        now += 1;  // the first event leaves the window, one more is allowed
        QVERIFY(limiter.take("a"));
        // The window now holds 2000, 3000 and 61,000, so it is full again: only one place had come
        // free, not all three.
        QVERIFY(!limiter.take("a"));
        limiter.forget("a");
        QVERIFY(limiter.take("a"));
        // Failures counted whatever the limit: a full key stays full while they go on.
        server::RateLimiter failures(2, 1000, [&now] { return now; });
        failures.count("x");
        failures.count("x");
        failures.count("x");
        QVERIFY(failures.isFull("x"));
        now += 1000;
        QVERIFY(!failures.isFull("x"));
    }

    // ---- Sign-in -------------------------------------------------------------------------------------

    void wrongPasswordsLockTheAccountForAWhile()
    {
        const QString email = QStringLiteral("lockout@greenlife.test");
        QVERIFY(!newStaff(email).isEmpty());
        // Five failures are still answered 401, as any wrong password is. The lock shows only at
        // the sixth attempt, and even the right password does not get past it.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(loginStatus(email, QStringLiteral("wrong-%1").arg(i)), 401);
        // The right password no longer helps, for this account only.
        const auto locked = admin->sendJson("POST", "/api/auth/login", json{{"email", email.toStdString()}, {"password", "Staff@1234"}});
        QCOMPARE(locked.status, 429);
        QCOMPARE(locked.json().value("message", ""), "Too many failed sign-in attempts. Please try again in 15 minutes.");
        // Another account still signs in from the same peer, so the five failures lock the account
        // and not the address.
        QCOMPARE(loginStatus(TestServer::kAdminEmail, TestServer::kDemoPassword), 200);
        // An address without an account is treated alike, so the answers tell no account from none.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(loginStatus(QStringLiteral("nobody@greenlife.test"), QStringLiteral("x%1").arg(i)), 401);
        QCOMPARE(loginStatus(QStringLiteral("nobody@greenlife.test"), QStringLiteral("x")), 429);
        // Failures end the lock only by time (the test controls forget them); a success clears the count.
        QVERIFY(admin->resetControls());
        // Eight failures with a success after the first four. Had that success not cleared the
        // count, the fifth failure would have locked the account and the last sign-in would be
        // answered 429.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(loginStatus(email, QStringLiteral("wrong")), 401);
        QCOMPARE(loginStatus(email, QStringLiteral("Staff@1234")), 200);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(loginStatus(email, QStringLiteral("wrong")), 401);
        QCOMPARE(loginStatus(email, QStringLiteral("Staff@1234")), 200);
    }

    void manyAccountsFromOnePeerAreSlowedToo()
    {
        // Thirty failures within a minute: each costs a password hash, which a loaded machine with the
        // sanitizers may take seconds for; when the thirty outlast the window there is nothing to check.
        QElapsedTimer spraying;
        spraying.start();
        // Every attempt names a different address, so no account comes near its own five failures
        // and only the count kept for the peer can be what fills up.
        for (int i = 0; i < 30; ++i)
            QCOMPARE(loginStatus(QStringLiteral("spray%1@greenlife.test").arg(i), QStringLiteral("guess")), 401);
        // The threshold stays 10 seconds below the full minute, so that the earliest failures are
        // still within the window when the next sign-in is made.
        if (spraying.elapsed() > 50'000)
            QSKIP("the failed sign-ins took longer than the peer's window here");
        // The right password of an account with no failures of its own is refused as well, which
        // shows that this limit hangs on the peer.
        QCOMPARE(loginStatus(TestServer::kAdminEmail, TestServer::kDemoPassword), 429);
        QVERIFY(admin->resetControls());
        QCOMPARE(loginStatus(TestServer::kAdminEmail, TestServer::kDemoPassword), 200);
    }

    void passwordHashes()
    {
        const QString hash = server::hashPassword(QStringLiteral("Demo@1234"));
        // The iteration count is part of the stored text, followed by salt and key, so a hash
        // carries all that is needed to check it, even after the count for new ones has changed.
        QVERIFY(hash.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
        QVERIFY(server::verifyPassword(QStringLiteral("Demo@1234"), hash));
        QVERIFY(!server::verifyPassword(QStringLiteral("Demo@1235"), hash));
        QVERIFY(!server::needsRehash(hash));
        // A hash of the 10,000 iterations used before (made as it was then) still verifies, and is due anew.
        const QByteArray salt = "0123456789abcdef";
        const QByteArray old = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "Demo@1234", salt, 10000, 32);
        const QString oldHash = QStringLiteral("pbkdf2-sha256$10000$%1$%2").arg(QString::fromLatin1(salt.toBase64()),
                                                                               QString::fromLatin1(old.toBase64()));
        // The key matches only if it is derived with the 10,000 written in the hash. A check that
        // used the present count would lock out every user with an older one.
        QVERIFY(server::verifyPassword(QStringLiteral("Demo@1234"), oldHash));
        QVERIFY(server::needsRehash(oldHash));
        // What is no hash of ours, or would stall the server, verifies nothing.
        for (const QString& bad : {QString(), QStringLiteral("pbkdf2-sha256$0$AA==$AA=="),
                                   QStringLiteral("pbkdf2-sha256$2000000000$AA==$AA=="), QStringLiteral("md5$1$AA==$AA==")})
            QVERIFY(!server::verifyPassword(QStringLiteral("x"), bad));
    }

    void demoAccountsAreRehashedAtSignIn()
    {
        // The demo users of a data file written before keep their hash until they sign in.
        QTemporaryDir dir;
        {
            // The inner block closes the store and its file before the server below opens the same
            // one.
            server::DocumentStore store(dir.filePath("old.db"));
            server::AccountStore accounts(store);
            const QByteArray salt = "fedcba9876543210";
            const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "Old@12345", salt, 10000, 32);
            server::AccountStore::NewUser user;
            user.fullName = QStringLiteral("Old");
            user.email = QStringLiteral("old@greenlife.test");
            user.role = QStringLiteral("TenantAdmin");
            user.passwordHash = QStringLiteral("pbkdf2-sha256$10000$%1$%2").arg(QString::fromLatin1(salt.toBase64()),
                                                                              QString::fromLatin1(key.toBase64()));
            // The tenant comes first, because the user is created under its name.
            accounts.createTenant(QStringLiteral("greenlife"), QStringLiteral("GreenLife"), QStringLiteral("pharmacy"));
            accounts.createUser(QStringLiteral("greenlife"), user);
        }
        TestServer::Options options;
        options.dataFile = dir.filePath("old.db");
        TestServer old(options);
        QVERIFY2(old.start(), qPrintable(old.log()));
        // Sign-in is the moment for the new hash, since only then is the plain password at hand;
        // it cannot be worked out from the old hash.
        QVERIFY(!old.signIn(QStringLiteral("old@greenlife.test"), QStringLiteral("Old@12345")).is_null());
        // The server is stopped before the test opens its data file, so that the two do not work
        // on it at once and what is read is what the server left behind.
        old.stop();
        server::DocumentStore store(dir.filePath("old.db"));
        const auto account = server::AccountStore(store).account(QStringLiteral("old@greenlife.test"));
        QVERIFY(account);
        QVERIFY(QString::fromStdString(account->value("passwordHash", "")).startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
    }

    void codesCannotBeAskedForWithoutEnd()
    {
        // A sign-up sends one code; four more may be asked for within the hour, then 429.
        const json signup{{"pharmacyName", "Code Shop"}, {"subdomain", "codeshop"}, {"ownerName", "Ravi"},
                          {"email", "ravi@codeshop.test"}, {"phone", "9000000001"}, {"password", "Shop@1234"}};
        // The sign-up sends the first code, so the four requests in the loop make five and the one
        // after them is the sixth.
        QCOMPARE(admin->sendJson("POST", "/api/auth/signup", signup).status, 201);
        const json who{{"email", "ravi@codeshop.test"}, {"subdomain", "codeshop"}};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(admin->sendJson("POST", "/api/auth/resend-signup-otp", who).status, 200);
        const auto sixth = admin->sendJson("POST", "/api/auth/resend-signup-otp", who);
        QCOMPARE(sixth.status, 429);
        // Signing up again starts no new count.
        QCOMPARE(admin->sendJson("POST", "/api/auth/signup", signup).status, 429);
        // Five wrong guesses kill the code: the right one is refused after them.
        const QString code = admin->lastCode(QStringLiteral("ravi@codeshop.test"));
        QVERIFY(!code.isEmpty());
        json verify = who;
        for (int i = 0; i < 5; ++i) {
            // A code can happen to be 000000, and then this guess would be right; 111111 is used
            // in that case, so that all five are surely wrong.
            verify["otp"] = code == QLatin1String("000000") ? "111111" : "000000";
            QCOMPARE(admin->sendJson("POST", "/api/auth/verify-signup-otp", verify).status, 400);
        }
        verify["otp"] = code.toStdString();
        QCOMPARE(admin->sendJson("POST", "/api/auth/verify-signup-otp", verify).status, 400);
        // The codes went nowhere near the log.
        QVERIFY(!admin->log().contains(code));
        // The line about the mail must be in the log, which shows that the mail was logged there
        // and that the code is missing from it for that reason, not because nothing was written.
        QVERIFY(admin->log().contains(QStringLiteral("[mail] signup code sent to ravi@codeshop.test")));

        // A forgotten password: the same answer every time, but no code past the fifth.
        const QString email = QStringLiteral("forgetful@greenlife.test");
        QVERIFY(!newStaff(email).isEmpty());
        QStringList codes;
        for (int i = 0; i < 6; ++i) {
            const auto reply = admin->sendJson("POST", "/api/auth/forgot-password", json{{"email", email.toStdString()}});
            QCOMPARE(reply.status, 200);
            codes << admin->lastCode(email);
        }
        // lastCode() gives the most recent code sent to the address. The sixth request is answered
        // like the others but sends none, so the fifth code is still the last.
        QCOMPARE(codes[5], codes[4]);
        // The whole bodies are compared, for an address with no account and for one that has used
        // up its codes, so the answer tells neither case from the other.
        QCOMPARE(admin->sendJson("POST", "/api/auth/forgot-password", json{{"email", "none@greenlife.test"}}).body,
                 admin->sendJson("POST", "/api/auth/forgot-password", json{{"email", email.toStdString()}}).body);
    }

    void aNewPasswordEndsTheOtherSessionsAtOnce()
    {
        const QString email = QStringLiteral("sessions@greenlife.test");
        const QString id = newStaff(email);
        QVERIFY(!id.isEmpty());
        // Two sign-ins of the same user give two sessions, one to make the change and one to be
        // ended by it.
        const json first = login(email, QStringLiteral("Staff@1234"));
        const json second = login(email, QStringLiteral("Staff@1234"));
        const QString firstToken = QString::fromStdString(first.value("accessToken", ""));
        const QString secondToken = QString::fromStdString(second.value("accessToken", ""));
        // Checked before anything changes, so that a later 401 can only come from the ended
        // session and not from a token that never worked.
        QCOMPARE(admin->send("GET", "/api/customer", {}, firstToken).status, 200);

        // The user's own change keeps the sign-in that made it, and ends the other at once.
        QCOMPARE(admin->sendJson("POST", "/api/auth/change-password",
                                 json{{"currentPassword", "Staff@1234"}, {"newPassword", "Staff@5678"}}, firstToken)
                     .status,
                 200);
        QCOMPARE(admin->send("GET", "/api/customer", {}, firstToken).status, 200);
        const auto ended = admin->send("GET", "/api/customer", {}, secondToken);
        // The access token itself is refused from the next request on, so the session is looked up
        // each time and the token's own lifetime does not carry it further.
        QCOMPARE(ended.status, 401);
        QCOMPARE(ended.json().value("message", ""), "Session ended");
        // The refresh token was issued before the change of password. It still works, because it
        // belongs to the session that made the change.
        const auto renewed = admin->sendJson("POST", "/api/auth/refresh", json{{"refreshToken", first["refreshToken"]}});
        QCOMPARE(renewed.status, 200);
        const QString renewedToken = QString::fromStdString(renewed.json().value("accessToken", ""));
        QCOMPARE(admin->send("GET", "/api/customer", {}, renewedToken).status, 200);

        // A reset by the administrator ends them all, the renewed one too; a new sign-in works.
        QCOMPARE(admin.sendJson("POST", QStringLiteral("/api/users/%1/reset-password").arg(id), json{{"newPassword", "Reset@1234"}}).status,
                 200);
        // Here the user did not make the change, so no session is kept: the original token and the
        // one renewed from it both end.
        QCOMPARE(admin->send("GET", "/api/customer", {}, firstToken).status, 401);
        QCOMPARE(admin->send("GET", "/api/customer", {}, renewedToken).status, 401);
        const QString fresh = QString::fromStdString(login(email, QStringLiteral("Reset@1234")).value("accessToken", ""));
        QCOMPARE(admin->send("GET", "/api/customer", {}, fresh).status, 200);

        // So does a reset with a mailed code.
        QCOMPARE(admin->sendJson("POST", "/api/auth/forgot-password", json{{"email", email.toStdString()}}).status, 200);
        // The code is read after the request above has sent it; lastCode() asked any earlier would
        // not give the one that fits.
        QCOMPARE(admin->sendJson("POST", "/api/auth/reset-password",
                                 json{{"email", email.toStdString()}, {"resetCode", admin->lastCode(email).toStdString()},
                                      {"newPassword", "Mailed@1234"}})
                     .status,
                 200);
        QCOMPARE(admin->send("GET", "/api/customer", {}, fresh).status, 401);
        QCOMPARE(loginStatus(email, QStringLiteral("Mailed@1234")), 200);
    }

    // ---- Roles ---------------------------------------------------------------------------------------

    void settingsAndDeletesAreTheAdministrators()
    {
        const json sale{{"items", json::array({json{{"medicineName", "Counter item"}, {"quantity", 1}, {"rate", 10.0}}})},
                        {"paymentMode", "Cash"}};
        // The pharmacist makes a real invoice, so that the delete below is refused for the role
        // and not for an id that leads nowhere.
        const std::string invoiceId = admin->sendJson("POST", "/api/invoice", sale, pharmacist).json().value("id", "");
        QVERIFY(!invoiceId.empty());
        const json einvoice{{"enabled", true}, {"sandbox", false}, {"username", "gl-api"}, {"password", "s3cret"}};
        // The settings are read as they are and sent back unchanged, so the body is a valid one
        // and the 403 can only be about the role. They also serve as the base for the rename at
        // the end.
        const json store = admin.send("GET", "/api/store-settings").json();
        const struct {
            const char* method;
            QString path;
            json body;
        } adminOnly[] = {
            {"PUT", "/api/einvoice/settings", einvoice},
            {"PUT", "/api/ewaybill/settings", json{{"enabled", true}, {"username", "u"}, {"password", "p"}}},
            {"PUT", "/api/store-settings", store},
            {"DELETE", QStringLiteral("/api/invoice/%1").arg(QString::fromStdString(invoiceId)), nullptr},
        };
        for (const auto& route : adminOnly) {
            const QByteArray body = route.body.is_null() ? QByteArray() : QByteArray::fromStdString(route.body.dump());
            QVERIFY2(admin->send(route.method, route.path, body, pharmacist).status == 403, qPrintable(route.path));
        }
        // The invoice still reads after the refused delete: the 403 was given before anything was
        // removed.
        QCOMPARE(admin.send("GET", QStringLiteral("/api/invoice/%1").arg(QString::fromStdString(invoiceId))).status, 200);
        // What every role needs to print and to show the e-invoice bar still reads.
        QCOMPARE(admin->send("GET", "/api/store-settings", {}, pharmacist).status, 200);
        QCOMPARE(admin->send("GET", "/api/einvoice/settings", {}, pharmacist).status, 200);

        // The password is written, never read back, and kept by a save without one.
        QCOMPARE(admin.sendJson("PUT", "/api/einvoice/settings", einvoice).status, 200);
        // Both roles are checked, as the administrator who wrote the password must not get it back
        // either. The body is searched as text too, in case it turns up under another key.
        for (const QString& token : {admin.token(), pharmacist}) {
            const auto read = admin->send("GET", "/api/einvoice/settings", {}, token);
            QVERIFY(!read.json().contains("password"));
            QVERIFY(!read.body.contains("s3cret"));
            QCOMPARE(read.json().value("username", ""), "gl-api");
        }
        QVERIFY(!admin.send("GET", "/api/ewaybill/settings").json().contains("password"));
        json withoutPassword = einvoice;
        withoutPassword.erase("password");
        // Sandbox changes from false to true, which gives the second save something to show and
        // lets the audit check below tell it from the first.
        withoutPassword["sandbox"] = true;
        QCOMPARE(admin.sendJson("PUT", "/api/einvoice/settings", withoutPassword).status, 200);
        // The password cannot be read back, so a successful connection test is how the save is
        // seen to have kept it.
        QCOMPARE(admin.send("POST", "/api/einvoice/test-connection").json().value("success", false), true);

        // Each change is in the audit log, the password as stars.
        const json entries = admin.send("GET", "/api/v1/audit-logs?entityType=EInvoiceSettings").json()["data"];
        // Two entries for the administrator's two saves; the pharmacist's refused attempt adds
        // none. The first entry is the one with sandbox on, so the list runs from the newest to
        // the oldest.
        QCOMPARE(entries.size(), size_t(2));
        const std::string changed = entries[0].value("newValue", "");
        QVERIFY(changed.find("\"sandbox\":true") != std::string::npos);
        QVERIFY(changed.find("********") != std::string::npos);
        // The whole entry is searched and not just the new value, so a password left in the old
        // one would be found as well.
        for (const json& entry : entries)
            QVERIFY(entry.dump().find("s3cret") == std::string::npos);
        json renamed = store;
        renamed["name"] = "GreenLife Pharmacy (audited)";
        QCOMPARE(admin.sendJson("PUT", "/api/store-settings", renamed).status, 200);
        const json storeEntries = admin.send("GET", "/api/v1/audit-logs?entityType=StoreSettings").json()["data"];
        // One entry for this save alone: the pharmacist's refused PUT to the same route has left
        // nothing in the log.
        QCOMPARE(storeEntries.size(), size_t(1));
        QVERIFY(storeEntries[0].value("newValue", "").find("(audited)") != std::string::npos);
        QVERIFY(!storeEntries[0].value("userName", "").empty());
    }
};

// The guiless main makes a QCoreApplication, so the sockets work and no display is needed. The
// class is declared in this source file, so the moc output is included below it.
QTEST_GUILESS_MAIN(ServerHostileUsers)
#include "tst_server_hostile_users.moc"
