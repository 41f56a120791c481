// The audit trail screen over the stand-in server after 45 changes of a medicine: paging through the
// table, the filters (the date range through its dialog), a row opening the change dialog with the one
// changed field, and a pharmacist's refusal. With KELVORA_GRAB_DIR set, the screen and the dialog.

#include "audit_rig.h"

#include "features/audit/providers/audit_provider.h"
#include "services/session_service.h"
#include "features/audit/screens/admin_audit_screen.h"
#include "features/audit/screens/audit_change_dialog.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/widget_fit.h"
#include "widgets/date_range_dialog.h"
#include "widgets/text_table.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;

class TestAdminAuditScreen : public QObject {
    Q_OBJECT

    InventoryRig rig;

    // The filters and the log live in the shared container and outlast a screen, so both are
    // renewed before the next screen is built. The role is stored before that too, since the
    // screen goes by it; it says nothing about whose token the requests carry.
    std::unique_ptr<AdminAuditScreen> showScreen(const QString& role = QStringLiteral("TenantAdmin"))
    {
        rig.prefs->setString(QString::fromLatin1(SessionService::kRole), role);
        rig.container->read(auditFiltersProvider).setState(AuditFilters{});
        rig.container->invalidate(auditLogsProvider);
        auto screen = std::make_unique<AdminAuditScreen>(*rig.container);
        screen->resize(1280, 800);
        // A failing QVERIFY does a plain return, which a function with a result can't compile,
        // hence the lambda. The failure is recorded, but the steps after it still run.
        [&] { QVERIFY(showActive(*screen)); }();
        [&] { QVERIFY(settleNetwork()); }();
        return screen;
    }

    // Searches all descendants, not just direct children. Null when none has both the name and the
    // type, which is also how a test shows that a widget was not built.
    template <class T = QWidget>
    static T* in(QWidget* root, const QString& name)
    {
        return root->findChild<T*>(name);
    }

    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand. A missing text ends this helper alone, not the test that called it.
    static void choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    QString pageText(QWidget* screen) { return in<QLabel>(screen, QStringLiteral("auditPageText"))->text(); }

private slots:
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        // The stock starts at 1 and the edits write 2 to 46, so the last one is 45 to 46. With the
        // creation that is 46 entries for the medicine.
        QVERIFY(!editOneMedicine(rig, 45).isEmpty());
        rig.makeContainer();
    }

    void filtersAndPages()
    {
        auto screen = showScreen();
        choose(in<QComboBox>(screen.get(), QStringLiteral("auditEntityFilter")), QStringLiteral("Medicine"));
        choose(in<QComboBox>(screen.get(), QStringLiteral("auditActionFilter")), QStringLiteral("Modified"));
        // Handling the posted events can start another load, so the network is waited for again
        // after them. Reading the table sooner could catch it before the filtered page is in.
        QVERIFY(settleNetwork());
        settleEvents();
        QVERIFY(settleNetwork());
        auto* table = screen->table();
        QVERIFY(table->isVisible());
        QCOMPARE(table->model()->rowCount(), 20);
        QCOMPARE(table->rowHeight(0), 60);
        QCOMPARE(pageText(screen.get()), QStringLiteral("Page 1 of 3"));
        QVERIFY(!in<QPushButton>(screen.get(), QStringLiteral("auditPrev"))->isEnabled());
        saveGrab(screen.get(), QStringLiteral("audit_trail"));
        // Each click has to settle before the next, as the page text follows the loaded state.
        for (const char* expected : {"Page 2 of 3", "Page 3 of 3"}) {
            QTest::mouseClick(in<QPushButton>(screen.get(), QStringLiteral("auditNext")), Qt::LeftButton);
            QVERIFY(settleNetwork());
            QCOMPARE(pageText(screen.get()), QString::fromLatin1(expected));
        }
        // 45 entries at 20 a page: 20, 20, and 5 left for the third, where there is no next page.
        QCOMPARE(table->model()->rowCount(), 5);
        QVERIFY(!in<QPushButton>(screen.get(), QStringLiteral("auditNext"))->isEnabled());

        // A range of days picked in its dialog: none of the changes lie in March 2025.
        QTest::mouseClick(in<QPushButton>(screen.get(), QStringLiteral("auditDateRange")), Qt::LeftButton);
        auto* range = screen->findChild<DateRangeDialog*>();
        QVERIFY(range && range->isVisible());
        // The first pick sets the start of the range and the second its end; OK then applies both.
        range->pickDay(QDate(2025, 3, 1));
        range->pickDay(QDate(2025, 3, 15));
        QTest::mouseClick(range->okButton(), Qt::LeftButton);
        QVERIFY(settleNetwork());
        settleEvents();
        QVERIFY(settleNetwork());
        QCOMPARE(in<QPushButton>(screen.get(), QStringLiteral("auditDateRange"))->text(), QStringLiteral("Mar 01 - Mar 15"));
        QVERIFY(in<QLabel>(screen.get(), QStringLiteral("auditEmpty"))->isVisible());
        QVERIFY(!in<QWidget>(screen.get(), QStringLiteral("auditPageText"))->isVisible());

        QTest::mouseClick(in<QPushButton>(screen.get(), QStringLiteral("auditClearFilters")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        settleEvents();
        QVERIFY(settleNetwork());
        QCOMPARE(in<QPushButton>(screen.get(), QStringLiteral("auditDateRange"))->text(), QStringLiteral("Select Date Range"));
        QCOMPARE(in<QComboBox>(screen.get(), QStringLiteral("auditActionFilter"))->currentText(), QStringLiteral("All Actions"));
        QCOMPARE(pageText(screen.get()), QStringLiteral("Page 1 of 3")); // 45 changes and the addition
    }

    // Filters are empty here, so row 0 is the newest entry of the whole log, which holds as long
    // as the 45 edits are the last changes made.
    void aRowOpensItsChanges()
    {
        auto screen = showScreen();
        auto* table = screen->table();
        QVERIFY(table->isVisible());
        // The newest entry: the last change of the medicine's stock.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
        auto* dialog = screen->findChild<AuditChangeDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->table());
        // The columns are field, old value and new value. The stock was sent as a double, so the
        // numbers keep their ".0".
        QCOMPARE(dialog->table()->item(0, 0)->text(), QStringLiteral("stockQuantity"));
        QCOMPARE(dialog->table()->item(0, 1)->text(), QStringLiteral("45.0"));
        QCOMPARE(dialog->table()->item(0, 2)->text(), QStringLiteral("46.0"));
        QVERIFY(dialog->table()->item(0, 1)->font().strikeOut());
        QVERIFY(dialog->table()->item(0, 2)->font().bold());
        // The time shown is local: the entry's "Z" time moved into this machine's zone.
        QVERIFY(in<QLabel>(dialog, QStringLiteral("auditTimestamp"))->text().startsWith(QStringLiteral("Timestamp: ")));
        saveGrab(dialog, QStringLiteral("audit_change_dialog"));
        QTest::mouseClick(in<QPushButton>(dialog, QStringLiteral("auditDialogClose")), Qt::LeftButton);
        // The dialog need not be gone when the click returns, so this polls while events are
        // handled.
        QTRY_VERIFY(!screen->findChild<AuditChangeDialog*>());

        // Its button opens the same; an entry without fields says so.
        AuditLog empty;
        // Only the action is set, so there are no values to compare and the dialog shows its label
        // instead of rows.
        empty.action = QStringLiteral("Deleted");
        auto* none = AuditChangeDialog::launch(empty, screen.get());
        QVERIFY(in<QLabel>(none, QStringLiteral("auditNoData"))->isVisible());
        none->close();
    }

    // Reached by a pharmacist (a shortcut, the command palette): said, and nothing is asked of the server.
    void pharmacistIsToldAdministratorsOnly()
    {
        // Earlier tests have already asked for the log; without this the count of 0 below would
        // fail.
        QVERIFY(rig.server.clearRequestCounts());
        auto screen = showScreen(QStringLiteral("Pharmacist"));
        auto* said = in<QLabel>(screen.get(), QStringLiteral("auditAdministratorsOnly"));
        QVERIFY(said && said->isVisible());
        QCOMPARE(said->text(), QStringLiteral("Administrators only"));
        QVERIFY(!in<QWidget>(screen.get(), QStringLiteral("auditTable")));
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/v1/audit-logs")), 0);
    }

    // The server's own refusal (a role taken away since the sign-in) is shown as it comes.
    void pharmacistSeesTheRefusal()
    {
        // The role stays administrator, so the screen does ask, and the pharmacist's token makes
        // the server refuse. The administrator's token is put back at the end because the rig is
        // shared.
        const QString admin = rig.token;
        rig.token = rig.server.accessToken(TestServer::kPharmacistEmail);
        auto screen = showScreen();
        auto* error = in<QLabel>(screen.get(), QStringLiteral("auditError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Error: Exception: Failed to load audit logs"));
        // Plain text keeps any markup in an error message from being rendered.
        QCOMPARE(error->textFormat(), Qt::PlainText);
        rig.token = admin;
    }
};

// Qt Test runs the private slots in the order they are declared, after initTestCase. The class is
// declared in a .cpp, so its moc output has to be included below it.
QTEST_MAIN(TestAdminAuditScreen)
#include "tst_admin_audit_screen.moc"
