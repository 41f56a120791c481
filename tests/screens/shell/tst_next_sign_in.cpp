// The whole signed-in window against the stand-in server, as a counter uses it across sign-ins: what the
// shell loads when it opens, and that nothing of one sign-in is left in the next.

#include "services/client_fixture.h"

#include "app/web_update_wrapper.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_window.h"
#include "features/billing/providers/billing_provider.h"
#include "features/billing/screens/billing_screen.h"
#include "features/hms/screens/hms_shell_screen.h"
#include "features/settings/screens/settings_screen.h"
#include "providers/auth_provider.h"
#include "providers/navigation_provider.h"
#include "providers/tab_scopes.h"
#include "providers/tabs_provider.h"
#include "services/database_service.h"
#include "screens/main_shell_screen.h"
#include "screens/shell/main_screens.h"
#include "support/settle.h"
#include "support/whole_window.h"
#include "support/widget_fit.h"
#include "widgets/app_sidebar.h"
#include "support/await.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QListWidget>
#include <QTabBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QCoro/QCoroTask>

#include <algorithm>

using namespace kelvora;
using kelvora::testing::TestServer;
using kelvora::testing::await;

namespace {

// A small square logo in the form the settings keep it: PNG bytes in Base64.
QString logoBase64()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(0xF5, 0x9E, 0x0B));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// One line per part of page that the user would have to scroll sideways to, or could not reach at all: a
// scroll bar of it that scrolls sideways, a tab bar that shows its arrows, a widget shown past the
// window's right edge (a card, a legend, a button), and the page itself when it needs more width than it
// has.
// `sideways`: the object names of rows meant to scroll sideways (a scroll area's row, and what it holds).
QStringList pastTheRightEdge(QWidget* page, QWidget* window, const QStringList& sideways)
{
    auto meantToScroll = [&](const QWidget* w) {
        for (; w && w != page; w = w->parentWidget())
            if (sideways.contains(w->objectName()))
                return true;
        return false;
    };
    QStringList found;
    auto name = [](const QWidget* w) {
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            text = button->text();
        return QStringLiteral("%1 %2%3")
            .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                 text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text.left(40)));
    };
    if (page->minimumSizeHint().width() > page->width())
        found << QStringLiteral("the page wants %1 px in %2").arg(page->minimumSizeHint().width()).arg(page->width());
    for (QScrollBar* bar : page->findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Horizontal && bar->isVisibleTo(window) && bar->maximum() > 0 &&
            !(qobject_cast<QScrollArea*>(bar->parentWidget()->parentWidget()) &&
              meantToScroll(static_cast<QScrollArea*>(bar->parentWidget()->parentWidget())->widget())))
            found << QStringLiteral("%1 scrolls sideways by %2 px").arg(name(bar->parentWidget()->parentWidget())).arg(bar->maximum());
    // A tab bar too narrow for its tabs scrolls them with arrows of its own.
    for (QTabBar* tabs : page->findChildren<QTabBar*>())
        for (QToolButton* arrow : tabs->findChildren<QToolButton*>())
            if (tabs->isVisibleTo(window) && arrow->isVisibleTo(window) && !meantToScroll(tabs)) {
                found << QStringLiteral("%1 scrolls its tabs sideways").arg(name(tabs));
                break;
            }
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow() || w->size().isEmpty() || meantToScroll(w))
            continue;
        const int right = w->mapTo(window, QPoint(w->width(), 0)).x();
        if (right > window->width())
            found << QStringLiteral("%1 ends at x %2, past the window's %3").arg(name(w)).arg(right).arg(window->width());
    }
    return found;
}

} // namespace

class TestNextSignIn : public QObject, public kelvora::testing::WholeWindow {
    Q_OBJECT

    QTemporaryDir dataHome; // the tenants' local databases of this run

    // The shell's start fills the tenant's local inventory copy; the counter counts it when it opens.
    bool waitForTheLocalInventory()
    {
        DatabaseService& db = f->container->read(databaseServiceProvider);
        return QTest::qWaitFor([&db] { return await(db.getInventoryCount()) > 0; }, 20000);
    }
    void signOutFromTheSidebar()
    {
        shell()->sidebar()->findChild<QToolButton*>(QStringLiteral("signOutButton"))->click();
        QDialog* dialog = nullptr;
        QTRY_VERIFY(dialog = window->findChild<QDialog*>(QStringLiteral("signOutDialog")));
        dialog->findChild<QPushButton*>(QStringLiteral("signOutConfirm"))->click();
        QTRY_VERIFY(!shell());
    }

private Q_SLOTS:
    void initTestCase() { prepareApplication(dataHome); }

    void init() { QVERIFY2(openWindow(), qPrintable(f->server.log())); }
    void cleanup() { closeWindow(); }

    void theShellLoadsTheStoreSettingsOnceAndShowsTheLogo()
    {
        // The store has a logo on the server.
        const QString token = f->server.accessToken(TestServer::kAdminEmail);
        nlohmann::ordered_json settings = f->server.send("GET", QStringLiteral("/api/store-settings"), {}, token).json();
        settings["storeLogo"] = logoBase64().toStdString();
        QCOMPARE(f->server.sendJson("PUT", QStringLiteral("/api/store-settings"), settings, token).status, 200);
        QVERIFY(f->server.clearRequestCounts());

        QVERIFY(signIn(TestServer::kAdminEmail));
        QTRY_VERIFY(shell());
        auto* avatar = shell()->sidebar()->findChild<QLabel*>(QStringLiteral("sidebarAvatar"));
        QTRY_VERIFY(!avatar->pixmap().isNull());
        QCOMPARE(avatar->text(), QString()); // the logo, not the initials
        QVERIFY(kelvora::testing::settleNetwork()); // everything the start sends has been answered
        QCOMPARE(f->server.requestCount(QStringLiteral("/api/store-settings"), QStringLiteral("GET")), 1);
        const QImage shown = avatar->pixmap().toImage();
        QCOMPARE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(0xF5, 0x9E, 0x0B));
    }

    void theNextSignInStartsWithOneFreshTab()
    {
        QVERIFY(signIn(TestServer::kAdminEmail));
        QTRY_VERIFY(shell());
        QVERIFY(waitForTheLocalInventory());
        auto& navigation = f->container->read(navigationIndexProvider);
        QCOMPARE(navigation.state(), NavigationIndex::dashboard); // a pharmacy opens on its dashboard
        // Two billing tabs of the pharmacy, each showing how many medicines it holds locally.
        navigation.setState(NavigationIndex::billing);
        f->container->read(tabsProvider).openNewTab();
        navigation.setState(NavigationIndex::billing);
        QList<QPointer<BillingScreen>> oldScreens;
        QTRY_COMPARE(shell()->findChildren<BillingScreen*>().size(), 2);
        for (BillingScreen* screen : shell()->findChildren<BillingScreen*>()) {
            oldScreens.append(screen);
            QTRY_VERIFY2(!screen->searchField()->placeholderText().contains(QStringLiteral("| 0 items synced")),
                         qPrintable(screen->searchField()->placeholderText()));
        }
        const QString pharmacyCount = oldScreens.first()->searchField()->placeholderText();
        QVERIFY(pharmacyCount.contains(QStringLiteral("items synced")));
        QStringList oldTabs;
        for (const AppTab& tab : f->container->read(tabsProvider).state().tabs)
            oldTabs << tab.id;

        signOutFromTheSidebar();
        QTRY_VERIFY(std::all_of(oldScreens.begin(), oldScreens.end(), [](const auto& s) { return s.isNull(); }));

        // The hospital signs in on the same machine: it opens on the dashboard as every tenant does, and
        // its reception is the sidebar's "Reception / HMS".
        QVERIFY(signIn(TestServer::kHospitalAdminEmail));
        QTRY_VERIFY(shell());
        const TabsState& tabs = f->container->read(tabsProvider).state();
        QCOMPARE(tabs.tabs.size(), 1);
        QVERIFY(!oldTabs.contains(tabs.tabs.first().id));
        QCOMPARE(tabs.activeTab().navIndex, NavigationIndex::dashboard);
        QCOMPARE(navigation.state(), NavigationIndex::dashboard);
        auto* reception = shell()->sidebar()->findChild<QWidget*>(QStringLiteral("sidebarItem_%1").arg(NavigationIndex::hms));
        QVERIFY(reception);
        shell()->sidebar()->findChild<QScrollArea*>()->ensureWidgetVisible(reception);
        QTest::mouseClick(reception, Qt::LeftButton, {}, QPoint(20, reception->height() / 2));
        QTRY_COMPARE(navigation.state(), NavigationIndex::hms);
        QCOMPARE(f->container->read(tabsProvider).state().activeTab().navIndex, NavigationIndex::hms);
        QTRY_VERIFY(shell()->findChild<QWidget*>(QStringLiteral("receptionDashboardScreen")));
        QTRY_VERIFY(shell()->findChild<QWidget*>(QStringLiteral("receptionDashboardScreen"))->isVisible());
        for (const QString& id : oldTabs)
            QVERIFY(!f->container->read(tabScopesProvider).hasScope(id));
        // No screen of the pharmacy's sign-in is alive anywhere, and its count is shown nowhere.
        QVERIFY(std::all_of(oldScreens.begin(), oldScreens.end(), [](const auto& s) { return s.isNull(); }));
        navigation.setState(NavigationIndex::billing);
        QTRY_COMPARE(shell()->findChildren<BillingScreen*>().size(), 1);
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* field = qobject_cast<QLineEdit*>(widget))
                QVERIFY(field->placeholderText() != pharmacyCount);
        }
    }

    // Every main screen and each of the hospital's, opened in turn as a user walks through them, derives
    // its fonts without a size of zero or less (Qt says so on the console each time such a screen shows).
    void aWalkThroughEveryScreenWarnsOfNoFont()
    {
        static QStringList fontWarnings;
        static QtMessageHandler previous = nullptr;
        fontWarnings.clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (text.contains(QLatin1String("QFont")))
                fontWarnings << text;
            if (previous)
                previous(type, context, text);
        });
        const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
        auto walk = [this](const QString& email, auto&& visit) {
            if (!signIn(email))
                return false;
            if (!QTest::qWaitFor([this] { return shell() != nullptr; }, 20000))
                return false;
            visit();
            signOutFromTheSidebar();
            return true;
        };

        QVERIFY(walk(TestServer::kAdminEmail, [this] {
            for (const Destination& destination : mainDestinations()) {
                f->container->read(navigationIndexProvider).setState(destination.index);
                QVERIFY(kelvora::testing::settleNetwork());
                kelvora::testing::settleEvents();
                QVERIFY2(fontWarnings.isEmpty(),
                         qPrintable(destination.sidebarLabel + QStringLiteral(": ") + fontWarnings.join(QLatin1Char('\n'))));
            }
        }));
        QVERIFY(walk(TestServer::kHospitalAdminEmail, [this] {
            HmsShellScreen* hospital = nullptr;
            f->container->read(navigationIndexProvider).setState(NavigationIndex::hms);
            QVERIFY(QTest::qWaitFor([&] { return (hospital = shell()->findChild<HmsShellScreen*>()) != nullptr; }));
            for (int i = 0; i < int(HmsShellScreen::destinations().size()); ++i) {
                hospital->navigateTo(i);
                QVERIFY(kelvora::testing::settleNetwork());
                kelvora::testing::settleEvents();
                QVERIFY2(fontWarnings.isEmpty(), qPrintable(HmsShellScreen::destinations()[i].label + QStringLiteral(": ") +
                                                            fontWarnings.join(QLatin1Char('\n'))));
            }
        }));
    }

    // At the window's default size and at its smallest every built screen shows its fixed texts whole,
    // and cuts user data (a customer's name) only with "…". The rows at 1280 x 800 carry the size in
    // their names.
    void theSmallestWindowShowsEveryTextWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QSize>("size");
        struct Row {
            QString name;
            int screen;
            int tab;
        };
        QVector<Row> rows;
        for (const Destination& destination : mainDestinations())
            if (destination.index != NavigationIndex::hms)
                rows.push_back({destination.sidebarLabel, destination.index, -1});
        rows.push_back({QStringLiteral("billing-sale"), int(NavigationIndex::billing), -1});
        // The hospital's screens, as its own administrator opens them (tab: the rail's destination).
        for (int i = 0; i < int(HmsShellScreen::destinations().size()); ++i)
            rows.push_back({QStringLiteral("hms-") + HmsShellScreen::destinations()[i].label, int(NavigationIndex::hms), i});
        rows.push_back({QStringLiteral("settings-profile"), int(NavigationIndex::settings), int(SettingsScreen::kProfile)});
        rows.push_back({QStringLiteral("settings-store"), int(NavigationIndex::settings), int(SettingsScreen::kStore)});
        rows.push_back({QStringLiteral("settings-staff"), int(NavigationIndex::settings), int(SettingsScreen::kStaff)});
        rows.push_back({QStringLiteral("settings-master-data"), int(NavigationIndex::settings), int(SettingsScreen::kMasterData)});
        rows.push_back({QStringLiteral("settings-devices"), int(NavigationIndex::settings), int(SettingsScreen::kDevices)});
        rows.push_back({QStringLiteral("settings-bulk-import"), int(NavigationIndex::settings), int(SettingsScreen::kBulkImport)});
        for (const QSize size : {AppWindow::kMinimumSize, QSize(1280, 800)})
            for (const Row& row : rows) {
                const bool smallest = size == AppWindow::kMinimumSize;
                const QString tag = smallest ? row.name : QStringLiteral("%1-%2x%3").arg(row.name).arg(size.width()).arg(size.height());
                QTest::newRow(qPrintable(tag)) << row.name << row.screen << row.tab << size;
            }
    }
    void theSmallestWindowShowsEveryTextWhole()
    {
        QFETCH(QString, name);
        QFETCH(int, screen);
        QFETCH(int, tab);
        QFETCH(QSize, size);
        if (screen == NavigationIndex::catalogs) {
            // A catalogue to show: its name, description and actions share the row beside the list.
            const QString token = f->server.accessToken(TestServer::kAdminEmail);
            const json catalog = f->server
                                     .sendJson("POST", QStringLiteral("/api/v1/catalogs"),
                                               json{{"name", "Everyday Essentials"}, {"description", "Fever, pain and cough care"}}, token)
                                     .json();
            QCOMPARE(f->server.send("POST", QStringLiteral("/api/v1/catalogs/%1/items/bulk?filter=All")
                                                .arg(QString::fromStdString(catalog["id"].get<std::string>())),
                                    {}, token)
                         .status,
                     200);
        }
        QVERIFY(signIn(screen == NavigationIndex::hms ? TestServer::kHospitalAdminEmail : TestServer::kAdminEmail));
        QTRY_VERIFY(shell());
        if (screen == NavigationIndex::billing)
            QVERIFY(waitForTheLocalInventory());
        f->container->read(navigationIndexProvider).setState(screen);
        window->resize(size);
        QTRY_COMPARE(window->size(), size);

        if (screen == NavigationIndex::billing) {
            BillingScreen* counter = nullptr;
            QTRY_VERIFY(counter = shell()->findChild<BillingScreen*>());
            QTRY_VERIFY(!counter->searchField()->placeholderText().contains(QStringLiteral("| 0 items")));
            if (name == QLatin1String("billing-sale")) {
                const QString tabId = f->container->read(tabsProvider).state().activeTab().id;
                BillingNotifier& pos = f->container->read(tabScopesProvider).scopeFor(tabId).read(billingProvider);
                pos.toggleWholesaleMode(true);
                pos.setCustomer(Customer::fromJson(json{{"id", "c-long"},
                                                        {"name", "Venkatanarasimha Raghavendra Subramaniam Iyengar"},
                                                        {"phoneNumber", "9876543210"}}));
                counter->searchField()->setFocus();
                QTest::keyClicks(counter->searchField(), QStringLiteral("a"));
                QTRY_VERIFY(counter->findChild<QAbstractItemView*>(QStringLiteral("posSearchResults"))->model()->rowCount() >= 1);
                QTest::keyClick(counter->searchField(), Qt::Key_Return);
                QTRY_COMPARE(pos.state().cart.size(), std::size_t(1));
            }
        } else if (screen == NavigationIndex::hms) {
            HmsShellScreen* hospital = nullptr;
            QTRY_VERIFY(hospital = shell()->findChild<HmsShellScreen*>());
            hospital->navigateTo(tab);
            QTRY_VERIFY(hospital->content() && hospital->content()->isVisible());
        } else if (screen == NavigationIndex::settings && tab >= 0) {
            SettingsScreen* settings = nullptr;
            QTRY_VERIFY(settings = shell()->findChild<SettingsScreen*>());
            settings->tabBar()->setCurrentIndex(tab);
            QTRY_VERIFY(settings->tabContent(tab) && settings->tabContent(tab)->isVisible());
        }
        QVERIFY(kelvora::testing::settleNetwork()); // what the screen loads from the server is shown and laid out
        kelvora::testing::settleEvents();
        const QSize needed = window->layout()->totalMinimumSize();
        const QStringList clipped = kelvora::testing::clippedTexts(window.get());
        kelvora::testing::saveGrab(window.get(), QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height()));
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        // Every page fits the window across: nothing of it scrolls sideways (chips, columns, cards, a
        // table's buttons) and no part of it runs past the window's right edge. The appointment queue's
        // three columns keep their width and scroll sideways below 800 px, as the queue is meant to. The
        // inventory's quick filters and the lab test master's categories are one row of chips that scrolls
        // sideways.
        if (name == QLatin1String("hms-Appointment Queue") && size.width() < 1280)
            return;
        auto* workspace = shell()->findChild<QStackedWidget*>(QStringLiteral("shellWorkspace"));
        QVERIFY(workspace && workspace->currentWidget());
        const QStringList across = pastTheRightEdge(workspace->currentWidget(), window.get(),
                                                    {QStringLiteral("inventoryChips"), QStringLiteral("labMasterChip")});
        QVERIFY2(across.isEmpty(), qPrintable(across.join(QLatin1Char('\n'))));
        // The patients' names stand whole beside the icons of their rows.
        if (name == QLatin1String("hms-Patient Search")) {
            auto* patients = shell()->findChild<QAbstractItemView*>(QStringLiteral("patientTable"));
            QVERIFY(patients && patients->model()->rowCount() > 0);
            for (const kelvora::testing::PaintedText& run : kelvora::testing::paintedTexts(patients->viewport()))
                QVERIFY2(!run.text.contains(QChar(0x2026)), qPrintable(run.text));
        }
    }
};

QTEST_MAIN(TestNextSignIn)
#include "tst_next_sign_in.moc"
