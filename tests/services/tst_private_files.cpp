// A user's details and a tenant's sales are readable by that user alone, whatever the umask.

#include "services/client_fixture.h"

#include "providers/auth_provider.h"
#include "services/api_client.h"
#include "services/database_service.h"
#include "support/await.h"
#include "widgets/save_file_dialog.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace kelvora;
using kelvora::testing::TestServer;
using kelvora::testing::await;

namespace {

// Returns the permission bits, with set-uid, set-gid and sticky kept in the mask, so comparing
// with 0600 also fails when one of those is set. A path that stat cannot read gives -1, which no
// expected mode equals.
int modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

QString octal(int mode) { return mode < 0 ? QStringLiteral("missing") : QString::number(mode, 8); }

// A macro rather than a function, because QVERIFY2 returns from the function it stands in and has
// to end the test itself. The path expression appears several times, so it must have no side
// effects.
#define QCOMPARE_MODE(path, expected) \
    QVERIFY2(modeOf(path) == (expected), qPrintable((path) + QStringLiteral(" is ") + octal(modeOf(path))))

// The explicit json::array keeps items a list although it holds one element. Just the offlineId
// varies between calls; the invoice number is the same for each.
json oneSale(const QString& id)
{
    json item{{"medicineId", "m-1"}, {"medicineName", "Paracetamol 500mg"}, {"quantity", 1.0}, {"unitPrice", 25.0},
              {"gstPercent", 12.0}, {"saleUnit", "Strip"}};
    return json{{"paymentMode", "Cash"}, {"items", json::array({item})}, {"offlineId", id.toStdString()},
                {"invoiceNumber", "T1-INV-000001"}};
}

} // namespace

// Each test lets the real code create or reopen its files below a temporary folder, then compares
// the modes on disk: 0600 for files and 0700 for the folders the application owns.
class PrivateFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A file requested with 0666 would come out as 0644 and a folder requested with 0777 as 0755,
    // so the strict modes below cannot come from the umask.
    void initTestCase() { ::umask(022); } // the usual one, which leaves new files readable by all

    void signInAndSaleLeaveOnlyPrivateFiles()
    {
        ClientFixture f;
        // Nested two levels deep, so that the checks on both config and config/kelvora below have
        // folders to look at.
        f.prefsName = QStringLiteral("config/kelvora/prefs.ini");
        QVERIFY2(f.start(), qPrintable(f.server.log()));
        auto& auth = f.container->read(authProvider);
        QVERIFY(await(auth.login(LoginRequestDto{TestServer::kAdminEmail, TestServer::kDemoPassword, {}})));
        // Proves that the sign-in really reached the preferences file before its mode is judged.
        QCOMPARE(f.fileValue(QString::fromLatin1(SessionService::kEmail)).toString(), TestServer::kAdminEmail);

        const QString dataFolder = f.dir.filePath(QStringLiteral("data/kelvora"));
        ApiClient::Options options;
        options.baseUrl = f.server.baseUrl();
        ApiClient api(options, ApiClient::Session{});
        QString dbPath;
        {
            // The inner scope closes the database before the last checks. SQLite normally deletes
            // the -wal and -shm files when the last connection closes, so their modes have to be
            // read in here.
            DatabaseService db(auth.state().authData->tenantId, dataFolder, &api);
            await(db.queueInvoice(QStringLiteral("local_inv_1"),
                                           QString::fromStdString(oneSale(QStringLiteral("local_inv_1")).dump()), {}));
            dbPath = db.filePath();
            // While it is open: the write-ahead log and its index exist.
            QCOMPARE_MODE(dbPath + QStringLiteral("-wal"), 0600);
            QCOMPARE_MODE(dbPath + QStringLiteral("-shm"), 0600);
        }

        QCOMPARE_MODE(f.prefs->filePath(), 0600);
        QCOMPARE_MODE(f.dir.filePath(QStringLiteral("config/kelvora")), 0700);
        QCOMPARE_MODE(f.dir.filePath(QStringLiteral("config")), 0700);
        QCOMPARE_MODE(dbPath, 0600);
        QCOMPARE_MODE(dataFolder, 0700);
        QCOMPARE_MODE(f.dir.filePath(QStringLiteral("data")), 0700);
    }

    // What the user saves (a report, a ledger, a GST return, a shared PDF) goes through writeWholeFile:
    // 0600, also where it replaces a copy that was readable by all; the chosen folder is left as it is.
    void savedFilesAreTheUsersAlone()
    {
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("ledger.pdf"));
        await(writeWholeFile(fresh, QByteArray("%PDF-1.4 ledger")));
        QCOMPARE_MODE(fresh, 0600);

        const QString older = dir.filePath(QStringLiteral("gstr1.json"));
        {
            QFile file(older);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{}");
        }
        // Set explicitly, so the replaced file starts out readable by all whatever the umask is.
        QVERIFY(::chmod(QFile::encodeName(older).constData(), 0644) == 0);
        await(writeWholeFile(older, QByteArray("{\"b2b\": []}")));
        QCOMPARE_MODE(older, 0600);
        QFile read(older);
        QVERIFY(read.open(QIODevice::ReadOnly));
        QCOMPARE(read.readAll(), QByteArray("{\"b2b\": []}"));
        // QTemporaryDir creates its folder for the owner alone. Widening it to 0755 first makes
        // any tightening by writeWholeFile show up.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        await(writeWholeFile(fresh, QByteArray("again")));
        QCOMPARE_MODE(dir.path(), 0755);
    }

    void filesLeftOpenByAnOlderVersionAreClosedUp()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("kelvora"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        const QString prefsFile = folder + QStringLiteral("/prefs.ini");
        // The temporary service is asked for its path, so the test need not know how the file name
        // is built from the tenant.
        const QString dbFile = DatabaseService(QStringLiteral("greenlife"), folder).filePath();
        for (const QString& path : {prefsFile, dbFile + QStringLiteral("-wal")}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        }
        {
            Preferences prefs(prefsFile, std::make_shared<MemorySecretStore>());
            QVERIFY(prefs.setString(QStringLiteral("user_email"), QStringLiteral("a@b.in")));
        }
        {
            DatabaseService db(QStringLiteral("greenlife"), folder);
            // The query makes the service work on the database; nothing was queued, hence 0.
            QCOMPARE(await(db.getPendingInvoiceCount()), 0);
        }
        QCOMPARE_MODE(folder, 0700);
        QCOMPARE_MODE(prefsFile, 0600);
        QCOMPARE_MODE(dbFile, 0600);
    }
};

QTEST_GUILESS_MAIN(PrivateFiles)
#include "tst_private_files.moc"
