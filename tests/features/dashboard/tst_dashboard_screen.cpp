// The home screen against the stand-in server: the server's figures on show, today's revenue after a
// sale through billing, the alerts opening the filtered lists, and a server that is away (the error
// view, then Retry; a failed refresh keeps the figures). With KELVORA_GRAB_DIR set, pictures at 1366
// and 1024 pixels.

#include "features/billing/billing_rig.h"
#include "features/dashboard/screens/dashboard_screen.h"
#include "features/dashboard/widgets/dashboard_cards.h"
#include "features/inventory/providers/inventory_provider.h"
#include "providers/navigation_provider.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/widget_fit.h"
#include "widgets/load_state_stack.h"

#include "core/number_text.h"
#include "core/theme/app_colors.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kelvora;
using namespace kelvora::dashboard;
using namespace kelvora::test;
using namespace kelvora::testing;

namespace {

// Finds a card by its caption, at whatever depth it sits in the screen. Gives null when no card
// bears that caption, which one test uses as its check that the card is still there.
KpiCard* kpi(QWidget* screen, const QString& label)
{
    for (KpiCard* card : screen->findChildren<KpiCard*>())
        if (card->label() == label)
            return card;
    return nullptr;
}

// An inventory list that answers nothing: the alerts only set its filter.
InventoryNotifier::Sources quietInventory()
{
    InventoryNotifier::Sources s;
    // Having co_return makes this a coroutine, so the failure comes back as a finished task
    // without a request being sent.
    s.medicines = [](int, int, MedicineFilters) -> QCoro::Task<Result<PaginatedMedicinesDto>> {
        co_return Failure(QStringLiteral("not here"));
    };
    s.stats = [](std::optional<QDateTime>) -> QCoro::Task<Result<DashboardStatsDto>> { co_return Failure(QStringLiteral("not here")); };
    s.deleteMedicine = [](QString) -> QCoro::Task<Result<bool>> { co_return Failure(QStringLiteral("not here")); };
    s.preferences = []() -> Preferences* { return nullptr; };
    return s;
}

} // namespace

// The rig with its server and the root container are shared by the tests, which run in the order
// they are declared. A test builds its own DashboardScreen, but the providers' state in the root,
// the sales and the server's condition carry over, so a test must set or restore whatever it
// depends on.
class TestDashboardScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<BillingRig> rig;
    // Declared after rig and therefore destroyed before it: the overrides below reach into the rig
    // for the address and the token.
    std::unique_ptr<ProviderContainer> root;

    // The dashboard and its client are the real ones, pointed at the rig's server; the inventory
    // list alone is replaced, so opening it sends nothing.
    void makeRoot()
    {
        root = std::make_unique<ProviderContainer>(std::vector<Override>{
            overrideProvider(httpClientProvider, [this](Ref&) {
                ApiClient::Options options;
                options.baseUrl = rig->server.baseUrl();
                options.connectTimeout = std::chrono::milliseconds(3000);
                ApiClient::Session session;
                // Looked up whenever the client asks for it, so a token changed in the rig is used
                // without building the container again.
                session.accessToken = [this] { return rig->token; };
                return std::make_unique<ApiClient>(options, session);
            }),
            overrideProvider(inventoryProvider, [](Ref&) { return std::make_unique<InventoryNotifier>(quietInventory()); })});
    }

    // Asks the server directly, past the client and the providers. The expected figures are thus
    // the server's own at that moment, and the tests need no fixed amounts.
    json serverFigures() { return rig->server.send("GET", QStringLiteral("/api/dashboard"), {}, rig->token).json(); }

private slots:
    // Runs once before the tests. The rig comes first because the root's client is built from it,
    // and the demo invoices must exist before a screen loads its figures.
    void initTestCase()
    {
        rig = std::make_unique<BillingRig>();
        QCOMPARE(rig->server.send("POST", QStringLiteral("/__test/invoice/demo?tenant=greenlife")).status, 200);
        makeRoot();
    }

    void showsTheServersFigures()
    {
        DashboardScreen screen(*root);
        screen.resize(1366, 860);
        QVERIFY(showActive(screen));
        // Checked before the network is given time to answer. This is the first test to put a
        // screen on the shared root, so there are no earlier figures to show instead.
        QCOMPARE(screen.body()->page(), LoadStateStack::Page::Loading);
        QVERIFY(settleNetwork());
        QCOMPARE(screen.body()->page(), LoadStateStack::Page::Content);

        const json figures = serverFigures();
        QCOMPARE(kpi(&screen, QStringLiteral("Today Revenue"))->value(), formatRupeesWhole(figures["todayRevenue"].get<double>()));
        QCOMPARE(kpi(&screen, QStringLiteral("Month Revenue"))->value(), formatRupeesWhole(figures["monthRevenue"].get<double>()));
        QCOMPARE(named<QLabel>(&screen, QStringLiteral("storeName"))->text(),
                 qs(rig->server.send("GET", QStringLiteral("/api/store-settings"), {}, rig->token).json().value("name", "")));
        // Only the fixed beginning is compared, as the time after it differs from run to run.
        QVERIFY(named<QLabel>(&screen, QStringLiteral("lastUpdated"))->text().startsWith(QStringLiteral("Updated: ")));
        // The demo store has more sales and sellers than the cards show.
        QCOMPARE(screen.findChildren<QWidget*>(QStringLiteral("recentInvoiceRow")).size(), 5);
        // At most five rows, or as many as the server lists when there are fewer.
        QCOMPARE(screen.findChildren<QWidget*>(QStringLiteral("topMedicineRow")).size(),
                 std::min<qsizetype>(5, qsizetype(figures["topMedicines"].size())));
        QVERIFY(named(&screen, QStringLiteral("salesTrendChart")));
        QVERIFY(!named(&screen, QStringLiteral("emailBanner")));
        saveGrab(&screen, QStringLiteral("dashboard_1366"));
        screen.resize(1024, 768);
        saveGrab(&screen, QStringLiteral("dashboard_1024"));
    }

    // The screen stays open during the sale and is never told to refresh. The billing notifier is
    // given the same root, so its checkout discards the dashboard's figures there, and the screen
    // loads them again by itself.
    void aSaleRaisesTodaysRevenue()
    {
        DashboardScreen screen(*root);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        const QString before = kpi(&screen, QStringLiteral("Today Revenue"))->value();
        // Taken as a number and not from the card, whose text is already cut to whole rupees. The
        // sum below is brought to whole rupees once, after adding.
        const double revenueBefore = serverFigures()["todayRevenue"].get<double>();

        // A counter sale that discards the figures it makes stale, as the counter's holder does.
        rig->notifier = std::make_unique<BillingNotifier>(*rig->billing, *rig->db, rig->sessionLookup(), root.get());
        rig->addMedicine(QStringLiteral("Amoxyclav 625"), 100);
        rig->add(rig->searchRow(QStringLiteral("Amoxyclav")));
        const auto invoice = rig->checkout();
        QVERIFY(invoice);
        // Gives the reload started by the checkout time to finish; until then the card may still
        // show the old revenue.
        QVERIFY(settleNetwork());
        const QString after = kpi(&screen, QStringLiteral("Today Revenue"))->value();
        QCOMPARE(after, formatRupeesWhole(revenueBefore + (*invoice)["totalAmount"].get<double>()));
        // Without this, a sale with a total of 0 would satisfy the comparison above although
        // nothing had changed.
        QVERIFY(after != before);
    }

    void alertsOpenTheFilteredLists()
    {
        // Starts from a known filter in the shared root, so "Unpaid" below can only be the work of
        // the click.
        root->read(invoiceFilterProvider).setState(QStringLiteral("All"));
        DashboardScreen screen(*root);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        auto& navigation = root->read(navigationIndexProvider);

        QTest::mouseClick(named(&screen, QStringLiteral("creditDueAlert")), Qt::LeftButton);
        QCOMPARE(root->read(invoiceFilterProvider).state(), QStringLiteral("Unpaid"));
        QCOMPARE(navigation.state(), NavigationIndex::invoices);

        // The filter is set before the index changes, so the list opens filtered.
        QString filterWhenOpened;
        // Notes the filter at the moment the index is announced, which checking both states
        // afterwards could not show. The navigation notifier belongs to the root and outlives this
        // test; with the screen as context, the connection ends when the screen does.
        QObject::connect(&navigation, &StateNotifierBase::changed, &screen,
                         [&] { filterWhenOpened = root->read(inventoryProvider).state().activeFilter; });
        QTest::mouseClick(named(&screen, QStringLiteral("expiringSoonAlert")), Qt::LeftButton);
        QCOMPARE(filterWhenOpened, QStringLiteral("ExpiringSoon"));
        QCOMPARE(navigation.state(), NavigationIndex::inventory);
        // The index is already at inventory here, so the check below also depends on changed being
        // emitted when the same index is set again.
        QTest::mouseClick(named(&screen, QStringLiteral("lowStockAlert")), Qt::LeftButton);
        QCOMPARE(filterWhenOpened, QStringLiteral("LowStock"));
    }

    // Goes through both kinds of failure: with no figures held the error page takes over, and with
    // figures held the content page stays.
    void aServerAwayShowsTheErrorThenRetryShowsTheFigures()
    {
        rig->server.stop();
        // Drops the figures kept from the earlier tests, with which a failed load would leave the
        // content on show. The server is stopped first, so the new load is sure to meet it away.
        root->invalidate(dashboardProvider);
        DashboardScreen screen(*root);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        QCOMPARE(screen.body()->page(), LoadStateStack::Page::Error);
        // The wording depends on how the connection fails, so it is enough that there is a text.
        QVERIFY(!screen.body()->errorLabel()->text().isEmpty());

        QVERIFY(rig->server.start());
        QTest::mouseClick(named<QPushButton>(&screen, QStringLiteral("dashboardRetry")), Qt::LeftButton);
        // Checked straight after the click: Retry must go back to the loading page at once, not
        // wait for the reply.
        QCOMPARE(screen.body()->page(), LoadStateStack::Page::Loading);
        QVERIFY(settleNetwork());
        QCOMPARE(screen.body()->page(), LoadStateStack::Page::Content);

        // Away again: a refresh that fails keeps the figures and says nothing.
        rig->server.stop();
        QTest::mouseClick(named<QToolButton>(&screen, QStringLiteral("dashboardRefresh")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(screen.body()->page(), LoadStateStack::Page::Content);
        // The failure is recorded in the state even though the page does not show it.
        QVERIFY(root->read(dashboardProvider).state().errorMessage);
        QVERIFY(kpi(&screen, QStringLiteral("Today Revenue")));
        // The server is shared, so it is left running as it was found.
        QVERIFY(rig->server.start());
    }

    // A figure card as narrow as the smallest window makes it (four in a row beside the sidebar): its
    // caption takes two lines beside the tile, never cut to "Today Re…".
    void aNarrowFigureCardShowsItsCaptionWhole()
    {
        KpiCard card(QStringLiteral("payments"), QStringLiteral("Today Revenue"), QStringLiteral("₹31"), AppColors::primary);
        card.resize(165, 112);
        QVERIFY(showActive(card));
        QStringList painted;
        // Collects what is really drawn, since the label's own text would be whole even when its
        // painting is cut short.
        for (const kelvora::testing::PaintedText& run : kelvora::testing::paintedTexts(&card))
            painted << run.text;
        // The separator keeps the runs apart, and a failing check prints them this way.
        const QString joined = painted.join(QLatin1Char('|'));
        // U+2026 is the ellipsis that Qt puts in place of text it cuts off.
        QVERIFY2(!joined.contains(QChar(0x2026)), qPrintable(joined));
        // Wrapped onto two lines, the caption may be painted as two runs, so its words are looked
        // for one by one.
        QVERIFY2(joined.contains(QStringLiteral("Today")) && joined.contains(QStringLiteral("Revenue")), qPrintable(joined));
    }
};

QTEST_MAIN(TestDashboardScreen)
#include "tst_dashboard_screen.moc"
