// A file with a large master list gets its search indexes made aside as it opens. Whether a search runs
// before, while or after they are made, and whatever changes the list meanwhile, it gives what the list
// holds at that moment.

#include "store_fixture.h"

#include "core/background_jobs.h"
#include "services/local_db/drug_index_warm_up.h"

#include <QTest>
#include <QThreadPool>

using namespace kelvora;
using namespace kelvora::test;

namespace {

std::vector<localdb::MasterDrug> drugs(const QString& stem, int count)
{
    std::vector<localdb::MasterDrug> out;
    const QStringList forms{QStringLiteral("Tablet"), QStringLiteral("Syrup"), QStringLiteral("Gel")};
    for (int i = 0; i < count; ++i) {
        localdb::MasterDrug d;
        d.id = stem + QString::number(i);
        d.name = QStringLiteral("%1%2 %3mg %4").arg(stem).arg(i % 97).arg(i % 13 * 50).arg(forms[i % 3]);
        d.genericName = QStringLiteral("Generic") + QString::number(i % 7);
        d.manufacturer = QStringLiteral("Maker");
        d.mrp = 10.0;
        out.push_back(d);
    }
    return out;
}

QStringList ids(const Rows& rows)
{
    QStringList out;
    for (const Row& r : rows)
        out << r.value(QStringLiteral("id")).toString();
    return out;
}

const QStringList kQueries{QStringLiteral("alpha1"), QStringLiteral("alpha 50"), QStringLiteral("ALPHA9 t"),
                           QStringLiteral("generic3 sy"), QStringLiteral("lpha12"), QStringLiteral("beta"),
                           QStringLiteral("maker 0mg g")};

void waitForTheSideWork()
{
    backgroundPool().waitForDone();
    localdb::DbWorker::instance().drain();
}

} // namespace

class SearchWarmUp : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QHash<QString, QStringList> m_expected; // query -> ids, from the service that wrote the list

    QHash<QString, QStringList> answers(DatabaseService& db)
    {
        QHash<QString, QStringList> out;
        for (const QString& q : kQueries)
            out.insert(q, ids(await(db.searchDrugs(q))));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        DatabaseService writer(QStringLiteral("warm"), m_dir.path());
        await(writer.syncMasterDrugs(drugs(QStringLiteral("Alpha"), int(localdb::kDrugsIndexedAside) + 500)));
        m_expected = answers(writer);
        QVERIFY(!m_expected.value(QStringLiteral("alpha 50")).isEmpty());
        QVERIFY(!m_expected.value(QStringLiteral("lpha12")).isEmpty()); // the name search
    }

    void sameAnswersBeforeAndAfterTheIndexesAreMade()
    {
        DatabaseService db(QStringLiteral("warm"), m_dir.path());
        QCOMPARE(answers(db), m_expected); // the first searches run while the indexes are being made
        waitForTheSideWork();
        QCOMPARE(answers(db), m_expected);
    }

    // Indexes made from the list as it was when the file opened are not taken once it has changed.
    void aChangedListIsNotAnsweredFromOldIndexes()
    {
        {
            DatabaseService db(QStringLiteral("warm"), m_dir.path());
            await(db.init());
            await(db.syncMasterDrugs(drugs(QStringLiteral("Beta"), 50)));
            waitForTheSideWork();
            QCOMPARE(await(db.searchDrugs(QStringLiteral("alpha1"))).size(), 0);
            QCOMPARE(await(db.searchDrugs(QStringLiteral("beta1"))).size(), 11); // Beta1, Beta10 to Beta19
            await(db.syncMasterDrugs(drugs(QStringLiteral("Alpha"), int(localdb::kDrugsIndexedAside) + 500)));
        }
        DatabaseService db(QStringLiteral("warm"), m_dir.path());
        await(db.init());
        {
            localdb::Connection other(db.filePath());
            other.execute(QStringLiteral("INSERT INTO master_drugs_fts (id, name, genericName, manufacturer, mrp) "
                                         "VALUES ('late', 'Alpha1 Late', '', '', 1.0)"));
        }
        waitForTheSideWork();
        QVERIFY(ids(await(db.searchDrugs(QStringLiteral("alpha1 late")))).contains(QStringLiteral("late")));
        QCOMPARE(ids(await(db.searchDrugs(QStringLiteral("alpha 50")))), m_expected.value(QStringLiteral("alpha 50")));
    }

    // A file closed while its indexes are made aside takes nothing when it opens again.
    void closedAndOpenedAgain()
    {
        auto db = std::make_unique<DatabaseService>(QStringLiteral("warm"), m_dir.path());
        await(db->init());
        db.reset();
        DatabaseService again(QStringLiteral("warm"), m_dir.path());
        await(again.init());
        waitForTheSideWork();
        QCOMPARE(answers(again).value(QStringLiteral("alpha 50")), m_expected.value(QStringLiteral("alpha 50")));
    }
};

QTEST_GUILESS_MAIN(SearchWarmUp)
#include "tst_search_warm_up.moc"
