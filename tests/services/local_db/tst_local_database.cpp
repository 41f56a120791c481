/*
 * Checks the tenant database against real SQLite files: how a token's tenant becomes a file name,
 * then creating, upgrading, reopening and closing that file. Several tests write through
 * DatabaseService, let it go out of scope, drain the shared worker and then read the file through
 * a separate Connection, so they see what was really stored. Slots ending in _data supply the rows
 * with which Qt Test runs the slot of the same name. Each test that needs files has its own
 * temporary folder.
 */
#include "store_fixture.h"

#include "services/local_db/drug_lengths.h"
#include "services/local_db/tenant_file.h"

#include "support/claims_token.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Both the new-file test and the upgrade test walk this list; a table added to the schema has to
// be added here to be covered.
const QStringList kTables{QStringLiteral("master_drugs_fts"), QStringLiteral("inventory_fts"),
                          QStringLiteral("inventory_details"), QStringLiteral("offline_prescriptions"),
                          QStringLiteral("offline_invoices"), QStringLiteral("inventory_local_settings")};

} // namespace

class LocalDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tenantFromToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("tenant");
        QTest::newRow("tenantId") << testing::claimsToken(R"({"tenantId":"abc"})") << "abc";
        QTest::newRow("TenantId") << testing::claimsToken(R"({"TenantId":"abc"})") << "abc";
        // A null claim counts as absent, so the other spelling is tried and gives x1.
        QTest::newRow("tenantId null falls to TenantId") << testing::claimsToken(R"({"tenantId":null,"TenantId":"x1"})") << "x1";
        QTest::newRow("two parts") << QStringLiteral("aaa.bbb") << QString();
        QTest::newRow("not json") << QStringLiteral("a.bm90IGpzb24.c") << QString();
        // The claim has to be a string: 42 is not turned into "42" but yields no tenant.
        QTest::newRow("number claim") << testing::claimsToken(R"({"tenantId":42})") << QString();
        QTest::newRow("no token") << QString() << QString();
    }
    void tenantFromToken()
    {
        QFETCH(QString, token);
        QFETCH(QString, tenant);
        // No tenant is compared as an empty string, which is why the failing rows expect
        // QString().
        QCOMPARE(localdb::tenantIdFromToken(token).value_or(QString()), tenant);
    }

    void fileNameNeverLeavesTheFolder_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<bool>("kept");
        QTest::newRow("plain") << "greenlife" << true;
        QTest::newRow("dash and underscore") << "tenant_01-a" << true;
        QTest::newRow("parent folder") << "../../etc/x" << false;
        QTest::newRow("separator") << "a\\b" << false;
        QTest::newRow("blank") << "a b" << false;
        QTest::newRow("colon") << "C:x" << false;
        QTest::newRow("non ascii") << QStringLiteral("t\u00e9") << false;
    }
    void fileNameNeverLeavesTheFolder()
    {
        QFETCH(QString, tenant);
        QFETCH(bool, kept);
        const QString key = localdb::tenantFileKey(tenant);
        // A name of plain letters, digits, dashes and underscores is used unchanged, so
        // tenant_01-a gives app_data_tenant_01-a.db. Anything else is replaced by t_ and 32 more
        // characters, 34 in all.
        if (kept)
            QCOMPARE(key, tenant);
        else
            QVERIFY(key.startsWith(QStringLiteral("t_")) && key.size() == 34);
        QCOMPARE(localdb::databaseFileName(tenant), QStringLiteral("app_data_") + key + QStringLiteral(".db"));
        // Two different unsafe ids never share a file.
        QVERIFY(localdb::tenantFileKey(tenant + QLatin1Char('/')) != key);
    }

    void unknownTenantOpensNoFile()
    {
        QTemporaryDir dir;
        DatabaseService db(QString(), dir.path());
        // The call has to end with an error, since without a tenant there is no file to queue the
        // sale in; the checks below make sure none was created on the way.
        QVERIFY(runToEnd(db.queueInvoice(QStringLiteral("local_inv_1"), QStringLiteral("{}"), {})).error);
        QVERIFY(!db.isOpen());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    }

    void newFileHasTheSixTables()
    {
        QTemporaryDir dir;
        {
            DatabaseService db(QStringLiteral("abc"), dir.path());
            QVERIFY(!db.isOpen());
            QVERIFY(!QFile::exists(db.filePath())); // creating the service touches no file
            await(db.init());
            QVERIFY(db.isOpen());
            QCOMPARE(QFileInfo(db.filePath()).fileName(), QStringLiteral("app_data_abc.db"));
        }
        // The service is gone, but its work runs on the worker; draining it lets that finish
        // before the file is opened a second time.
        localdb::DbWorker::instance().drain();
        localdb::Connection c(dir.filePath(QStringLiteral("app_data_abc.db")));
        QCOMPARE(c.userVersion(), 11);
        for (const QString& t : kTables)
            QVERIFY2(c.tableExists(t), qPrintable(t));
        // WAL mode is recorded in the database file itself, so it is still reported after the
        // service has gone.
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    }

    void upgradesReachTheCurrentSchema_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("inventoryRows");
        QTest::addColumn<int>("drugRows");
        QTest::addColumn<int>("invoices");
        QTest::addColumn<int>("prescriptions");
        QTest::addColumn<int>("detailRows");
        // The numbers are the rows expected to survive, in the order of the columns above:
        // inventory, drugs, invoices, prescriptions, details.
        QTest::newRow("v1: everything rebuilt") << "schema_v1.sql" << 0 << 0 << 0 << 0 << 0;
        // The cached lists are emptied, but one queued sale and two queued prescriptions must
        // outlive the upgrade.
        QTest::newRow("v2: queues kept") << "schema_v2.sql" << 0 << 0 << 1 << 2 << 0;
        QTest::newRow("v9: everything kept") << "schema_v9.sql" << 1 << 1 << 2 << 1 << 1;
    }
    void upgradesReachTheCurrentSchema()
    {
        QFETCH(QString, fixture);
        QFETCH(int, inventoryRows);
        QFETCH(int, drugRows);
        QFETCH(int, invoices);
        QFETCH(int, prescriptions);
        QFETCH(int, detailRows);
        QTemporaryDir dir;
        // A file created from nothing serves as the reference for the upgraded one, so no column
        // list has to be kept here.
        const QString fresh = dir.filePath(QStringLiteral("app_data_fresh.db"));
        // The name must be the one the service derives for tenant "old"; otherwise init would
        // create an empty file and leave the fixture untouched.
        const QString old = dir.filePath(QStringLiteral("app_data_old.db"));
        buildFixture(old, fixture);
        {
            DatabaseService a(QStringLiteral("fresh"), dir.path());
            DatabaseService b(QStringLiteral("old"), dir.path());
            await(a.init());
            await(b.init());
            QCOMPARE(await(b.getInventoryCount()), inventoryRows);
            QCOMPARE(await(b.getDrugCount()), drugRows);
        }
        localdb::DbWorker::instance().drain();
        for (const QString& t : kTables)
            {
            auto a = columnsOf(old, t), b = columnsOf(fresh, t);
            // Sorted because a column added by ALTER TABLE lands at the end, so an upgraded table
            // may hold the same columns in another order.
            a.sort();
            b.sort();
            QCOMPARE(a, b);
        }
        localdb::Connection c(old);
        QCOMPARE(c.userVersion(), 11);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM offline_invoices")).toInt(), invoices);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM offline_prescriptions")).toInt(), prescriptions);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM inventory_details")).toInt(), detailRows);
        if (invoices > 0) // queued sales gain a zero attempt count
            QCOMPARE(c.scalar(QStringLiteral("SELECT failCount FROM offline_invoices WHERE id = 'local_inv_a'")).toInt(), 0);
        if (fixture == QLatin1String("schema_v2.sql")) {
            const auto rows = c.query(QStringLiteral("SELECT * FROM offline_prescriptions WHERE id = 'rx2'"));
            QCOMPARE(rows.first().value(QStringLiteral("failCount")).toInt(), 0);
            // An old row without a creation time keeps null and is not given an invented one,
            // while its server id is carried over.
            QVERIFY(rows.first().value(QStringLiteral("createdAt")).isNull());
            QCOMPARE(rows.first().value(QStringLiteral("serverId")).toString(), QStringLiteral("srv-9"));
        }
        // The master list's row lengths saved for the list the file holds.
        localdb::DrugLengths lengths;
        // True only where the upgrade kept drug rows: for the version 9 file, not for the versions
        // 1 and 2 whose list is emptied.
        QCOMPARE(lengths.refresh(c), drugRows > 0);
        if (fixture == QLatin1String("schema_v9.sql")) {
            QCOMPARE(c.scalar(QStringLiteral("SELECT allowBilling FROM inventory_local_settings WHERE id = 'm1'")).toInt(), 1);
            // The count of 2 failed attempts is kept; an upgrade must not reset it to zero.
            QCOMPARE(c.scalar(QStringLiteral("SELECT failCount FROM offline_prescriptions WHERE id = 'rx1'")).toInt(), 2);
        }
    }

    void currentFileIsReopenedAsItIs()
    {
        QTemporaryDir dir;
        {
            DatabaseService db(QStringLiteral("abc"), dir.path());
            // There is no init call here: the first operation opens the file by itself.
            await(db.syncInventory({item(QStringLiteral("m1"), QStringLiteral("Paracetamol 500mg"))}));
            await(db.queueInvoice(QStringLiteral("local_inv_1"), QStringLiteral(R"({"items":[]})"), {}));
        }
        // Same tenant and folder, hence the same file; both counts of 1 show that reopening a
        // current file rebuilds nothing.
        DatabaseService again(QStringLiteral("abc"), dir.path());
        QCOMPARE(await(again.getPendingInvoiceCount()), 1);
        QCOMPARE(await(again.getInventoryCount()), 1);
    }

    // The master list's indexes are kept from one opening of a file to the next, but never stand in for
    // a list written in between (here by another connection, as another copy of the program would).
    void reopenedFileSearchesTheListAsWritten()
    {
        QTemporaryDir dir;
        const auto drug = [](const QString& id, const QString& name) {
            localdb::MasterDrug d;
            d.id = id;
            d.name = name;
            d.mrp = 10.0;
            return d;
        };
        const auto names = [](const Rows& rows) {
            QStringList out;
            for (const Row& r : rows)
                out << r.value(QStringLiteral("name")).toString();
            return out;
        };
        QString path;
        {
            DatabaseService db(QStringLiteral("keep"), dir.path());
            await(db.syncMasterDrugs({drug(QStringLiteral("d1"), QStringLiteral("Dolo 650")),
                                      drug(QStringLiteral("d2"), QStringLiteral("Zoltan 10"))}));
            // Only d2 contains a word starting with "zol", so Dolo 650 must stay out.
            QCOMPARE(names(await(db.searchDrugs(QStringLiteral("zol")))), QStringList{QStringLiteral("Zoltan 10")});
            path = db.filePath();
        }
        localdb::DbWorker::instance().drain();
        {
            DatabaseService again(QStringLiteral("keep"), dir.path());
            QCOMPARE(names(await(again.searchDrugs(QStringLiteral("zol")))), QStringList{QStringLiteral("Zoltan 10")});
        }
        localdb::DbWorker::instance().drain();
        {
            // Writes past the service, which therefore gets no notice of the change. The block
            // closes this connection before the third service opens the file.
            localdb::Connection other(path);
            other.execute(QStringLiteral("INSERT INTO master_drugs_fts (id, name, genericName, manufacturer, mrp) "
                                         "VALUES ('d3', 'Zolfresh 5', '', '', 5)"));
            other.execute(QStringLiteral("DELETE FROM master_drugs_fts WHERE id = 'd2'"));
        }
        DatabaseService third(QStringLiteral("keep"), dir.path());
        // An index kept from the earlier openings would still offer Zoltan 10 and miss Zolfresh 5.
        QCOMPARE(names(await(third.searchDrugs(QStringLiteral("zol")))), QStringList{QStringLiteral("Zolfresh 5")});
        // Matches only the deleted drug, so any hit would come from an outdated index.
        QCOMPARE(names(await(third.searchDrugs(QStringLiteral("zolt")))), QStringList());
    }

    void closeOfAnUnopenedServiceDoesNothing()
    {
        QTemporaryDir dir;
        DatabaseService db(QStringLiteral("abc"), dir.path());
        db.close();
        // Had close queued any work, it would be done by now, so the checks that follow cannot
        // pass merely by being early.
        localdb::DbWorker::instance().drain();
        QVERIFY(!db.isOpen());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    }
};

// Runs with a QCoreApplication: there is an event loop for the awaited calls, but no display is
// needed.
QTEST_GUILESS_MAIN(LocalDatabase)
#include "tst_local_database.moc"
