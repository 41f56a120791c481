// A file with a large stock gets the stock's search indexes made aside as it opens; until they are
// taken, the stock is searched in SQL. Both give the same rows in the same order (names shared by many
// batches, expiry dates past, future, missing and unreadable), and indexes made from the stock as it
// was are not taken once a batch's expiry has changed.

#include "store_fixture.h"

#include "core/background_jobs.h"
#include "services/local_db/drug_index_warm_up.h"
#include "services/local_db/tenant_file.h"

#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

using namespace kelvora;
using namespace kelvora::test;

namespace {

std::vector<localdb::InventoryItem> stock(int count)
{
    const QStringList names{QStringLiteral("Paracip 500 Tablet"), QStringLiteral("Paracip 650 Tablet"),
                            QStringLiteral("Amoxa 250 Capsule"), QStringLiteral("Cetiriz 10 Tablet"),
                            QStringLiteral("Para Gel"), QStringLiteral("Ofloxa 200 Tablet")};
    const QStringList expiries{QStringLiteral("2091-03-01"), QStringLiteral("2019-06-30"), QString(),
                               QStringLiteral("soon"), QStringLiteral("2091-03-01T00:00:00.000Z"),
                               QStringLiteral("2088-12-31"), QStringLiteral("2020-01-15")};
    std::vector<localdb::InventoryItem> out;
    for (int i = 0; i < count; ++i)
        out.push_back(item(QStringLiteral("b%1").arg(i), names[i % names.size()] + (i % 5 == 0 ? QString() : QStringLiteral(" %1").arg(i % 11)),
                           expiries[(i / 3) % expiries.size()], QStringLiteral("Maker")));
    // Two batches of their own name, the nearer expiry first.
    out.push_back(item(QStringLiteral("near"), QStringLiteral("Quixa 10 Tablet"), QStringLiteral("2090-01-01")));
    out.push_back(item(QStringLiteral("far"), QStringLiteral("Quixa 10 Tablet"), QStringLiteral("2095-01-01")));
    return out;
}

QStringList ids(const Rows& rows)
{
    QStringList out;
    for (const Row& r : rows)
        out << r.value(QStringLiteral("id")).toString();
    return out;
}

const QStringList kQueries{QStringLiteral("para"), QStringLiteral("paracip 5"), QStringLiteral("tab"),
                           QStringLiteral("amoxa 250 c"), QStringLiteral("maker 7"), QStringLiteral("quixa"),
                           QStringLiteral("racip")};

// Every thread of the background pool held until release(): what is made aside waits.
class HeldPool {
public:
    HeldPool()
    {
        const int threads = std::max(backgroundPool().maxThreadCount(), 1);
        for (int i = 0; i < threads; ++i)
            backgroundPool().start([this] {
                m_started.release();
                m_go.acquire();
            });
        m_started.acquire(threads);
        m_threads = threads;
    }
    ~HeldPool() { release(); }
    void release()
    {
        m_go.release(m_threads);
        m_threads = 0;
    }

private:
    QSemaphore m_started, m_go;
    int m_threads = 0;
};

} // namespace

class StockWarmUp : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QHash<QString, QStringList> m_expected; // query -> ids, from the service that wrote the stock

    QHash<QString, QStringList> answers(DatabaseService& db)
    {
        QHash<QString, QStringList> out;
        for (const QString& q : kQueries)
            out.insert(q, ids(await(db.searchInventory(q, 40))));
        return out;
    }

    static void waitForTheSideWork()
    {
        backgroundPool().waitForDone();
        localdb::DbWorker::instance().drain();
    }

private Q_SLOTS:
    void initTestCase()
    {
        DatabaseService writer(QStringLiteral("stock"), m_dir.path());
        await(writer.syncInventory(stock(int(localdb::kStockIndexedAside) + 300)));
        m_expected = answers(writer);
        QVERIFY(m_expected.value(QStringLiteral("para")).size() == 40);
        QCOMPARE(m_expected.value(QStringLiteral("quixa")), QStringList({QStringLiteral("near"), QStringLiteral("far")}));
    }

    void sameAnswersWhileAndAfterTheIndexesAreMade()
    {
        HeldPool held;
        DatabaseService db(QStringLiteral("stock"), m_dir.path());
        QCOMPARE(answers(db), m_expected); // answered in SQL: the making has not begun
        held.release();
        waitForTheSideWork();
        QCOMPARE(answers(db), m_expected);
    }

    // The expiry of one batch changed by another connection after the indexes were made and before
    // the worker takes them: they are not taken, and the order follows the new date.
    void anExpiryChangedMeanwhileIsSeen()
    {
        {
            HeldPool held;
            DatabaseService db(QStringLiteral("stock"), m_dir.path());
            await(db.init());
            QSemaphore worker;
            localdb::DbWorker::instance().post([&worker] { worker.acquire(); });
            held.release();
            backgroundPool().waitForDone(); // made, and handed to the worker behind the held job
            {
                localdb::Connection other(db.filePath());
                other.execute(QStringLiteral("UPDATE inventory_fts SET expiryDate = '2089-01-01' WHERE id = 'far'"));
            }
            worker.release();
            localdb::DbWorker::instance().drain();
            QCOMPARE(ids(await(db.searchInventory(QStringLiteral("quixa")))),
                     QStringList({QStringLiteral("far"), QStringLiteral("near")}));
            QCOMPARE(ids(await(db.searchInventory(QStringLiteral("para"), 40))), m_expected.value(QStringLiteral("para")));
        }
        localdb::Connection other(m_dir.filePath(localdb::databaseFileName(QStringLiteral("stock"))));
        other.execute(QStringLiteral("UPDATE inventory_fts SET expiryDate = '2095-01-01' WHERE id = 'far'"));
    }
};

QTEST_GUILESS_MAIN(StockWarmUp)
#include "tst_stock_warm_up.moc"
