// A till killed at random moments while it queues and sends sales: no sale may be lost and none may
// reach the server twice. The test runs itself as the till (--till) and kills it again and again.

#include "services/local_db/sync_fixture.h"

#include <QCoro/QCoroTimer>

#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace kelvora;
using namespace kelvora::test;

namespace {

constexpr int kSales = 1000;
constexpr int kKills = 50;

QString saleId(int i) { return QStringLiteral("local_inv_kill-%1").arg(i, 4, 10, QLatin1Char('0')); }

json saleJson(int i)
{
    json item{{"medicineId", "m-1"}, {"medicineName", "Paracetamol 500mg"}, {"hsnCode", "3004"},
              {"batchNumber", "B1"}, {"expiryDate", "2027-01-31T00:00:00.000"}, {"mrp", 30.0},
              {"gstPercent", 12.0}, {"quantity", double(1 + i % 3)}, {"unitPrice", 25.0},
              {"saleUnit", "Strip"}, {"discountAmount", 0.0}, {"itemDiscountPercent", 0.0},
              {"tradeDiscountPercent", 0}, {"schemeDiscountPercent", 0}, {"freeQuantity", 0.0}};
    return json{{"paymentMode", "Cash"}, {"items", json::array({item})}, {"discountAmount", 0.0},
                {"billDiscountPercent", 0.0}, {"amountReceived", 0.0}, {"excludeFromGst", false},
                {"isZeroGst", false}, {"prescriptionIds", json::array()}, {"isWholesale", false},
                {"offlineId", saleId(i).toStdString()},
                {"invoiceNumber", QStringLiteral("K1-INV-%1").arg(i, 6, 10, QLatin1Char('0')).toStdString()}};
}

// The till: queues sales from `first` on (reporting each once it is stored) while its synchroniser
// runs; with first == kSales it only sends what is left and exits when nothing is.
int runTill(const QString& folder, const QString& baseUrl, int first)
{
    ApiClient::Options options;
    options.baseUrl = QUrl(baseUrl);
    ApiClient::Session session;
    const QString token = qEnvironmentVariable("KELVORA_TILL_TOKEN");
    session.accessToken = [token] { return token; };
    ApiClient api(options, session);
    DatabaseService db(QStringLiteral("greenlife"), folder, &api);
    BillingService billing(api);
    InventoryService inventory(api, [&db] { return &db; });
    SyncOptions quick;
    quick.firstPassDelayMs = 0;
    quick.periodMs = 25;
    quick.snapshotFreshSeconds = 3600;
    SyncService sync(db, billing, inventory, api, quick);

    int exitCode = 0;
    auto till = [&]() -> QCoro::Task<void> {
        for (int i = first; i < kSales; ++i) {
            co_await db.queueInvoice(saleId(i), QString::fromStdString(saleJson(i).dump()), QString());
            std::printf("QUEUED %d\n", i);
            std::fflush(stdout);
            QTimer pause;
            pause.setSingleShot(true);
            pause.start(5);
            co_await pause;
        }
        while (co_await db.getPendingInvoiceCount() > 0) {
            co_await sync.syncNow();
            QTimer pause;
            pause.setSingleShot(true);
            pause.start(20);
            co_await pause;
        }
        std::printf("DONE\n");
        std::fflush(stdout);
        QCoreApplication::exit(exitCode);
    };
    auto running = till();
    return QCoreApplication::exec();
}

// The moments the till is killed: `delayMs` after it reports storing sale `afterSale` (or the first sale it
// stores after that), so the kill lands while it writes a sale, sends one or waits for the server's
// answer. Some sales always follow the last point, so every planned kill finds a till to kill.
struct KillPoint {
    int afterSale;
    int delayMs;
};

std::vector<KillPoint> killPlan(QRandomGenerator& random)
{
    std::vector<KillPoint> plan;
    for (int i = 0; i < kKills; ++i)
        plan.push_back({int(random.bounded(kSales - 20)), int(random.bounded(30))});
    std::sort(plan.begin(), plan.end(), [](const KillPoint& a, const KillPoint& b) { return a.afterSale < b.afterSale; });
    return plan;
}

// One life of the till, from start to its end or to the kill. `reported` is the last sale a till said
// it stored; `kill` empty: left to finish.
struct TillLife {
    bool killed = false;
    bool done = false;
};

TillLife liveTill(const QString& folder, const QString& baseUrl, const QString& token, int& reported,
                  std::optional<KillPoint> kill)
{
    QProcess till;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELVORA_TILL_TOKEN"), token);
    till.setProcessEnvironment(env);
    till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QTimer killer;
    killer.setSingleShot(true);
    TillLife life;
    QByteArray pending;
    QObject::connect(&killer, &QTimer::timeout, &loop, [&] {
        if (till.state() != QProcess::NotRunning) {
            till.kill(); // SIGKILL
            life.killed = true;
        }
    });
    QObject::connect(&till, &QProcess::readyReadStandardOutput, &loop, [&] {
        pending += till.readAllStandardOutput();
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QByteArray line = pending.left(end);
            if (line.startsWith("QUEUED "))
                reported = std::max(reported, line.mid(7).toInt());
            else if (line == "DONE")
                life.done = true;
            if (kill && !killer.isActive() && !life.killed && line.startsWith("QUEUED ") && reported >= kill->afterSale)
                killer.start(kill->delayMs);
        }
    });
    QObject::connect(&till, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    till.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--till"), folder, baseUrl, QString::number(reported + 1)});
    if (!till.waitForStarted())
        return life;
    loop.exec();
    if (till.state() != QProcess::NotRunning) { // never finished: the test fails on `done`
        till.kill();
        till.waitForFinished();
    }
    return life;
}

} // namespace

class SyncKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedTillLosesNothingAndSendsNothingTwice()
    {
        kelvora::testing::TestServer server;
        QVERIFY(server.start());
        QTemporaryDir folder;
        const QString token = server.accessToken(kelvora::testing::TestServer::kAdminEmail);
        // KELVORA_KILL_SEED replays a run.
        bool seeded = false;
        const quint32 seed = quint32(qEnvironmentVariable("KELVORA_KILL_SEED").toUInt(&seeded));
        const quint32 used = seeded ? seed : QRandomGenerator::global()->generate();
        qInfo().noquote() << "kill seed" << used << "(KELVORA_KILL_SEED replays it)";
        QRandomGenerator random(used);

        int reported = -1;
        int kills = 0;
        for (const KillPoint& point : killPlan(random)) {
            const TillLife life = liveTill(folder.path(), server.baseUrlText(), token, reported, point);
            QVERIFY2(life.killed, "the till ended before its planned kill");
            ++kills;
        }
        const TillLife last = liveTill(folder.path(), server.baseUrlText(), token, reported, std::nullopt);
        QVERIFY2(last.done, "the till never finished");
        QCOMPARE(kills, kKills);

        // Every sale is on the server exactly once.
        QSet<QString> stored;
        int total = 0;
        for (int page = 1; page <= (kSales + 499) / 500; ++page) {
            const json list =
                server.send("GET", QStringLiteral("/api/invoice?page=%1&pageSize=500").arg(page), {}, token).json();
            total = list["total"].get<int>();
            for (const json& invoice : list["items"])
                stored.insert(QString::fromStdString(invoice["offlineId"]));
        }
        QCOMPARE(total, kSales);
        QCOMPARE(stored.size(), kSales);
        for (int i = 0; i < kSales; ++i)
            QVERIFY2(stored.contains(saleId(i)), qPrintable(saleId(i)));

        // Every send of one sale carried its own offline id and the same body; a send again after a kill
        // is expected (the server keeps one copy), none for a sale the till never stored.
        const auto bodies = server.requestBodies(QStringLiteral("/api/invoice"), QStringLiteral("POST"));
        QVERIFY(bodies.has_value());
        QHash<QString, QByteArray> firstBody;
        for (const QByteArray& body : *bodies) {
            const json sent = json::parse(body.toStdString(), nullptr, false);
            QVERIFY2(sent.is_object() && sent.contains("offlineId"), body.constData());
            const QString id = QString::fromStdString(sent["offlineId"].get<std::string>());
            QVERIFY2(stored.contains(id), qPrintable(id));
            const auto known = firstBody.constFind(id);
            if (known == firstBody.constEnd())
                firstBody.insert(id, body);
            else
                QVERIFY2(*known == body, qPrintable(QStringLiteral("%1 was sent with another body").arg(id)));
        }
        QCOMPARE(firstBody.size(), kSales);
        qInfo().noquote() << QStringLiteral("%1 sales, the till killed %2 times, %3 sends, %4 of them again")
                                 .arg(kSales)
                                 .arg(kills)
                                 .arg(bodies->size())
                                 .arg(bodies->size() - kSales);

        // And the till's own copy agrees: nothing left to send.
        DatabaseService db(QStringLiteral("greenlife"), folder.path());
        QCOMPARE(await(db.getPendingInvoiceCount()), 0);
        QCOMPARE(await(db.getAllInvoices({}, 0)).size(), size_t(50));
    }
};

int main(int argc, char** argv)
{
    if (argc >= 5 && QByteArray(argv[1]) == "--till") {
        QCoreApplication app(argc, argv);
        return runTill(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
    }
    QCoreApplication app(argc, argv);
    SyncKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sync_kill.moc"
