// A till killed at random moments while it queues and sends sales: no sale may be lost and none may
// reach the server twice. The test runs itself as the till (--till) and kills it again and again.

#include "sync_fixture.h"

#include <QCoro/QCoroTimer>

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>

using namespace kelvora;
using namespace kelvora::test;

namespace {

constexpr int kSales = 200;

// Pads to four digits, so sale 7 is local_inv_kill-0007. The same number gives the same id in
// every run of the till, which is what lets the final check look for each sale by name.
QString saleId(int i) { return QStringLiteral("local_inv_kill-%1").arg(i, 4, 10, QLatin1Char('0')); }

// The quantity cycles through 1, 2 and 3, and offlineId repeats the id under which the sale is
// queued, so that the copy on the server can be matched to the one in the till.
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
    // The token comes through the environment, while the folder, the address and the first sale
    // come as arguments.
    const QString token = qEnvironmentVariable("KELVORA_TILL_TOKEN");
    session.accessToken = [token] { return token; };
    ApiClient api(options, session);
    DatabaseService db(QStringLiteral("greenlife"), folder, &api);
    BillingService billing(api);
    InventoryService inventory(api, [&db] { return &db; });
    // With no wait before the first pass and one every 25 ms, sending overlaps queueing, so a kill
    // can land in the middle of either.
    SyncOptions quick;
    quick.firstPassDelayMs = 0;
    quick.periodMs = 25;
    quick.snapshotFreshSeconds = 3600;
    // Uses the four objects above it, so it is declared last and destroyed first.
    SyncService sync(db, billing, inventory, api, quick);

    int exitCode = 0;
    auto till = [&]() -> QCoro::Task<void> {
        for (int i = first; i < kSales; ++i) {
            co_await db.queueInvoice(saleId(i), QString::fromStdString(saleJson(i).dump()), QString());
            // Reported only after the sale is stored. A kill between the two leaves a stored sale
            // that nobody heard of, and the next till queues the same id again, so that case is
            // covered too.
            std::printf("QUEUED %d\n", i);
            // Output to a pipe is buffered, and a killed process loses its buffer; without the
            // flush the test would not learn of stored sales.
            std::fflush(stdout);
            QTimer pause;
            pause.setSingleShot(true);
            // The pause lets the synchroniser run between sales. It also stretches queueing to at
            // least a second for 200 sales, so kills within the first 700 ms of a fresh start fall
            // in it.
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
    // Starts the work, which then continues on the event loop that exec runs below; the lambda and
    // all it refers to stay alive until exec returns.
    auto running = till();
    return QCoreApplication::exec();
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
        QRandomGenerator random(QRandomGenerator::global()->generate());

        // Starts at -1 so that the first till begins with sale 0.
        int reported = -1; // the last sale a till said it stored
        int kills = 0;
        bool done = false;
        for (int round = 0; round < 200 && !done; ++round) {
            QProcess till;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KELVORA_TILL_TOKEN"), token);
            till.setProcessEnvironment(env);
            till.setProcessChannelMode(QProcess::SeparateChannels);
            // Each till opens the same folder and so inherits whatever the killed one left. Once
            // sale 199 has been reported, the number passed is 200 and the till only sends.
            till.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--till"), folder.path(), server.baseUrlText(), QString::number(reported + 1)});
            QVERIFY(till.waitForStarted());
            // Killed at a random moment in the first rounds (while queueing, then while sending what is
            // left); then left to finish.
            const bool kill = round < 24;
            // Gives 100 to 699 ms.
            const int lifeMs = 100 + int(random.bounded(600));
            till.waitForFinished(kill ? lifeMs : 120000);
            // A till that ended in time is not counted as killed. The kill gives the process no
            // chance to close its database.
            if (till.state() != QProcess::NotRunning) {
                till.kill();
                till.waitForFinished();
                ++kills;
            }
            const QList<QByteArray> lines = till.readAllStandardOutput().split('\n');
            for (const QByteArray& line : lines) {
                if (line.startsWith("QUEUED "))
                    reported = std::max(reported, line.mid(7).toInt());
                else if (line == "DONE")
                    done = true;
            }
        }
        QVERIFY2(done, "the till never finished");
        // Without at least one kill the test would pass and prove nothing.
        QVERIFY(kills > 0);
        qInfo() << "till killed" << kills << "times";

        // Every sale is on the server exactly once.
        const json list = server.send("GET", QStringLiteral("/api/invoice?page=1&pageSize=500"), {}, token).json();
        QCOMPARE(list["total"].get<int>(), kSales);
        QSet<QString> offlineIds;
        for (const json& invoice : list["items"])
            offlineIds.insert(QString::fromStdString(invoice["offlineId"]));
        // The total counts invoices and the set counts different ids. With one sale there twice
        // and another missing, the total would still be 200 but the set would hold 199.
        QCOMPARE(offlineIds.size(), kSales);
        for (int i = 0; i < kSales; ++i)
            QVERIFY2(offlineIds.contains(saleId(i)), qPrintable(saleId(i)));

        // And the till's own copy agrees.
        DatabaseService db(QStringLiteral("greenlife"), folder.path());
        QCOMPARE(wait(db.getPendingInvoiceCount()), 0);
        // One call returns a batch of 50, not all 200 sales.
        QCOMPARE(wait(db.getAllInvoices({}, 0)).size(), size_t(50));
    }
};

int main(int argc, char** argv)
{
    // The program plays both parts. The till's arguments must be caught here, before QTest reads
    // the command line and refuses an option it does not know.
    if (argc >= 5 && QByteArray(argv[1]) == "--till") {
        QCoreApplication app(argc, argv);
        return runTill(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
    }
    QCoreApplication app(argc, argv);
    SyncKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sync_kill.moc"
