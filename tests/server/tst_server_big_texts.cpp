// Megabytes where a store keeps a line: the store's settings refuse a text member past its length with
// 400 naming it and drop what they do not know without holding much more than the body; every record the
// client creates or edits (medicines, customers, suppliers, categories, manufacturers) drops what it does
// not have, holds its texts to what their forms take and its other members to their kinds and bounds;
// the audit log keeps every record it writes bounded and reads only the page asked for,
// and the stand-in stays small and answers another tenant throughout. The stand-in's peak memory for
// the whole case is printed.

#include "support/signed_in_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <string>

using kelvora::testing::SignedInServer;
using kelvora::testing::TestServer;
using json = nlohmann::ordered_json;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The most memory the process has held so far (VmHWM), in MiB; -1 when it cannot be read.
qint64 peakMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

// Reads one answer's status and body from a raw socket; status 0 when none came.
std::pair<int, QByteArray> readAnswer(QTcpSocket& socket)
{
    QDeadlineTimer deadline(60000);
    QByteArray data;
    while (!deadline.hasExpired()) {
        data += socket.readAll();
        const qsizetype headEnd = data.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            qint64 length = 0;
            for (const QByteArray& line : data.left(headEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (data.size() >= headEnd + 4 + length)
                return {data.left(headEnd).split(' ').value(1).toInt(), data.mid(headEnd + 4, length)};
        }
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
        socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return {0, {}};
}

std::string messageOf(const QByteArray& body)
{
    const json parsed = json::parse(body.toStdString(), nullptr, false);
    return parsed.is_object() ? parsed.value("message", "") : std::string();
}

// The routes of each kind of record the client creates and edits, as the tables below name the kinds.
QString pathOf(const QString& kind)
{
    static const QHash<QString, QString> paths{
        {QStringLiteral("medicine"), QStringLiteral("/api/medicine")},
        {QStringLiteral("customer"), QStringLiteral("/api/customer")},
        {QStringLiteral("supplier"), QStringLiteral("/api/supplier")},
        {QStringLiteral("category"), QStringLiteral("/api/Category")},
        {QStringLiteral("manufacturer"), QStringLiteral("/api/Manufacturer")},
    };
    return paths.value(kind);
}

// The least a record of `kind` is made with (a medicine: a batch and a price too), named after `tag`.
json newRecord(const QString& kind, const std::string& tag)
{
    json record{{"name", kind.toStdString() + " " + tag}};
    if (kind == QLatin1String("medicine")) {
        record["batchNumber"] = "B-" + tag;
        record["mrpPrice"] = 10.0;
    }
    return record;
}

// What a test sends as a member: a megabyte of text, a list or a nested object of about as much.
QByteArray megabyteOf(const char* what)
{
    const QByteArray text = '"' + QByteArray(1'000'000, 'j') + '"';
    if (qstrcmp(what, "text") == 0)
        return text;
    if (qstrcmp(what, "list") == 0)
        return '[' + QByteArray("0,").repeated(450'000) + "0]";
    return R"({"a":{"b":{"c":)" + text + "}}}";
}

} // namespace

class ServerBigTexts : public QObject {
    Q_OBJECT

    SignedInServer server; // the pharmacy's administrator
    QString hospital;      // another tenant's administrator

    // Another tenant's request, answered as ever.
    bool otherTenantAnswered()
    {
        return server->send("GET", "/api/store-settings", {}, hospital).status == 200;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without the test controls, which keep every request's body to be asked about later: what is
        // measured is the stand-in as it runs.
        TestServer::Options options;
        options.testControls = false;
        QVERIFY2(server.start(options), qPrintable(server.problem()));
        hospital = server->accessToken(TestServer::kHospitalAdminEmail);
        QVERIFY(!hospital.isEmpty());
        qInfo("stand-in peak memory (VmHWM) once started: %lld MiB", peakMiB(server->processId()));
    }

    void cleanup() { qInfo("stand-in peak memory (VmHWM) so far: %lld MiB", peakMiB(server->processId())); }

    // Each text member is held to its length with 400 naming it; within the lengths a save is taken.
    void settingsTextsHaveTheirLengths_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("limit");
        QTest::newRow("name") << "name" << 200;
        QTest::newRow("address") << "address" << 1000;
        QTest::newRow("terms") << "termsAndConditions" << 4000;
        QTest::newRow("GST number") << "gstNumber" << 20;
        QTest::newRow("invoice prefix") << "invoicePrefix" << 20;
        QTest::newRow("logo") << "storeLogo" << (4 << 20);
    }

    void settingsTextsHaveTheirLengths()
    {
        QFETCH(QString, member);
        QFETCH(int, limit);
        json settings = server.send("GET", "/api/store-settings").json();
        settings.erase("subdomain");
        const std::string key = member.toStdString();
        // Characters, not bytes: a name in Devanagari of the full length is taken.
        settings[key] = key == "storeLogo" ? std::string(size_t(limit), 'A') : [&] {
            std::string text;
            for (int i = 0; i < limit; ++i)
                text += "\xE0\xA4\x95"; // क
            return text;
        }();
        QCOMPARE(server.sendJson("PUT", "/api/store-settings", settings).status, 200);
        settings[key] = settings[key].get<std::string>() + "A";
        const auto refused = server.sendJson("PUT", "/api/store-settings", settings);
        QCOMPARE(refused.status, 400);
        QCOMPARE(QString::fromStdString(refused.json().value("message", "")),
                 QStringLiteral("%1 must be at most %L2 characters").arg(member).arg(limit));
        QVERIFY(server.send("GET", "/api/store-settings").json()[key].get<std::string>().size() < size_t(limit) * 3 + 1);
    }

    // Ten saves of a 20 MB address are refused, another tenant is answered while one of them is still
    // coming, and the log holds no megabytes: the server's peak stays far below what it was.
    void twentyMegabyteAddressesAreRefused()
    {
        json settings = server.send("GET", "/api/store-settings").json();
        settings.erase("subdomain");
        settings["address"] = std::string(20'000'000, 'a');
        const QByteArray body = QByteArray::fromStdString(settings.dump());
        for (int save = 0; save < 10; ++save) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, server->port());
            QVERIFY(socket.waitForConnected(5000));
            socket.write("PUT /api/store-settings HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                         "Authorization: Bearer " + server.token().toUtf8() + "\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\n\r\n");
            socket.write(body.left(body.size() / 2));
            while (socket.bytesToWrite() > 0)
                QVERIFY(socket.waitForBytesWritten(30000));
            // Half the body sent: the other tenant is answered meanwhile.
            QVERIFY(otherTenantAnswered());
            socket.write(body.mid(body.size() / 2));
            const auto [status, answer] = readAnswer(socket);
            QCOMPARE(status, 400);
            QCOMPARE(messageOf(answer), std::string("address must be at most 1,000 characters"));
        }
        QVERIFY(server.send("GET", "/api/store-settings").json().value("address", "").size() <= 3000); // 1,000 क at most
        QVERIFY(otherTenantAnswered());
    }

    // What the settings do not know is dropped, and a body near the route's 26 MiB costs the stand-in a
    // few times its size at most while it is read: a 25 MB text, or as many small values as a body may
    // hold. (26 MiB of [{},{},...] once took close to a gigabyte and was answered 200.)
    void unknownMembersAreDroppedCheaply_data()
    {
        QTest::addColumn<QByteArray>("junk");
        QTest::newRow("a 25 MB text") << "\"" + QByteArray(25'000'000, 'j') + "\"";
        QTest::newRow("999,900 empty objects") << "[" + QByteArray("{},").repeated(999'900).chopped(1) + "]";
    }

    void unknownMembersAreDroppedCheaply()
    {
        QFETCH(QByteArray, junk);
        json settings = server.send("GET", "/api/store-settings").json();
        settings.erase("subdomain");
        settings.erase("storeLogo");  // an earlier case's 4 MiB: the body is to stay within the route's limit
        QByteArray body = QByteArray::fromStdString(settings.dump());
        body.chop(1);
        body += ",\"junk\":" + junk + "}";
        const auto saved = server.send("PUT", "/api/store-settings", body);
        QVERIFY2(saved.status == 200, saved.body.left(200).constData());
        QVERIFY(!server.send("GET", "/api/store-settings").json().contains("junk"));
        QVERIFY(otherTenantAnswered());
        const qint64 peak = peakMiB(server->processId());
        if (!kSanitized)
            QVERIFY2(peak < 200, qPrintable(QStringLiteral("%1 MiB").arg(peak)));
    }

    // A record's id, made with newRecord; "" when it was refused.
    std::string made(const QString& kind, const std::string& tag)
    {
        const auto answer = server.sendJson("POST", pathOf(kind), newRecord(kind, tag));
        return answer.status == 201 ? answer.json().value("id", "") : std::string();
    }

    // How many records of the kind the tenant has.
    qint64 countOf(const QString& kind)
    {
        return server.send("GET", pathOf(kind) + QStringLiteral("?pageSize=1")).json().value("total", qint64(-1));
    }

    // Each text of a new or edited record is held to what its form lets a user type (32,767
    // characters), with 400 naming it; what is within is stored, and a refused edit changes nothing.
    void textsHaveTheirFormsLengths_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("member");
        QTest::newRow("a new medicine's name") << "medicine" << QByteArray("POST") << "name";
        QTest::newRow("a new medicine's batch") << "medicine" << QByteArray("POST") << "batchNumber";
        QTest::newRow("a new medicine's units of sale") << "medicine" << QByteArray("POST") << "unitOptions";
        QTest::newRow("an edit's generic name") << "medicine" << QByteArray("PUT") << "genericName";
        QTest::newRow("a quick edit's rack") << "medicine" << QByteArray("PATCH") << "rackNumber";
        QTest::newRow("a new customer's address") << "customer" << QByteArray("POST") << "address";
        QTest::newRow("a customer's edited GST number") << "customer" << QByteArray("PUT") << "gstNumber";
        QTest::newRow("a supplier's edited name") << "supplier" << QByteArray("PATCH") << "name";
        QTest::newRow("a new category's description") << "category" << QByteArray("POST") << "description";
        QTest::newRow("a manufacturer's edited contact") << "manufacturer" << QByteArray("PATCH") << "contactPerson";
    }

    void textsHaveTheirFormsLengths()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, method);
        QFETCH(QString, member);
        const std::string key = member.toStdString();
        const std::string tag = QTest::currentDataTag();
        const std::string id = made(kind, tag);
        QVERIFY(!id.empty());
        const QString path =
            method == "POST" ? pathOf(kind) : pathOf(kind) + QLatin1Char('/') + QString::fromStdString(id);
        // A customer's edit is the whole customer; the others take what changes.
        json body = method == "POST"  ? newRecord(kind, "another " + tag)
                    : method == "PUT" ? newRecord(kind, tag)
                                      : json::object();
        for (const qsizetype length : {qsizetype(32767), qsizetype(32768)}) {
            body[key] = std::string(size_t(length), 'x');
            const auto answer = server.sendJson(method, path, body);
            if (length == 32767) {
                QVERIFY2(answer.status == 200 || answer.status == 201, answer.body.left(200).constData());
                QCOMPARE(answer.json().value(key, "").size(), size_t(length));
                body[key] = std::string(size_t(length), 'y');  // not a repeat of the stored name and batch
            } else {
                QCOMPARE(answer.status, 400);
                QCOMPARE(QString::fromStdString(answer.json().value("message", "")),
                         member + QStringLiteral(" must be at most 32,767 characters"));
            }
        }
        if (method != "POST")
            QCOMPARE(server.send("GET", path).json().value(key, "").size(), size_t(32767));
        QVERIFY(otherTenantAnswered());
    }

    // A member the record does not have is dropped, whatever it holds (a megabyte of text, a list, a
    // nested object): the create or edit is taken, and the member is neither stored, sent back, nor
    // sent with the list. (Five medicines with a megabyte each once made one list of 31 MB.)
    void unknownMembersAreDropped_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("a new medicine's junk") << "medicine" << QByteArray("POST") << "junk" << megabyteOf("text");
        QTest::newRow("a new medicine's description")
            << "medicine" << QByteArray("POST") << "description" << megabyteOf("text");
        QTest::newRow("a medicine edited with a list")
            << "medicine" << QByteArray("PUT") << "composition" << megabyteOf("list");
        QTest::newRow("a medicine's quick edit with an object")
            << "medicine" << QByteArray("PATCH") << "extra" << megabyteOf("object");
        QTest::newRow("a new customer's notes") << "customer" << QByteArray("POST") << "notes" << megabyteOf("text");
        QTest::newRow("a customer edited with an object")
            << "customer" << QByteArray("PUT") << "profile" << megabyteOf("object");
        QTest::newRow("a customer's dues")
            << "customer" << QByteArray("PUT") << "outstandingAmount" << megabyteOf("list");
        QTest::newRow("a new supplier's list")
            << "supplier" << QByteArray("POST") << "composition" << megabyteOf("list");
        QTest::newRow("a supplier edited with junk")
            << "supplier" << QByteArray("PATCH") << "junk" << megabyteOf("text");
        QTest::newRow("a new category's object") << "category" << QByteArray("POST") << "extra" << megabyteOf("object");
        QTest::newRow("a category edited with junk")
            << "category" << QByteArray("PATCH") << "junk" << megabyteOf("text");
        QTest::newRow("a new manufacturer's junk")
            << "manufacturer" << QByteArray("POST") << "junk" << megabyteOf("text");
        QTest::newRow("a manufacturer edited with a list")
            << "manufacturer" << QByteArray("PATCH") << "composition" << megabyteOf("list");
    }

    void unknownMembersAreDropped()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, method);
        QFETCH(QString, member);
        QFETCH(QByteArray, value);
        const std::string key = member.toStdString();
        const std::string tag = QTest::currentDataTag();
        json body = newRecord(kind, tag);
        body[key] = json::parse(value.toStdString());
        std::string id;
        QString path = pathOf(kind);
        if (method != "POST") {
            id = made(kind, tag);
            QVERIFY(!id.empty());
            path += QLatin1Char('/') + QString::fromStdString(id);
        }
        const auto answer = server.sendJson(method, path, body);
        QVERIFY2(answer.status == 200 || answer.status == 201, answer.body.left(200).constData());
        QVERIFY(answer.body.size() < 10'000);
        if (id.empty())
            id = answer.json().value("id", "");
        const auto stored = server.send("GET", pathOf(kind) + QLatin1Char('/') + QString::fromStdString(id));
        QCOMPARE(stored.status, 200);
        QCOMPARE(stored.json().value("name", ""), body.value("name", "")); // the rest is taken
        QVERIFY(stored.body.size() < 10'000);
        if (key == "outstandingAmount") // a member of the server's own: never taken from a request
            QCOMPARE(stored.json().value(key, -1.0), 0.0);
        else
            QVERIFY(!stored.json().contains(key));
        const auto list = server.send(
            "GET", pathOf(kind) + QStringLiteral("?search=")
                       + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(body["name"]))));
        QCOMPARE(list.status, 200);
        QCOMPARE(list.json()["items"].size(), size_t(1));
        QCOMPARE(list.json()["items"][0].value("id", ""), id);
        QVERIFY2(list.body.size() < 10'000, QByteArray::number(list.body.size()).constData());
        QVERIFY(otherTenantAnswered());
    }

    // A member the record has is refused with 400 naming it when it is not of its kind or past its bound,
    // and nothing is stored: no new record, an edited one as it was.
    void membersPastTheirBoundsAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("message");
        const QString tooLong = QStringLiteral("%1 must be at most 32,767 characters");
        QTest::newRow("a new medicine's name")
            << "medicine" << QByteArray("POST") << "name" << megabyteOf("text") << tooLong;
        QTest::newRow("a new medicine's units of sale as a list")
            << "medicine" << QByteArray("POST") << "unitOptions" << megabyteOf("list") << "%1 must be a text";
        QTest::newRow("an edited medicine's price past the bound")
            << "medicine" << QByteArray("PUT") << "mrpPrice" << QByteArray("1e300")
            << "%1 must be between 0 and 1,000,000,000,000";
        QTest::newRow("a medicine's quick edit of stock as an object")
            << "medicine" << QByteArray("PATCH") << "stockQuantity" << megabyteOf("object") << "%1 must be a number";
        QTest::newRow("a new customer's address")
            << "customer" << QByteArray("POST") << "address" << megabyteOf("text") << tooLong;
        QTest::newRow("a new customer's credit limit as a list")
            << "customer" << QByteArray("POST") << "creditLimit" << megabyteOf("list") << "%1 must be a number";
        QTest::newRow("an edited customer's wholesale flag as an object")
            << "customer" << QByteArray("PUT") << "isWholesale" << megabyteOf("object") << "%1 must be true or false";
        QTest::newRow("a new supplier's name")
            << "supplier" << QByteArray("POST") << "name" << megabyteOf("text") << tooLong;
        QTest::newRow("an edited supplier's credit days")
            << "supplier" << QByteArray("PATCH") << "creditDays" << QByteArray("2.5") << "%1 must be a whole number";
        QTest::newRow("a new category's description")
            << "category" << QByteArray("POST") << "description" << megabyteOf("text") << tooLong;
        QTest::newRow("an edited category's active switch")
            << "category" << QByteArray("PATCH") << "isActive" << QByteArray(R"("yes")") << "%1 must be true or false";
        QTest::newRow("a new manufacturer's address")
            << "manufacturer" << QByteArray("POST") << "address" << megabyteOf("text") << tooLong;
        QTest::newRow("an edited manufacturer's contact")
            << "manufacturer" << QByteArray("PATCH") << "contactPerson" << megabyteOf("text") << tooLong;
        QTest::newRow("an edited manufacturer's name as a list")
            << "manufacturer" << QByteArray("PATCH") << "name" << megabyteOf("list") << "%1 must be a text";
    }

    void membersPastTheirBoundsAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, method);
        QFETCH(QString, member);
        QFETCH(QByteArray, value);
        QFETCH(QString, message);
        const std::string tag = QTest::currentDataTag();
        json body = newRecord(kind, tag);
        body[member.toStdString()] = json::parse(value.toStdString());
        QString path = pathOf(kind);
        json before;
        if (method != "POST") {
            const std::string id = made(kind, tag);
            QVERIFY(!id.empty());
            path += QLatin1Char('/') + QString::fromStdString(id);
            before = server.send("GET", path).json();
        }
        const qint64 count = countOf(kind);
        QVERIFY(count > 0);
        const auto answer = server.sendJson(method, path, body);
        QCOMPARE(answer.status, 400);
        QCOMPARE(QString::fromStdString(answer.json().value("message", "")), message.arg(member));
        QCOMPARE(countOf(kind), count);
        if (method != "POST")
            QVERIFY(server.send("GET", path).json() == before);
        QVERIFY(otherTenantAnswered());
    }

    // Records the log writes are bounded (a customer's address of the longest a form takes is kept as
    // its start and its length), and a page of the log is a page: small, newest first, the total counted
    // (with the customers the cases above made).
    void theAuditLogKeepsBoundedRecords()
    {
        const int before =
            server.send("GET", "/api/v1/audit-logs?entityType=Customer&pageSize=1").json().value("totalCount", -1);
        QVERIFY(before >= 0);
        const std::string address(32'767, 'n');
        for (int i = 0; i < 20; ++i) {
            const auto made = server.sendJson("POST", "/api/customer",
                                              json{{"name", "Customer " + std::to_string(i)}, {"address", address}});
            QVERIFY2(made.status == 200 || made.status == 201, made.body.left(200).constData());
        }
        const auto all = server.send("GET", "/api/v1/audit-logs?entityType=Customer&pageSize=20");
        QCOMPARE(all.status, 200);
        const json entries = all.json()["data"];
        QCOMPARE(all.json().value("totalCount", 0), before + 20);
        QCOMPARE(entries.size(), size_t(20));
        QVERIFY2(all.body.size() < 100'000, QByteArray::number(all.body.size()).constData());
        const json written = json::parse(entries[0].value("newValue", ""));
        QCOMPARE(written.value("name", ""), std::string("Customer 19"));
        QVERIFY(written.value("address", "").starts_with(std::string(1000, 'n')));
        QVERIFY(written.value("address", "").ends_with(" (32,767 characters)"));

        const auto page = server.send("GET", "/api/v1/audit-logs?entityType=Customer&page=2&pageSize=5");
        QCOMPARE(page.json().value("totalCount", 0), before + 20);
        QCOMPARE(page.json()["data"].size(), size_t(5));
        QCOMPARE(json::parse(page.json()["data"][0].value("newValue", "")).value("name", ""), std::string("Customer 14"));
        QVERIFY(otherTenantAnswered());
    }

    // Run last: the peak of the whole case.
    void peakMemoryStaysSmall()
    {
        const qint64 peak = peakMiB(server->processId());
        QVERIFY(peak > 0);
        qInfo("stand-in peak memory (VmHWM) after ten 20 MB saves and the audit log: %lld MiB%s", peak,
              kSanitized ? " (sanitized build: not held to 300 MiB)" : "");
        if (!kSanitized)
            QVERIFY2(peak < 300, qPrintable(QStringLiteral("%1 MiB").arg(peak)));
    }
};

QTEST_GUILESS_MAIN(ServerBigTexts)
#include "tst_server_big_texts.moc"
