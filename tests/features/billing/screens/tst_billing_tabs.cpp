// The billing screen inside the real signed-in shell: two workspace tabs ring up two sales side by side,
// and a token renewal in the middle of a sale leaves the cart and the screen where they were.

#include "features/billing/billing_test_support.h"
#include "services/client_fixture.h"
#include "services/local_db/store_fixture.h"

#include "app/web_update_wrapper.h"
#include "features/billing/providers/billing_provider.h"
#include "features/billing/screens/billing_screen.h"
#include "features/billing/widgets/billing_cart_item_widget.h"
#include "features/billing/widgets/billing_summary_widget.h"
#include "features/billing/widgets/pos_fields.h"
#include "providers/auth_provider.h"
#include "providers/navigation_provider.h"
#include "providers/tab_scopes.h"
#include "providers/tabs_provider.h"
#include "screens/main_shell_screen.h"
#include "screens/shell/tab_strip.h"
#include "screens/shell/workspace.h"
#include "services/database_service.h"
#include "support/settle.h"
#include "support/shown.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::test;
using kelvora::testing::FaultMode;
using kelvora::testing::ServerFault;
using kelvora::testing::showActive;
using kelvora::testing::shownTopLevel;
using kelvora::testing::TestServer;

namespace {

QString idOf(const json& object) { return QString::fromStdString(object["id"].get<std::string>()); }

// Names the demo inventory does not hold, so that the first search hit is ours.
const QString kFirst = QStringLiteral("Zyvoclav 625");
const QString kSecond = QStringLiteral("Qetrizine 10");

} // namespace

// A step of a test that may fail inside a helper: the test stops there.
#define STEP(call)                                                                                             \
    do {                                                                                                       \
        call;                                                                                                  \
        if (QTest::currentTestFailed())                                                                        \
            return;                                                                                            \
    } while (false)

class BillingTabsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> appData;
    std::unique_ptr<ClientFixture> f;
    std::unique_ptr<WebUpdateWrapper> view;
    QString setupToken;
    json first;   // 100 strips of kFirst
    json second;  // 50 strips of kSecond

    MainShellScreen* shell() const
    {
        QWidget* child = view->currentChild();
        return child ? child->findChild<MainShellScreen*>() : nullptr;
    }
    // The billing screen of the tab in front.
    BillingScreen* shownScreen() const
    {
        QWidget* page = shell()->workspace()->currentWidget();
        return page ? page->findChild<BillingScreen*>() : nullptr;
    }
    BillingNotifier& billingOf(int place)
    {
        const QString id = f->container->read(tabsProvider).state().tabs.at(place).id;
        return f->container->read(tabScopesProvider).scopeFor(id).read(billingProvider);
    }
    void clickTab(int place)
    {
        QWidget* entry = shell()->tabStrip()->tabEntry(place);
        QVERIFY(entry);
        QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(10, entry->height() / 2));
        QTRY_COMPARE(f->container->read(tabsProvider).state().activeTabId,
                     f->container->read(tabsProvider).state().tabs.at(place).id);
    }
    // Alt+B: the billing screen in the tab in front; its function keys work at once.
    void showBilling()
    {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : view.get(), Qt::Key_B, Qt::AltModifier);
        QTRY_VERIFY(shownScreen() && shownScreen()->isVisible());
        kelvora::testing::settleEvents(); // the keyboard layer's own focus move after a navigation
        BillingScreen* screen = shownScreen();
        QTRY_VERIFY(QApplication::focusWidget() == screen || screen->isAncestorOf(QApplication::focusWidget()));
    }

    static void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }

    json addMedicine(const QString& name, double stock)
    {
        json body{{"name", ss(name)},          {"manufacturer", "Acme"},   {"batchNumber", "B42"},
                  {"expiryDate", "2028-06-30T00:00:00"}, {"mrpPrice", 12.0}, {"sellingPrice", 10.0},
                  {"purchasePrice", 6.0},      {"gstPercent", 12.0},       {"stockQuantity", stock},
                  {"schedule", "General"},     {"unit", "Strip"},          {"unitOptions", kStripBox}};
        const auto reply = f->server.sendJson("POST", QStringLiteral("/api/medicine"), body, setupToken);
        if (reply.status != 201)
            throw std::runtime_error("medicine not created");
        return reply.json();
    }

    // F1 (or "/"), the name, Enter: the first batch found goes into the shown tab's cart.
    void ringUp(const QString& name, Qt::Key toTheSearch = Qt::Key_F1)
    {
        BillingScreen* screen = shownScreen();
        const std::size_t before = screen->findChildren<BillingCartItemWidget*>().size();
        key(toTheSearch);
        QCOMPARE(QApplication::focusWidget(), screen->searchField());
        QTest::keyClicks(screen->searchField(), name);
        auto* results = screen->findChild<QAbstractItemView*>(QStringLiteral("posSearchResults"));
        QTRY_VERIFY(results->model()->rowCount() >= 1);
        key(Qt::Key_Return);
        QTRY_COMPARE(std::size_t(screen->findChildren<BillingCartItemWidget*>().size()), before + 1);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("lineQuantity"));
    }

    // The medicine names of the lines the shown screen draws, top to bottom.
    QStringList shownLines() const
    {
        QStringList names;
        QList<BillingCartItemWidget*> lines = shownScreen()->findChildren<BillingCartItemWidget*>();
        std::sort(lines.begin(), lines.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        for (BillingCartItemWidget* line : lines)
            names << line->findChild<QLabel*>(QStringLiteral("lineName"))->text();
        return names;
    }

    static QDialog* successDialog() { return shownTopLevel<QDialog>(QStringLiteral("checkoutSuccessDialog")); }

    // F12 moves to CHECKOUT, Enter presses it; the success dialog is answered with "Start New Sale".
    void checkOut()
    {
        key(Qt::Key_F12);
        QCOMPARE(QApplication::focusWidget(), shownScreen()->summary()->checkoutButton());
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(successDialog() != nullptr, 15000);
        successDialog()->findChild<QPushButton*>(QStringLiteral("startNewSaleButton"))->click();
        QTRY_VERIFY(successDialog() == nullptr);
    }

    json serverInvoices()
    {
        return f->server.send("GET", QStringLiteral("/api/invoice?page=1&pageSize=50"), {}, setupToken).json();
    }

private Q_SLOTS:
    void init()
    {
        // The tenant database goes to the application-support folder: a fresh one for each test.
        appData = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", appData->path().toLocal8Bit());
        f = std::make_unique<ClientFixture>();
        QVERIFY2(f->start(), qPrintable(f->server.log()));
        setupToken = f->server.accessToken(TestServer::kAdminEmail);
        // On the server before the sign-in, so that the shell's first inventory download brings them.
        first = addMedicine(kFirst, 100);
        second = addMedicine(kSecond, 50);
        QVERIFY(await(f->container->read(authProvider)
                                   .login(LoginRequestDto{TestServer::kAdminEmail, TestServer::kDemoPassword, {}})));
        view = std::make_unique<WebUpdateWrapper>(*f->container);
        view->resize(1280, 800);
        QVERIFY(showActive(*view));
        QTRY_VERIFY(shell());
        DatabaseService& db = f->container->read(databaseServiceProvider);
        QTRY_VERIFY_WITH_TIMEOUT(await(db.searchInventory(kFirst)).size() == 1 && await(db.searchInventory(kSecond)).size() == 1,
                                 15000);
    }

    void cleanup()
    {
        view.reset();
        f.reset();
        appData.reset();
    }

    void twoTabsHoldTwoSales()
    {
        STEP(showBilling());
        QPointer<BillingScreen> firstTab = shownScreen();
        shell()->findChild<QToolButton*>(QStringLiteral("newTabButton"))->click();
        QTRY_VERIFY(shownScreen() != firstTab);
        STEP(showBilling());
        QPointer<BillingScreen> secondTab = shownScreen();
        QVERIFY(firstTab && secondTab && firstTab != secondTab);
        QVERIFY(&billingOf(0) != &billingOf(1));

        // The second tab sells one of the second medicine; the first tab three of the first. "/" brings
        // the focus to the shown tab's medicine search, not to its bill discount nor the hidden tab's.
        STEP(ringUp(kSecond, Qt::Key_Slash));
        STEP(clickTab(0));
        QCOMPARE(shownScreen(), firstTab.data());
        QCOMPARE(shownLines(), QStringList());
        STEP(ringUp(kFirst));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
        QCOMPARE(billingOf(0).state().cart.size(), std::size_t(1));
        QCOMPARE(billingOf(0).state().cart.front().medicineId, idOf(first));
        QCOMPARE(billingOf(0).state().cart.front().quantity, 3.0);
        QCOMPARE(billingOf(1).state().cart.size(), std::size_t(1));
        QCOMPARE(billingOf(1).state().cart.front().medicineId, idOf(second));
        QCOMPARE(billingOf(1).state().cart.front().quantity, 1.0);

        // Back and forth: each tab shows its own cart and totals, the first with the typed quantity.
        for (int round = 0; round < 2; ++round) {
            STEP(clickTab(1));
            QCOMPARE(shownScreen(), secondTab.data());
            QCOMPARE(shownLines(), QStringList{kSecond});
            QCOMPARE(secondTab->findChild<QLabel*>(QStringLiteral("grandTotal"))->text(),
                     rupees(billingOf(1).state().grandTotal));
            STEP(clickTab(0));
            QCOMPARE(shownScreen(), firstTab.data());
            QCOMPARE(shownLines(), QStringList{kFirst});
            QCOMPARE(firstTab->findChild<QLineEdit*>(QStringLiteral("lineQuantity"))->text(), QStringLiteral("3"));
            QCOMPARE(firstTab->findChild<QLabel*>(QStringLiteral("grandTotal"))->text(),
                     rupees(billingOf(0).state().grandTotal));
        }
        QVERIFY(billingOf(0).state().grandTotal != billingOf(1).state().grandTotal);

        // The first tab's sale goes out alone; the second tab's cart waits.
        STEP(checkOut());
        QVERIFY(billingOf(0).state().cart.empty());
        QCOMPARE(billingOf(1).state().cart.size(), std::size_t(1));
        const json sold = serverInvoices();
        QCOMPARE(sold["total"].get<int>(), 1);
        QCOMPARE(sold["items"][0]["items"].size(), std::size_t(1));
        JSON_COMPARE(sold["items"][0]["items"][0]["medicineId"], first["id"]);
        JSON_COMPARE(sold["items"][0]["items"][0]["quantity"], json(3.0));
        STEP(clickTab(1));
        QCOMPARE(shownLines(), QStringList{kSecond});
    }

    // After a sale, the success dialog answered from the keyboard (Enter on "Start New Sale", or Esc)
    // leaves the keyboard in the medicine search: the next customer's medicine is typed at once, without
    // F1 first (CHECKOUT, which had the focus, is disabled by the emptied cart).
    void theNextSaleIsTypedStraightAfterTheLast()
    {
        STEP(showBilling());
        BillingScreen* screen = shownScreen();
        int sales = 0;
        for (const Qt::Key answer : {Qt::Key_Return, Qt::Key_Escape}) {
            STEP(ringUp(sales == 0 ? kFirst : kSecond));
            key(Qt::Key_F12);
            QCOMPARE(QApplication::focusWidget(), screen->summary()->checkoutButton());
            key(Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(successDialog() != nullptr, 15000);
            ++sales;
            QTRY_VERIFY(QApplication::activeWindow() == successDialog());
            key(answer);
            QTRY_VERIFY(successDialog() == nullptr);
            QVERIFY(billingOf(0).state().cart.empty());
            // the desktop gives the window back the keyboard when the dialog over it has gone
            view->activateWindow();
            QTRY_VERIFY(QApplication::activeWindow() == view.get());
            QTRY_COMPARE(QApplication::focusWidget(), screen->searchField());
            QCOMPARE(serverInvoices()["total"].get<int>(), sales);
        }
        // Typed straight into the search: the hit goes into the new cart.
        QTest::keyClicks(QApplication::focusWidget(), kFirst);
        auto* results = screen->findChild<QAbstractItemView*>(QStringLiteral("posSearchResults"));
        QTRY_VERIFY(results->model()->rowCount() >= 1);
        key(Qt::Key_Return);
        QTRY_COMPARE(billingOf(0).state().cart.size(), std::size_t(1));
        QCOMPARE(billingOf(0).state().cart.front().medicineId, idOf(first));
    }

    // Choosing Billing in the sidebar starts a new sale in the tab in front when its bill is an invoice
    // under edit; another tab's edit is left alone.
    void sidebarBillingPutsAwayOnlyTheFrontTabsEdit()
    {
        STEP(showBilling());
        QPointer<BillingScreen> firstTab = shownScreen();
        shell()->findChild<QToolButton*>(QStringLiteral("newTabButton"))->click();
        QTRY_VERIFY(shownScreen() != firstTab);
        STEP(showBilling());
        STEP(ringUp(kFirst));
        STEP(checkOut());
        const json invoice = serverInvoices()["items"][0];
        DatabaseService& db = f->container->read(databaseServiceProvider);
        for (int place : {0, 1}) {
            await(billingOf(place).initializeFromInvoice(invoice, db));
            QVERIFY(billingOf(place).state().editingInvoiceId);
        }

        QTest::mouseClick(shell()->findChild<QWidget*>(QStringLiteral("sidebarItem_1")), Qt::LeftButton);
        QTRY_VERIFY(!billingOf(1).state().editingInvoiceId);
        QVERIFY(billingOf(1).state().cart.empty());
        QCOMPARE(billingOf(0).state().editingInvoiceId, std::optional<QString>(idOf(invoice)));
        QCOMPARE(billingOf(0).state().cart.size(), std::size_t(1));
    }

    void aTokenRenewalMidSaleKeepsTheCartAndTheScreen()
    {
        STEP(showBilling());
        QPointer<BillingScreen> screen = shownScreen();
        QPointer<BillingNotifier> holder = &billingOf(0);
        STEP(ringUp(kFirst));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
        QCOMPARE(holder->state().cart.front().quantity, 4.0);

        // The access token has run out when the customer is looked up: the client renews it and asks again.
        const QString before = f->apiConfig().state().token.value_or(QString());
        QVERIFY(f->server.clearRequestCounts());
        ServerFault expired;
        expired.path = QStringLiteral("/api/customer");
        expired.mode = FaultMode::Unauthorized;
        QVERIFY(f->server.addFault(expired));
        key(Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), screen->customerSearchField());
        QTest::keyClicks(screen->customerSearchField(), QStringLiteral("Asha"));
        auto* customers = screen->findChild<QListWidget*>(QStringLiteral("customerResults"));
        QTRY_COMPARE_WITH_TIMEOUT(customers->count(), 1, 10000);
        // the refused request's renewal may end after a later keystroke's answer
        QTRY_COMPARE(f->server.requestCount(QStringLiteral("/api/auth/refresh")), 1);
        QTRY_VERIFY(f->apiConfig().state().token.value_or(QString()) != before);
        const QString renewed = f->apiConfig().state().token.value_or(QString());
        QVERIFY(!renewed.isEmpty() && renewed != before);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QTRY_VERIFY(holder && holder->state().selectedCustomer.has_value());

        // The same screen and state holder, the line as it was.
        QVERIFY(screen && holder);
        QCOMPARE(shownScreen(), screen.data());
        QCOMPARE(&billingOf(0), holder.data());
        QCOMPARE(holder->state().cart.size(), std::size_t(1));
        QCOMPARE(holder->state().cart.front().quantity, 4.0);
        QCOMPARE(screen->findChild<QLineEdit*>(QStringLiteral("lineQuantity"))->text(), QStringLiteral("4"));

        // The sale carries on and goes out under the new token.
        STEP(ringUp(kSecond));
        QCOMPARE(shownLines(), (QStringList{kSecond, kFirst}));
        QVERIFY(holder->state().selectedCustomer);
        const QString customerId = holder->state().selectedCustomer->id.value_or(QString());
        STEP(checkOut());
        QCOMPARE(f->server.requestCount(QStringLiteral("/api/auth/refresh")), 1);
        const json sold = serverInvoices();
        QCOMPARE(sold["total"].get<int>(), 1);
        QCOMPARE(sold["items"][0]["items"].size(), std::size_t(2));
        JSON_COMPARE(sold["items"][0]["items"][0]["medicineId"], second["id"]); // in cart order, newest first
        JSON_COMPARE(sold["items"][0]["items"][1]["medicineId"], first["id"]);
        JSON_COMPARE(sold["items"][0]["items"][1]["quantity"], json(4.0));
        JSON_COMPARE(sold["items"][0]["customerId"], json(ss(customerId)));
        QVERIFY(holder->state().selectedCustomer); // kept for the next sale
        const Rows queued =
            await(f->container->read(databaseServiceProvider).rawQuery(QStringLiteral("SELECT status FROM offline_invoices")));
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
        QCOMPARE(QPointer<BillingScreen>(shownScreen()), screen);
        QVERIFY(holder->state().cart.empty());
    }
};

QTEST_MAIN(BillingTabsTest)
#include "tst_billing_tabs.moc"
