// Megabytes where a store keeps a line: the store's settings refuse a text member past its length with
// 400 naming it and drop what they do not know without holding much more than the body, a medicine's
// texts are held to what its form takes, the audit log keeps every record it writes bounded and reads only the page asked for,
// and the stand-in stays small and answers another tenant throughout. The stand-in's peak memory for
// the whole case is printed.

#include "support/signed_in_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTest>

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

    // Each text of a new or edited medicine is held to what its form lets a user type (32,767
    // characters), with 400 naming it; what is within is stored, and a refused edit changes nothing.
    void medicineTextsHaveTheirFormsLengths_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("member");
        QTest::newRow("a new medicine's name") << QByteArray("POST") << "name";
        QTest::newRow("a new medicine's batch") << QByteArray("POST") << "batchNumber";
        QTest::newRow("a new medicine's units of sale") << QByteArray("POST") << "unitOptions";
        QTest::newRow("an edit's generic name") << QByteArray("PUT") << "genericName";
        QTest::newRow("a quick edit's rack") << QByteArray("PATCH") << "rackNumber";
    }

    void medicineTextsHaveTheirFormsLengths()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, member);
        const std::string key = member.toStdString();
        const auto made = server.sendJson("POST", "/api/medicine",
                                          json{{"name", "Length of " + key}, {"batchNumber", "L-" + key}, {"mrpPrice", 10.0}});
        QCOMPARE(made.status, 201);
        const std::string id = made.json().value("id", "");
        const QString path = method == "POST" ? QStringLiteral("/api/medicine") : QStringLiteral("/api/medicine/") + QString::fromStdString(id);
        json body = method == "POST" ? json{{"name", "Another " + key}, {"mrpPrice", 10.0}} : json::object();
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

    // Records the log writes are bounded (a customer's 500 KB of notes is kept as its start and its
    // length), and a page of the log is a page: small, newest first, the total counted.
    void theAuditLogKeepsBoundedRecords()
    {
        const std::string notes(500'000, 'n');
        for (int i = 0; i < 20; ++i) {
            const auto made = server.sendJson("POST", "/api/customer",
                                              json{{"name", "Customer " + std::to_string(i)}, {"notes", notes}});
            QVERIFY2(made.status == 200 || made.status == 201, made.body.left(200).constData());
        }
        const auto all = server.send("GET", "/api/v1/audit-logs?entityType=Customer&pageSize=500");
        QCOMPARE(all.status, 200);
        const json entries = all.json()["data"];
        QCOMPARE(all.json().value("totalCount", 0), 20);
        QCOMPARE(entries.size(), size_t(20));
        QVERIFY2(all.body.size() < 100'000, QByteArray::number(all.body.size()).constData());
        const json written = json::parse(entries[0].value("newValue", ""));
        QCOMPARE(written.value("name", ""), std::string("Customer 19"));
        QVERIFY(written.value("notes", "").starts_with(std::string(1000, 'n')));
        QVERIFY(written.value("notes", "").ends_with(" (500,000 characters)"));

        const auto page = server.send("GET", "/api/v1/audit-logs?entityType=Customer&page=2&pageSize=5");
        QCOMPARE(page.json().value("totalCount", 0), 20);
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
