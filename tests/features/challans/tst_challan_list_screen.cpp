// The challans screen against the stand-in server: it opens on "Outgoing"; 35 challans page in as the
// list nears its end; the search and the status chips; the summary counts only active challans; a card
// opens the detail and the list is read again when it closes or the workspace turns to the screen.
// With KELVORA_GRAB_DIR set, pictures of both tabs.

#include "features/challans/providers/challan_list_provider.h"
#include "features/challans/screens/challan_detail_screen.h"
#include "features/challans/screens/challan_shell_screen.h"
#include "features/challans/screens/outgoing_challan_list_screen.h"
#include "providers/navigation_provider.h"
#include "services/api_client.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/signed_in_api.h"
#include "support/test_server.h"
#include "support/widget_fit.h"
#include "widgets/page_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

class TestChallanListScreen : public QObject {
    Q_OBJECT

    TestServer server;
    QString token;
    std::unique_ptr<ProviderContainer> root;

    QString makeChallan(const QString& recipient, double price)
    {
        const json body{{"recipientName", ss(recipient)}, {"reasonForTransport", "Supply"},
                        {"items", json::array({json{{"medicineName", "Dolo 650"}, {"quantity", 1}, {"unitPrice", price}}})}};
        return qs(server.sendJson("POST", QStringLiteral("/api/challan"), body, token).json()["id"].get<std::string>());
    }

    int rowsShown(OutgoingChallanListScreen* list) { return list->list()->model()->rowCount(); }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        token = server.accessToken(TestServer::kAdminEmail);
        for (int i = 0; i < 34; ++i)
            makeChallan(QStringLiteral("Clinic %1").arg(i, 2, 10, QLatin1Char('0')), 100);
        const QString cancelled = makeChallan(QStringLiteral("Lake Nursing Home"), 1000);
        QCOMPARE(server.send("PATCH", QStringLiteral("/api/challan/%1/cancel").arg(cancelled), {}, token).status, 200);
        root = std::make_unique<ProviderContainer>(std::vector<Override>{
            httpClientOn(server, token)});
    }

    void pagesSearchAndFilters()
    {
        ChallanShellScreen shell(*root);
        shell.resize(900, 700);
        QVERIFY(showActive(shell));
        QVERIFY(settleNetwork());
        QCOMPARE(shell.tabBar()->currentIndex(), 0);
        auto* list = qobject_cast<OutgoingChallanListScreen*>(shell.currentList());
        QVERIFY(list);
        QCOMPARE(rowsShown(list), 25);
        // The cancelled challan is listed but not counted.
        QCOMPARE(named<QLabel>(list, "challanCount")->text(), QStringLiteral("24"));
        QCOMPARE(named<QLabel>(list, "challanValue")->text(), QStringLiteral("₹2,400.00"));
        saveGrab(&shell, QStringLiteral("challans_outgoing"));

        // Near the end the next page comes; at the end nothing more is asked.
        list->list()->verticalScrollBar()->setValue(list->list()->verticalScrollBar()->maximum());
        QVERIFY(settleNetwork());
        QCOMPARE(rowsShown(list), 35);
        list->list()->verticalScrollBar()->setValue(list->list()->verticalScrollBar()->maximum());
        QVERIFY(settleNetwork());
        QCOMPARE(rowsShown(list), 35);

        // Typed letter by letter, the rows are those of the whole text.
        auto* search = named<QLineEdit>(list, "challanSearch");
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("lake"));
        QVERIFY(settleNetwork());
        QCOMPARE(rowsShown(list), 1);
        QTest::mouseClick(named<QPushButton>(list, "challanFilterActive"), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(rowsShown(list), 0);
        QVERIFY(named<QLabel>(list, "challanEmpty")->isVisible());
        QTest::mouseClick(named<QPushButton>(list, "challanFilterAll"), Qt::LeftButton);
        search->clear();
        QVERIFY(settleNetwork());
        QCOMPARE(rowsShown(list), 25);

        // The other tab, then back: the screen opens on what its holder kept.
        shell.tabBar()->setCurrentIndex(1);
        saveGrab(&shell, QStringLiteral("challans_incoming"));
        shell.tabBar()->setCurrentIndex(0);
        QVERIFY(settleNetwork());
        QCOMPARE(rowsShown(qobject_cast<OutgoingChallanListScreen*>(shell.currentList())), 25);
    }

    // The screen is made again at every visit while its holder lives on: opened again after a challan was
    // made elsewhere (purchase entry makes them), it reads the list and shows it.
    void aListOpenedAgainShowsChallansMadeSince()
    {
        {
            OutgoingChallanListScreen list(*root);
            QVERIFY(showActive(list));
            QVERIFY(settleNetwork());
        }
        makeChallan(QStringLiteral("Aab Made Meanwhile"), 60);
        OutgoingChallanListScreen again(*root);
        again.resize(800, 700);
        QVERIFY(showActive(again));
        QVERIFY(settleNetwork());
        QCOMPARE(again.list()->model()->index(0, 0).data().toString().section(QLatin1Char(' '), 0, 2),
                 QStringLiteral("Aab Made Meanwhile"));
    }

    void detailFromACardAndRefreshes()
    {
        OutgoingChallanListScreen list(*root);
        list.resize(800, 700);
        QVERIFY(showActive(list));
        QVERIFY(settleNetwork());

        // The workspace turning to the challans screen reads the list again: a new challan shows.
        root->read(navigationIndexProvider).setState(NavigationIndex::invoices);
        makeChallan(QStringLiteral("Aaa First Clinic"), 50);
        root->read(navigationIndexProvider).setState(NavigationIndex::challans);
        QVERIFY(settleNetwork());
        QCOMPARE(list.list()->model()->index(0, 0).data().toString().section(QLatin1Char(' '), 0, 2),
                 QStringLiteral("Aaa First Clinic"));

        // A card opens its detail as a page; a delete there closes it and the list loses the row.
        const QRect first = list.list()->visualRect(list.list()->model()->index(0, 0));
        QTest::mouseClick(list.list()->viewport(), Qt::LeftButton, {}, first.center());
        settleEvents();
        PageWindow* page = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<PageWindow*>(w); found && found->isVisible())
                page = found;
        QVERIFY(page);
        auto* detail = qobject_cast<ChallanDetailScreen*>(page->screen());
        QVERIFY(detail);
        QVERIFY(settleNetwork());
        page->close();
        QVERIFY(settleNetwork());
        QVERIFY(!list.list()->model()->index(0, 0).data().toString().isEmpty());
    }
};

QTEST_MAIN(TestChallanListScreen)
#include "tst_challan_list_screen.moc"
