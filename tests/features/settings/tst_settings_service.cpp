// The settings service and its state holders against the stand-in server: what counts as success, the
// failure texts, the store's settings as a full replacement, staff management and its admin rule, the
// password change that keeps the user signed in.

#include "features/settings/providers/settings_provider.h"
#include "settings_test_support.h"
#include "support/await.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Drives the settings service, and the staff and store notifiers built on it, against one local
// server that is started once and stays up from test to test. A test signs in through
// SignedInClient, calls the service or a notifier, waits with await and compares the result.
// Faults queued on the server force a chosen status, body or delay for a path, and must be queued
// before the call they are meant for. baseRequest supplies a valid set of store settings that
// tests change field by field, and findByEmail picks one member out of a loaded staff list.
UpdateStoreSettingsRequest baseRequest()
{
    UpdateStoreSettingsRequest r;
    r.name = QStringLiteral("GreenLife Pharmacy");
    r.email = QStringLiteral("shop@greenlife.test");
    r.phone = QStringLiteral("98450 12345");
    // The fraction matters: a discount cut to a whole number on its way to the server and back
    // would come out as 2.
    r.defaultDiscountPercent = 2.5;
    // Logo, prefix and first number are the optional fields. They are filled here so that
    // storeSettingsAreReplacedWhole can first see them stored and then see them vanish.
    r.storeLogo = QStringLiteral("iVBORw0KGgo=");
    r.invoicePrefix = QStringLiteral("GL/");
    r.invoiceSequenceStart = 1001;
    return r;
}

// Returns a pointer into the given list, or null when nobody has that address, which callers also
// use to prove that someone is gone. The pointer is good only while the list is unchanged, so take
// a copy of whatever must survive a reload.
const StaffResponse* findByEmail(const std::vector<StaffResponse>& staff, const QString& email)
{
    for (const auto& s : staff)
        if (s.email == email)
            return &s;
    return nullptr;
}

} // namespace

class TestSettingsService : public QObject {
    Q_OBJECT

    TestServer server;

private slots:
    void initTestCase() { QVERIFY2(server.start(), qPrintable(server.log())); }
    // Runs before each test function and again before each data row, so a row of failureTexts
    // meets only the fault it queues itself.
    void init() { server.resetControls(); }

    void storeSettingsAreReplacedWhole()
    {
        SignedInClient admin(server, TestServer::kAdminEmail);
        QVERIFY(await(admin.settings->updateStoreSettings(baseRequest())).isSuccess());
        // Reading the settings back, instead of trusting the reply to the update, checks what the
        // server really stored.
        auto loaded = await(admin.settings->getStoreSettings());
        QVERIFY(loaded.isSuccess());
        QCOMPARE(loaded.data().invoicePrefix, std::optional<QString>(QStringLiteral("GL/")));
        QCOMPARE(loaded.data().invoiceSequenceStart, std::optional<qint64>(1001));
        QCOMPARE(loaded.data().defaultDiscountPercent, 2.5);

        // Leaving out the logo and the prefix removes them.
        auto second = baseRequest();
        // An unset optional is not the same as an empty text: it stands for a value that is absent
        // from the settings.
        second.storeLogo.reset();
        second.invoicePrefix.reset();
        second.invoiceSequenceStart.reset();
        QVERIFY(await(admin.settings->updateStoreSettings(second)).isSuccess());
        loaded = await(admin.settings->getStoreSettings());
        QVERIFY(!loaded.data().storeLogo && !loaded.data().invoicePrefix && !loaded.data().invoiceSequenceStart);
        // A field that was sent again survives the replacement; only the three left out are gone.
        QCOMPARE(loaded.data().name, QStringLiteral("GreenLife Pharmacy"));
    }

    // Path, status and body describe the fault, operation picks the service call that runs into
    // it, and the last two columns hold the failure expected. Together the rows fix which text
    // wins and when the status is passed on: the 404, 400, 200 and 201 rows keep theirs, the 500
    // and 503 rows report none.
    void failureTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("statusSeen");  // -1: none
        // Status 200 is not enough for a read: without a body there are no settings to hand over.
        // The failure still carries the 200.
        QTest::newRow("read with 200 and no body") << "/api/store-settings" << 200 << QByteArray() << "load"
                                                   << "Failed to load store settings" << 200;
        // A read does not pass on the server's own message: "x" is dropped in favour of the fixed
        // text.
        QTest::newRow("read refused") << "/api/store-settings" << 404 << QByteArray(R"({"message":"x"})") << "load"
                                      << "Failed to load store settings" << 404;
        QTest::newRow("read server error") << "/api/store-settings" << 503 << QByteArray() << "load"
                                           << "Server error (503)" << -1;
        // A write does show the server's message. The next row, with the same status and no body,
        // falls back to the fixed text.
        QTest::newRow("write refused with a message") << "/api/store-settings" << 400
                                                      << QByteArray(R"({"message":"Name is too long"})") << "save"
                                                      << "Name is too long" << 400;
        QTest::newRow("write refused without a body") << "/api/store-settings" << 400 << QByteArray() << "save"
                                                      << "Failed to update settings" << 400;
        // The message from the body also beats the general "Server error (500)" text, but the
        // status is still withheld.
        QTest::newRow("write server error with a message") << "/api/store-settings" << 500
                                                           << QByteArray(R"({"message":"Disk full"})") << "save"
                                                           << "Disk full" << -1;
        // Creating staff does not accept just any 2xx status: 201 counts as a failure.
        QTest::newRow("create answered 201 is no success") << "/api/users" << 201 << QByteArray("{}") << "create"
                                                           << "Failed to create staff" << 201;
        // The body is valid JSON but an object where a list is needed, so parsing alone does not
        // make it a success.
        QTest::newRow("staff list that is no list") << "/api/users" << 200 << QByteArray("{}") << "staff"
                                                    << "Failed to load staff" << 200;
    }

    void failureTexts()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, operation);
        QFETCH(QString, message);
        QFETCH(int, statusSeen);
        // Signing in comes before the fault is queued, so the requests of the sign-in cannot use
        // it up.
        SignedInClient admin(server, TestServer::kAdminEmail);
        ServerFault fault;
        fault.path = path;
        fault.status = status;
        fault.body = body;
        QVERIFY(server.addFault(fault));
        // Stays empty when the call succeeds, so an unexpected success is caught by the check
        // below before the failure is read.
        std::optional<Failure> failure;
        // Generic because the calls return results with different data types; only the failure
        // part is kept.
        auto keep = [&](const auto& result) {
            if (result.isFailure())
                failure = result.failure();
        };
        if (operation == "load")
            keep(await(admin.settings->getStoreSettings()));
        else if (operation == "save")
            keep(await(admin.settings->updateStoreSettings(baseRequest())));
        else if (operation == "staff")
            keep(await(admin.settings->getStaffList()));
        else
            keep(await(admin.settings->createStaff({"A", "a@x.test", "password1", "", "Cashier"})));
        // Comes before the checks because a failing QVERIFY or QCOMPARE returns from the function
        // at once.
        server.clearFaults();
        QVERIFY(failure);
        QCOMPARE(failure->message, message);
        QCOMPARE(failure->statusCode.value_or(-1), statusSeen);
    }

    // Uses an ApiClient of its own in place of the shared server. With no HTTP reply there is no
    // status to report, and the text is only required not to be empty.
    void unreachableServerGivesTheTransportText()
    {
        ApiClient::Options options;
        options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));  // nothing listens there
        ApiClient api(options, {});
        SettingsService service(api);
        const auto r = await(service.changePassword("a", "b"));
        QVERIFY(r.isFailure());
        QVERIFY(!r.failure().message.isEmpty());
        QVERIFY(!r.failure().statusCode);
    }

    void adminManagesStaff()
    {
        SignedInClient admin(server, TestServer::kAdminEmail);
        StaffListNotifier staff(*admin.settings);
        // The time in milliseconds makes the address a new one on each run, so an account left by
        // an earlier run cannot clash with it.
        const QString email = QStringLiteral("cashier.%1@greenlife.test").arg(QDateTime::currentMSecsSinceEpoch());

        QVERIFY(await(staff.createStaff({"Ravi Kumar", email, "counter123", "9000000001", "Cashier"})));
        // The finished call does not promise that the list has been read again, so the state is
        // polled until loading is over and the new member shows up.
        QTRY_VERIFY(!staff.state().isLoading && findByEmail(staff.state().items, email));
        // The id is copied because the reloads below replace the items that the pointer leads
        // into.
        const QString id = findByEmail(staff.state().items, email)->id;
        QVERIFY(server.accessToken(email, QStringLiteral("counter123")).size() > 0);

        QVERIFY(await(staff.updateStaff(id, {"Ravi K", "9000000002", "Pharmacist", false})));
        QTRY_VERIFY(!staff.state().isLoading && findByEmail(staff.state().items, email)->role == "Pharmacist");
        const auto* changed = findByEmail(staff.state().items, email);
        QCOMPARE(changed->fullName, QStringLiteral("Ravi K"));
        QVERIFY(!changed->isActive);

        QVERIFY(await(staff.resetPassword(id, QStringLiteral("newcounter9"))));
        // The account was switched off above. It is switched on again before the new password is
        // tried, so that the sign-in tests the password alone.
        QVERIFY(await(staff.updateStaff(id, {"Ravi K", "", "Pharmacist", true})));
        QVERIFY(server.accessToken(email, QStringLiteral("newcounter9")).size() > 0);

        QVERIFY(await(staff.deleteStaff(id)));
        QTRY_VERIFY(!staff.state().isLoading && !findByEmail(staff.state().items, email));
        // This password worked a moment ago, so an empty token now comes from the deletion.
        QVERIFY(server.accessToken(email, QStringLiteral("newcounter9")).isEmpty());
    }

    void pharmacistIsRefusedStaffChanges()
    {
        SignedInClient pharmacist(server, TestServer::kPharmacistEmail);
        StaffListNotifier staff(*pharmacist.settings);
        await(staff.load());
        QVERIFY(!staff.state().items.empty());  // the list itself is open to everyone
        QVERIFY(findByEmail(staff.state().items, TestServer::kAdminEmail));
        const QString adminId = findByEmail(staff.state().items, TestServer::kAdminEmail)->id;
        const QString selfId = findByEmail(staff.state().items, TestServer::kPharmacistEmail)->id;

        QVERIFY(!await(staff.createStaff({"X", "x.pharm@greenlife.test", "password12", "", "Cashier"})));
        // Counts a missing message and an empty one alike as wrong: a refusal must leave something
        // to show.
        QCOMPARE(staff.state().errorMessage.value_or(QString()).isEmpty(), false);
        // The pharmacist aims at their own account here and in the next call, so the sign-in at
        // the end would expose a deletion that went through after all.
        QVERIFY(!await(staff.deleteStaff(selfId)));
        QVERIFY(!await(staff.updateStaff(selfId, {"X", "", "Cashier", true})));
        QVERIFY(!await(staff.resetPassword(adminId, QStringLiteral("password12"))));
        QVERIFY(server.accessToken(TestServer::kPharmacistEmail).size() > 0);  // still there
    }

    void adminAccountsCannotBeChanged()
    {
        SignedInClient admin(server, TestServer::kAdminEmail);
        auto list = await(admin.settings->getStaffList());
        const auto* self = findByEmail(list.data(), TestServer::kAdminEmail);
        const auto r = await(admin.settings->deleteStaff(self->id));
        QVERIFY(r.isFailure());
        // The exact status matters: an unknown id would also be a failure, but this one must be a
        // refusal.
        QCOMPARE(r.failure().statusCode, std::optional<int>(403));
    }

    // A 401 usually means that the token is no longer accepted. Here it means a wrong password, so
    // the client must report it without trying to renew the token or ending the session.
    void wrongCurrentPasswordKeepsTheUserSignedIn()
    {
        SignedInClient pharmacist(server, TestServer::kPharmacistEmail);
        const auto r = await(pharmacist.settings->changePassword("not-my-password", "another1"));
        QVERIFY(r.isFailure());
        QCOMPARE(r.failure().message, QStringLiteral("Current password is incorrect"));
        QCOMPARE(r.failure().statusCode, std::optional<int>(401));
        // No refresh, no sign-out: the same token still works.
        QVERIFY(await(pharmacist.settings->getStaffList()).isSuccess());
        QCOMPARE(server.requestCount("/api/auth/refresh"), 0);
    }

    void storeNotifierKeepsSettingsOnAFailedLoad()
    {
        SignedInClient admin(server, TestServer::kAdminEmail);
        StoreSettingsNotifier notifier(*admin.settings);
        QVERIFY(await(notifier.load()));
        QVERIFY(notifier.state().settings);
        // The fault is limited to one request, which is why the load at the end succeeds without
        // clearing it.
        server.addFault({QStringLiteral("/api/store-settings"), FaultMode::Status, 1, {}, 0, 404});
        QVERIFY(!await(notifier.load()));
        QVERIFY(notifier.state().settings);
        QCOMPARE(notifier.state().errorMessage, std::optional<QString>(QStringLiteral("Failed to load store settings")));
        QVERIFY(await(notifier.load()));
        // A good load also removes the error that the failed one left behind.
        QVERIFY(!notifier.state().errorMessage);
    }

    // A save is a PUT followed by a GET, and the outcome reports the two apart: saved for the
    // first, reloaded for the second.
    void saveReportsWhetherTheReloadWorked()
    {
        SignedInClient admin(server, TestServer::kAdminEmail);
        StoreSettingsNotifier notifier(*admin.settings);
        QVERIFY(await(notifier.load()));

        auto outcome = await(notifier.save(baseRequest()));
        QVERIFY(outcome.saved && outcome.reloaded);
        QCOMPARE(notifier.state().successMessage, std::optional<QString>(QStringLiteral("Settings saved")));

        // The save goes through, the reload after it does not.
        ServerFault fault;
        fault.path = QStringLiteral("/api/store-settings");
        // Limited to GET because both requests use the same path; otherwise the fault would hit
        // the PUT.
        fault.method = QStringLiteral("GET");
        fault.status = 500;
        QVERIFY(server.addFault(fault));
        outcome = await(notifier.save(baseRequest()));
        QVERIFY(outcome.saved && !outcome.reloaded);

        server.addFault({QStringLiteral("/api/store-settings"), FaultMode::Status, 1, QStringLiteral("PUT"), 0, 400});
        outcome = await(notifier.save(baseRequest()));
        QVERIFY(!outcome.saved);
        // A failed save must clear the success text left by earlier ones and leave the saving
        // state.
        QVERIFY(!notifier.state().successMessage && !notifier.state().isSaving);
    }

    void disposedNotifierChangesNothing()
    {
        SignedInClient admin(server, TestServer::kAdminEmail);
        auto notifier = std::make_unique<StoreSettingsNotifier>(*admin.settings);
        // The 200 ms delay keeps the request open long enough for the notifier to be destroyed
        // while its save is still running.
        server.addFault({QStringLiteral("/api/store-settings"), FaultMode::Delay, 1, {}, 200});
        auto pending = notifier->save(baseRequest());
        notifier.reset();
        // The task must still finish after its notifier is gone, and it then reports that nothing
        // was saved.
        QVERIFY(!await(std::move(pending)).saved);
    }
};

// No widgets are created here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestSettingsService)
#include "tst_settings_service.moc"
