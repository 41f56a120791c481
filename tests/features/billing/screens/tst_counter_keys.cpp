// The counter's keys in the whole signed-in window, pressed as a person at the counter presses them:
// each key of the shortcut overview works from each place the keyboard can be on the counter, the first
// time it is pressed, also straight after Alt+B or straight after a customer is picked or removed.

#include "services/client_fixture.h"

#include "features/billing/providers/billing_provider.h"
#include "features/billing/screens/billing_screen.h"
#include "features/billing/widgets/billing_customer_area.h"
#include "features/billing/widgets/billing_summary_widget.h"
#include "providers/navigation_provider.h"
#include "providers/tab_scopes.h"
#include "providers/tabs_provider.h"
#include "screens/main_shell_screen.h"
#include "services/database_service.h"
#include "support/await.h"
#include "support/settle.h"
#include "support/whole_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvora;
using kelvora::testing::TestServer;
using kelvora::testing::await;

namespace {

// Where the keyboard is when the key is pressed.
enum class Place {
    // The place with no settling time: the test sends its key straight after Alt+B, so the counter
    // has to be reachable by then.
    rightAfterAltB,       // Alt+B pressed just now, nothing else yet
    medicineSearchTyped,  // a name typed into the medicine search, its results open
    customerSearchTyped,  // a name typed into the customer search, its results open
    // Chosen with Down and Return in the search results, so the focus is wherever the screen puts
    // it once the customer is taken.
    customerPickedByEnter,
    customerRemoved,      // a customer picked, then removed with its cross
    lineQuantity,         // the quantity of the cart's line
    billDiscount,
    paymentMode,
};

// What the key does.
enum class Effect { medicineSearch, customerSearch, wholesale, paymentMode, discount, checkout, invoices };

} // namespace

// addColumn and QFETCH identify a column by its meta type, so both enums have to be registered.
// The macro specialises a Qt template and must stand at global scope, which is why it comes after
// the unnamed namespace is closed.
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Effect)

#define STEP(call)                                                                                             \
    do {                                                                                                       \
        call;                                                                                                  \
        if (QTest::currentTestFailed())                                                                        \
            return;                                                                                            \
    } while (false)

class TestCounterKeys : public QObject, public kelvora::testing::WholeWindow {
    Q_OBJECT

    QTemporaryDir dataHome;

    // Sends the key to whatever holds the focus instead of to a named field, so a shortcut is
    // tried from the real position of the keyboard. With no focus widget it goes to the active
    // window, therefore one of the two must exist.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // Billing state is read from the scope of the active tab, not from the root container. The tab
    // is looked up again at each call, so the result follows the active tab.
    BillingNotifier& pos()
    {
        const QString tab = f->container->read(tabsProvider).state().activeTab().id;
        return f->container->read(tabScopesProvider).scopeFor(tab).read(billingProvider);
    }
    // Null while the shell has no billing screen. init() waits for that null and the tests wait
    // for a screen, so the pointer is fetched anew and not kept from row to row.
    BillingScreen* counter() const { return shell() ? shell()->findChild<BillingScreen*>() : nullptr; }

    // Goes as far as an open result list; the choice itself is left to the caller's Down and
    // Return. It needs a shown counter with no customer chosen, because F2 has to land in the
    // search field.
    void pickCustomer()
    {
        press(Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), counter()->customerSearchField());
        QTest::keyClicks(counter()->customerSearchField(), QStringLiteral("ra"));
        auto* results = counter()->findChild<QListWidget*>(QStringLiteral("customerResults"));
        // A count above zero is not enough: a row without item flags can't be selected, and Down
        // and Return would pick nothing from it. The wait therefore lasts until the first row is a
        // usable one.
        QTRY_VERIFY(results->isVisible() && results->count() > 0 && results->item(0)->flags() != Qt::NoItemFlags);
    }

private Q_SLOTS:
    // Sets up the one window that the test functions share. The shell is awaited after the
    // sign-in, and the search needs local inventory rows, so the steps can't be swapped.
    void initTestCase()
    {
        prepareApplication(dataHome);
        QVERIFY2(openWindow(), qPrintable(f->server.log()));
        QVERIFY(signIn(TestServer::kAdminEmail));
        QTRY_VERIFY(shell());
        DatabaseService& db = f->container->read(databaseServiceProvider);
        // Polls the local database for up to 20 seconds until it holds inventory. Searching
        // earlier could find no medicine, and the shared cart line would be missing.
        QVERIFY(QTest::qWaitFor([&db] { return await(db.getInventoryCount()) > 0; }, 20000));
        QVERIFY(kelvora::testing::settleNetwork());
        // One line in the tab's cart, so that CHECKOUT can take the focus.
        f->container->read(navigationIndexProvider).setState(NavigationIndex::billing);
        QTRY_VERIFY(counter() && counter()->isVisible());
        counter()->searchField()->setFocus();
        QTest::keyClicks(counter()->searchField(), QStringLiteral("Dolo 650"));
        auto* results = counter()->findChild<QAbstractItemView*>(QStringLiteral("posSearchResults"));
        QTRY_VERIFY(results->model()->rowCount() >= 1);
        // Return is pressed without Down before it, so this search has to take a result with no
        // row highlighted by hand.
        QTest::keyClick(counter()->searchField(), Qt::Key_Return);
        QTRY_COMPARE(pos().state().cart.size(), std::size_t(1));
    }
    void cleanupTestCase() { closeWindow(); }

    // Each row starts on the dashboard with the same sale: one line, no customer, retail.
    void init()
    {
        // Customer and mode are reset through the tab's state, which is there without the screen.
        // The cart is not touched: the line added in initTestCase() serves the rows one after
        // another.
        pos().clearCustomer();
        pos().toggleWholesaleMode(false);
        f->container->read(navigationIndexProvider).setState(NavigationIndex::dashboard);
        QVERIFY(kelvora::testing::settleNetwork());
        kelvora::testing::settleEvents();
        // Once the old screen is gone, the next Alt+B has to bring up a new one, so typed text or
        // an open list can't pass from one row to the next.
        QTRY_VERIFY(!counter());
    }

    // Crosses 8 places with 7 keys, which makes 56 pairs; one is skipped below, leaving 55 rows.
    void everyKeyFromEveryPlace_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<Effect>("effect");
        const std::pair<const char*, Place> places[] = {
            {"after Alt+B", Place::rightAfterAltB},
            {"medicine search", Place::medicineSearchTyped},
            {"customer search", Place::customerSearchTyped},
            {"customer picked by Enter", Place::customerPickedByEnter},
            {"customer removed", Place::customerRemoved},
            {"line quantity", Place::lineQuantity},
            {"bill discount", Place::billDiscount},
            {"payment mode", Place::paymentMode},
        };
        const std::tuple<const char*, int, int, Effect> keys[] = {
            {"F1", Qt::Key_F1, 0, Effect::medicineSearch},
            {"F2", Qt::Key_F2, 0, Effect::customerSearch},
            {"F4", Qt::Key_F4, 0, Effect::wholesale},
            {"F8", Qt::Key_F8, 0, Effect::paymentMode},
            {"F9", Qt::Key_F9, 0, Effect::discount},
            {"F12", Qt::Key_F12, 0, Effect::checkout},
            {"Alt+I", Qt::Key_I, int(Qt::AltModifier), Effect::invoices},
        };
        for (const auto& [placeName, place] : places)
            for (const auto& [keyName, key, modifiers, effect] : keys) {
                // F2 has no field to go to while a customer is chosen.
                if (effect == Effect::customerSearch && place == Place::customerPickedByEnter)
                    continue;
                // Gives names such as "F9 from line quantity", which a failure reports and which
                // can select a single row on the command line.
                QTest::newRow(qPrintable(QStringLiteral("%1 from %2").arg(QLatin1String(keyName), QLatin1String(placeName))))
                    << place << key << modifiers << effect;
            }
    }
    // Works in three stages: bring the keyboard to the place, press the key once, check the
    // effect. The first two switches are kept apart by that single press, so a failure before it
    // means the place was not reached.
    void everyKeyFromEveryPlace()
    {
        QFETCH(Place, place);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(Effect, effect);

        press(Qt::Key_B, Qt::AltModifier);
        // The other places use counter() and need the screen visible and its pending events
        // handled. Right after Alt+B there is no such wait, and the key follows the shortcut
        // directly.
        if (place != Place::rightAfterAltB) {
            QTRY_VERIFY(counter() && counter()->isVisible());
            kelvora::testing::settleEvents();
        }
        switch (place) {
        case Place::rightAfterAltB:
            break;
        case Place::medicineSearchTyped: {
            press(Qt::Key_F1);
            QCOMPARE(QApplication::focusWidget(), counter()->searchField());
            QTest::keyClicks(counter()->searchField(), QStringLiteral("pan"));
            auto* results = counter()->findChild<QAbstractItemView*>(QStringLiteral("posSearchResults"));
            QTRY_VERIFY(results->isVisible() && results->model()->rowCount() >= 1);
            break;
        }
        case Place::customerSearchTyped:
            STEP(pickCustomer());
            break;
        case Place::customerPickedByEnter:
            STEP(pickCustomer());
            press(Qt::Key_Down);
            press(Qt::Key_Return);
            // Checked without waiting: the customer has to be in the state by the time the Return
            // key has been handled.
            QVERIFY(pos().state().selectedCustomer.has_value());
            break;
        case Place::customerRemoved:
            STEP(pickCustomer());
            press(Qt::Key_Down);
            press(Qt::Key_Return);
            QVERIFY(pos().state().selectedCustomer.has_value());
            QTest::mouseClick(counter()->findChild<QPushButton*>(QStringLiteral("clearCustomerButton")), Qt::LeftButton);
            QVERIFY(!pos().state().selectedCustomer.has_value());
            // The search comes back empty and closed: no old text, no list over the medicine search.
            QCOMPARE(counter()->customerSearchField()->text(), QString());
            QVERIFY(!counter()->findChild<QListWidget*>(QStringLiteral("customerResults"))->isVisible());
            break;
        case Place::lineQuantity: {
            // The shared cart has a single line, so a search by object name can find just one
            // quantity field.
            auto* quantity = counter()->findChild<QLineEdit*>(QStringLiteral("lineQuantity"));
            QTest::mouseClick(quantity, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), quantity);
            break;
        }
        case Place::billDiscount:
            press(Qt::Key_F9);
            QCOMPARE(QApplication::focusWidget(), counter()->summary()->discountField());
            break;
        case Place::paymentMode:
            press(Qt::Key_F8);
            QCOMPARE(QApplication::focusWidget(), counter()->summary()->paymentModeSelector());
            break;
        }
        // Read here and not taken as false from init(), because picking a customer on the way can
        // switch wholesale on. F4 is then judged as a flip of whatever the mode was.
        const bool wasWholesale = pos().state().isWholesale;

        // One press, and the checks that follow compare at once instead of retrying, so the effect
        // has to be there when the key press returns.
        press(key, Qt::KeyboardModifiers(modifiers));

        switch (effect) {
        case Effect::medicineSearch:
            QCOMPARE(QApplication::focusWidget(), counter()->searchField());
            // Typing goes into it.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a"));
            // Only the end of the text is compared, as the field may hold an earlier entry: after
            // "pan" both "pana" and a lone "a" pass.
            QVERIFY2(counter()->searchField()->text().endsWith(QLatin1Char('a')), qPrintable(counter()->searchField()->text()));
            break;
        case Effect::customerSearch:
            QCOMPARE(QApplication::focusWidget(), counter()->customerSearchField());
            break;
        case Effect::wholesale:
            QCOMPARE(pos().state().isWholesale, !wasWholesale);
            break;
        case Effect::paymentMode:
            QCOMPARE(QApplication::focusWidget(), counter()->summary()->paymentModeSelector());
            break;
        case Effect::discount:
            QCOMPARE(QApplication::focusWidget(), counter()->summary()->discountField());
            break;
        case Effect::checkout:
            // The focus on the button is what counts, not a sale. The single cart line has to last
            // for the rows that follow.
            QCOMPARE(QApplication::focusWidget(), counter()->summary()->checkoutButton());
            break;
        case Effect::invoices:
            QCOMPARE(f->container->read(navigationIndexProvider).state(), int(NavigationIndex::invoices));
            kelvora::testing::settleEvents();
            if (auto* search = shell()->findChild<QLineEdit*>(QStringLiteral("posSearchField")))
                QVERIFY2(!search->text().endsWith(QLatin1Char('i')), qPrintable(search->text()));
            break;
        }
    }

    // A quantity above the stock typed at speed ("999999" with a few hundred in stock): the quick stock
    // update opens once, with its fields as stored, and the rest of the number is typed nowhere; the
    // line keeps the quantity that was accepted and the field shows it.
    void aQuantityAboveTheStockTypedOnOpensOneQuestion()
    {
        press(Qt::Key_B, Qt::AltModifier);
        QTRY_VERIFY(counter() && counter()->isVisible());
        kelvora::testing::settleEvents();
        const double stock = pos().state().cart.front().maxStock;
        // These bounds make the scenario possible. From 9 on, the first nine is accepted; below
        // 99999, the fifth nine at the latest is refused, so at least one of the six is still to
        // come after the refusal.
        QVERIFY2(stock >= 9 && stock < 99999, qPrintable(QString::number(stock)));
        // The longest run of nines the stock allows is taken; the next nine is refused.
        QString accepted = QStringLiteral("9");
        // With a stock of 300, "99" is accepted because 99 is not above 300, and the loop stops at
        // 999, leaving "99".
        while ((accepted + QLatin1Char('9')).toDouble() <= stock)
            accepted += QLatin1Char('9');
        auto* quantity = counter()->findChild<QLineEdit*>(QStringLiteral("lineQuantity"));
        QTest::mouseClick(quantity, Qt::LeftButton);
        // With the old quantity selected, the first nine replaces it instead of being added to its
        // digits.
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("999999"));
        // Counts the visible windows of that name; each comparison adds 0 or 1. A hidden dialog
        // that still exists is not counted.
        auto shownQuestions = [] {
            int n = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                n += w->objectName() == QLatin1String("quickInventoryUpdate") && w->isVisible();
            return n;
        };
        QTRY_COMPARE(shownQuestions(), 1);
        kelvora::testing::settleEvents();
        // Counted again after the pending events, so a second question opened late by the
        // remaining nines would show up.
        QCOMPARE(shownQuestions(), 1);
        QWidget* question = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("quickInventoryUpdate") && w->isVisible())
                question = w;
        const QString stockShown = question->findChild<QLineEdit*>(QStringLiteral("quickUpdateStock"))->text();
        // If the rest of the number had gone into the dialog's stock field, the value shown would
        // differ from the stock of the line.
        QCOMPARE(stockShown.toDouble(), stock);
        QCOMPARE(pos().state().cart.front().quantity, accepted.toDouble());
        QCOMPARE(quantity->text(), accepted);
        question->findChild<QPushButton*>(QStringLiteral("quickUpdateCancel"))->click();
        QTRY_COMPARE(shownQuestions(), 0);
        kelvora::testing::settleEvents();
        // The second count catches a question that closes and then opens again.
        QCOMPARE(shownQuestions(), 0);
        // The field takes keys again once the question is answered.
        quantity->setFocus();
        quantity->selectAll();
        QTest::keyClicks(quantity, QStringLiteral("2"));
        QCOMPARE(pos().state().cart.front().quantity, 2.0);
        // Puts the line back to one, the quantity the shared sale started with.
        pos().updateItemQuantity(pos().state().cart.front().id, 1);
    }
};

// Supplies main() with a QApplication. The .moc file is included after it because a Q_OBJECT class
// declared in a .cpp needs its generated code in the same file.
QTEST_MAIN(TestCounterKeys)
#include "tst_counter_keys.moc"
