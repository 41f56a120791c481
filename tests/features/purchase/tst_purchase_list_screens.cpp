// The purchase list and a purchase's overview over the stand-in server: pages of 25 loaded as the list
// is scrolled to its end, the chips sending their status (the chip already chosen sending nothing), the
// outstanding and overdue cards; on the overview a payment of 0 refused, one of 500 recorded with the
// dialog held open (Escape ignored) until the server answered and the remaining amount read again;
// a deletion with the purchase's stock sending deleteInventory=true; and an edit saved as a delivery
// challan closing both pages and landing on the list. The status badge colours and the item lines are
// table tests. With KELVORA_GRAB_DIR set, the list and the overview are pictured at 1280 and 599 pixels.

#include "core/number_text.h"
#include "core/widgets/app_notification.h"
#include "features/purchase/logic/purchase_status.h"
#include "features/purchase/purchase_server_rig.h"
#include "features/purchase/providers/purchase_form_provider.h"
#include "features/purchase/screens/purchase_dashboard_screen.h"
#include "features/purchase/screens/purchase_entry_screen.h"
#include "features/purchase/screens/purchase_overview_screen.h"
#include "features/purchase/widgets/purchase_header_card.h"
#include "features/purchase/widgets/purchase_items_list.h"
#include "features/purchase/widgets/purchase_list_view.h"
#include "features/purchase/widgets/purchase_overview_dialogs.h"
#include "providers/purchase_dashboard_provider.h"
#include "providers/purchase_detail_provider.h"
#include "services/purchase_service.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/shown.h"
#include "support/widget_fit.h"
#include "widgets/load_state_stack.h"
#include "widgets/page_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// One request of the list for a page, noted as it leaves the notifier. The calls are kept in
// order, so the tests can check what was asked for, and by their number that nothing was asked for
// twice.
struct ListCall {
    int page;
    QString search;
    QString status;
};

// Finds the first T among the visible windows, trying a window itself before its descendants at
// any depth. It returns null when there is none, which is how a test also checks that a page has
// gone.
template <class T>
T* shownChild()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A window that is closed but not yet deleted is still listed, so hidden ones are passed
        // over.
        if (!w->isVisible())
            continue;
        if (auto* found = qobject_cast<T*>(w))
            return found;
        if (auto* found = w->findChild<T*>())
            return found;
    }
    return nullptr;
}

} // namespace

// The tests share one server, filled once in initTestCase, and run in the order they are declared.
// What one of them pays, deletes or edits stays changed for the next, so they pick their purchases
// from the list as it then is and not by fixed ids.
class TestPurchaseListScreens : public QObject {
    Q_OBJECT

    test::PurchaseServerRig rig;
    // Refers into rig, which therefore has to be declared before it.
    TestServer& server = rig.server;
    QList<ListCall> listCalls;
    // The id and the with-stock flag of each deletion, in the order asked for.
    QList<QPair<QString, bool>> deletes;
    std::string supplierId;

    // Builds the list over the live sources with a recorder in front: each call is noted and then
    // passed on, so the server still gives the answers. The recorders write to this object's
    // lists, so the notifier must not outlive it.
    std::unique_ptr<PurchaseDashboardNotifier> makeList()
    {
        PurchaseDashboardNotifier::Sources live =
            PurchaseDashboardNotifier::liveSources([this]() -> PurchaseRepository& { return *rig.purchases; });
        PurchaseDashboardNotifier::Sources s;
        s.purchases = [this, live](int page, QString search, QString status) {
            // Noted before the strings are moved on; the other way round the record could hold
            // emptied texts.
            listCalls << ListCall{page, search, status};
            return live.purchases(page, std::move(search), std::move(status));
        };
        s.deletePurchase = [this, live](QString id, bool withStock) {
            // The id is copied into the record here, before the next line gives it away.
            deletes << qMakePair(id, withStock);
            return live.deletePurchase(std::move(id), withStock);
        };
        return std::make_unique<PurchaseDashboardNotifier>(s);
    }

    // The overview of `id`, its edits opening the entry page over `form`.
    PurchaseOverviewScreen::Deps overviewDeps(PurchaseDetailNotifier& detail, PurchaseDashboardNotifier& list,
                                              PurchaseFormNotifier* form = nullptr)
    {
        return PurchaseOverviewScreen::Deps{
            detail, list,
            [this](QString id, QString mode, QString notes, double amount) {
                return rig.purchases->recordPayment(std::move(id), std::move(mode), std::move(notes), amount);
            },
            [form](QString id, QWidget* over, std::function<void(QVariant)> closed) {
                // The form is used only once Edit is pressed, so a test that never edits may leave
                // it null; one that does must pass a form that outlives the entry page.
                auto* screen = new PurchaseEntryScreen(test::entryDeps(*form), id);
                PageWindow* page = PageWindow::open(screen, QStringLiteral("Purchase Entry"), over);
                // The result arrives with finished but is wanted when the page closes, so both
                // handlers share this holder. A page closed without finishing hands on an invalid
                // QVariant.
                auto result = std::make_shared<QVariant>();
                QObject::connect(screen, &PurchaseEntryScreen::finished, page, [result](const QVariant& r) { *result = r; });
                QObject::connect(page, &PageWindow::closed, page, [result, closed] { closed(*result); });
            }};
    }

    // The notifier gets an id and a way to fetch it, so the overview's figures are read from the
    // server and not taken from the list's row.
    std::unique_ptr<PurchaseDetailNotifier> makeDetail(const QString& id)
    {
        return std::make_unique<PurchaseDetailNotifier>(
            id, [this](QString purchase) { return rig.purchases->getPurchaseById(std::move(purchase)); });
    }

    // Adds one unpaid credit purchase through the server's own API. The number n sets its
    // reference and cost and decides whether it is past due: of 1 to 27, the five multiples of 5
    // are. With n = 1 the goods cost 10 x 101 = 1010 before tax, which leaves room for the payment
    // of 500 tested later.
    void addPurchase(int n)
    {
        const nlohmann::ordered_json body{
            {"supplierId", supplierId},
            {"invoiceReference", QStringLiteral("BULK/%1").arg(n).toStdString()},
            {"purchaseDate", "2026-01-10T10:00:00.000Z"},
            // Every fifth is past its due date.
            {"dueDate", n % 5 == 0 ? "2026-02-09T10:00:00.000Z" : "2099-01-10T10:00:00.000Z"},
            {"paymentMode", "Credit"},
            {"amountPaid", 0},
            {"notes", n == 1 ? "Second delivery pending" : ""},
            {"documentType", "Final Bill"},
            {"items", nlohmann::ordered_json::array({{{"itemName", "Bulk item"}, {"quantity", 10}, {"unitCost", 100.0 + n},
                                                      {"gstPercent", 12}}})}};
        const TestServer::Reply reply = server.sendJson("POST", QStringLiteral("/api/purchase"), body, rig.client->token);
        QCOMPARE(reply.status, 201);
    }

    // Looks through the loaded rows only, in list order, and matches the status exactly, case
    // included. An empty id means that no loaded row has it.
    QString firstIdWithStatus(const PurchaseDashboardNotifier& list, const QString& status)
    {
        for (const PurchaseSummary& row : list.state().items)
            if (row.status == status)
                return row.id;
        return {};
    }

private slots:
    void initTestCase()
    {
        // Set before the rig starts, so that standard paths point to test locations and not to the
        // user's own files.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(rig.start(), qPrintable(server.log()));
        const TestServer::Reply suppliers = server.send("GET", QStringLiteral("/api/supplier?page=1&pageSize=5"), {}, rig.client->token);
        QCOMPARE(suppliers.status, 200);
        nlohmann::ordered_json list = suppliers.json();
        // The suppliers may come as a bare array or wrapped in an object under "items"; both end
        // up as an array here.
        if (list.is_object())
            list = list["items"];
        // Checked before the first entry is read, as every purchase added below needs a supplier.
        QVERIFY(list.is_array() && !list.empty());
        supplierId = list[0]["id"].get<std::string>();
        // 27 more beside the three of the demo pharmacy: 30 in all, two pages of 25.
        for (int n = 1; n <= 27; ++n)
            addPurchase(n);
    }
    // Runs before each test and each table row. It clears the notes of calls, so counts start at
    // 0, but not the purchases on the server.
    void init()
    {
        server.resetControls();
        listCalls.clear();
        deletes.clear();
    }

    void statusBadges_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("ground");
        // QColor built from a plain RGB number is fully opaque, so these compare equal to opaque
        // colours alone.
        QTest::newRow("paid") << "Paid" << QColor(0x16A34A) << QColor(0xDCFCE7);
        QTest::newRow("completed, any case") << "COMPLETED" << QColor(0x16A34A) << QColor(0xDCFCE7);
        QTest::newRow("partially paid") << "PartiallyPaid" << QColor(0xD97706) << QColor(0xFEF3C7);
        QTest::newRow("pending") << "pending" << QColor(0x6B7280) << QColor(0xF3F4F6);
        QTest::newRow("overdue") << "Overdue" << QColor(0xEF4444) << QColor(0xFEF2F2);
        QTest::newRow("cancelled") << "Cancelled" << QColor(0xEF4444) << QColor(0xFEF2F2);
        QTest::newRow("challan") << "Challan" << QColor(0x6B7280) << QColor(0xF3F4F6);
        // The status is matched as one word: with a space it is not recognised and gets the same
        // grey as a pending one.
        QTest::newRow("partially paid, spaced") << "Partially Paid" << QColor(0x6B7280) << QColor(0xF3F4F6);
    }
    void statusBadges()
    {
        QFETCH(QString, status);
        QFETCH(QColor, text);
        QFETCH(QColor, ground);
        const purchase_status::BadgeColours colours = purchase_status::badgeColours(status);
        QCOMPARE(colours.text, text);
        QCOMPARE(colours.ground, ground);
    }

    void otherBadgesAndLines()
    {
        QVERIFY(purchase_status::isChallan(QStringLiteral("Delivery Challan")));
        QVERIFY(!purchase_status::isChallan(QStringLiteral("Paid")));
        // With nothing returned there is no badge, even when the flag says the return is full.
        QCOMPARE(purchase_status::returnBadge(0, true), std::nullopt);
        // The amount is 10 in both cases, so it is the flag that tells a full return from a
        // partial one.
        QCOMPARE(*purchase_status::returnBadge(10, true), QStringLiteral("Full Return"));
        QCOMPARE(*purchase_status::returnBadge(10, false), QStringLiteral("Partial Return"));
        QCOMPARE(purchase_status::dateText(std::nullopt), QStringLiteral("—"));
        QCOMPARE(purchase_status::dateText(QDateTime(QDate(2026, 3, 5), QTime(9, 0))), QStringLiteral("05 Mar 2026"));

        PurchaseFormItem line;
        line.quantity = 10;
        line.unitCost = 1234.5;
        line.tradeDiscountPct = 5; // not shown
        QCOMPARE(PurchaseItemDelegate::quantityLine(line), QStringLiteral("Qty: 10.0  •  ₹1,234.50"));
        // The trade discount alone does not bring up the second line; the text stays empty.
        QCOMPARE(PurchaseItemDelegate::extrasLine(line), QString());
        line.gstPercent = 12;
        line.freeQuantity = 2.5;
        line.expiryDate = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
        QCOMPARE(PurchaseItemDelegate::quantityLine(line), QStringLiteral("Qty: 10.0  •  ₹1,234.50  •  Dec 2026"));
        // Once the line is shown it names all three parts, so the discount appears as 0.0%
        // although 5 was set as the trade discount.
        QCOMPARE(PurchaseItemDelegate::extrasLine(line), QStringLiteral("Free: 2.5 | Disc: 0.0% | GST: 12.0%"));
    }

    void listPagesChipsAndTotals()
    {
        auto list = makeList();
        PurchaseDashboardScreen screen(PurchaseDashboardScreen::Deps{*list, nullptr, {}, {}});
        screen.resize(1280, 800);
        QVERIFY(showActive(screen));
        // The first page on its way: the spinner alone.
        QCOMPARE(screen.shownBody()->objectName(), QStringLiteral("purchaseLoading"));
        // The spinner had to be checked before this wait, because the first page has arrived once
        // it returns.
        QVERIFY(settleNetwork());
        QCOMPARE(list->state().items.size(), size_t(25));
        QCOMPARE(listCalls.size(), 1);
        QCOMPARE(listCalls[0].page, 1);
        QCOMPARE(listCalls[0].status, QStringLiteral("All"));
        QCOMPARE(screen.shownBody(), static_cast<QWidget*>(screen.listView()));
        QCOMPARE(screen.purchasesLine()->text(), QStringLiteral("25 purchases"));
        // The cards are worked out from the rows loaded so far, here 25 of the 30, so the expected
        // figures are added up from the same rows.
        double outstanding = 0;
        int overdue = 0;
        for (const PurchaseSummary& row : list->state().items) {
            outstanding += row.amountRemaining;
            overdue += row.status.compare(QStringLiteral("overdue"), Qt::CaseInsensitive) == 0;
        }
        // Makes sure that the comparison below is not just 0 against 0.
        QVERIFY(overdue >= 1);
        QCOMPARE(screen.overdueFigure()->text(), QString::number(overdue));
        QCOMPARE(screen.outstandingFigure()->text(), formatRupeesThousands(outstanding));
        saveGrab(&screen, QStringLiteral("purchase-list-1280"));

        // Scrolled to the end: the second page (5 rows), then one empty page and no more.
        QScrollBar* bar = screen.listView()->verticalScrollBar();
        // Reaching the end of the bar is what asks for the next page. The rows that arrive move
        // the end further down, so the bar has to be set again for the third request.
        bar->setValue(bar->maximum());
        QVERIFY(settleNetwork());
        QCOMPARE(list->state().items.size(), size_t(30));
        bar->setValue(bar->maximum());
        QVERIFY(settleNetwork());
        // A page of 5 does not yet end the list; it takes the empty third page to clear hasMore.
        QVERIFY(!list->state().hasMore);
        QCOMPARE(listCalls.size(), 3);
        QCOMPARE(listCalls[1].page, 2);
        QCOMPARE(listCalls[2].page, 3);
        QCOMPARE(screen.purchasesLine()->text(), QStringLiteral("30 purchases"));

        // The chips send their status; the chosen one again sends nothing.
        QTest::mouseClick(screen.chip(QStringLiteral("Paid")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(listCalls.last().status, QStringLiteral("Paid"));
        // A new status starts again at page 1, although the list had already gone as far as page
        // 3.
        QCOMPARE(listCalls.last().page, 1);
        const int calls = listCalls.size();
        QTest::mouseClick(screen.chip(QStringLiteral("Paid")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(listCalls.size(), calls);
        for (const PurchaseSummary& row : list->state().items)
            QCOMPARE(row.status, QStringLiteral("Paid"));
        QTest::mouseClick(screen.chip(QStringLiteral("Overdue")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(listCalls.last().status, QStringLiteral("Overdue"));
        // Under this chip every row is overdue, so the card must equal the number of rows.
        QCOMPARE(screen.overdueFigure()->text(), QString::number(list->state().items.size()));

        // The search goes to the server with each keystroke; nothing found says so.
        QTest::mouseClick(screen.chip(QStringLiteral("All")), Qt::LeftButton);
        // Back to all purchases first, so that the search is not narrowed by the Overdue chip.
        QVERIFY(settleNetwork());
        QTest::keyClicks(screen.searchField(), QStringLiteral("zz"));
        QVERIFY(settleNetwork());
        // Two keys were typed, and the last request has to carry both letters.
        QCOMPARE(listCalls.last().search, QStringLiteral("zz"));
        QVERIFY(list->state().items.empty());
        QCOMPARE(screen.shownBody()->objectName(), QStringLiteral("purchaseEmpty"));
        QCOMPARE(screen.outstandingFigure()->text(), QStringLiteral("₹0.00"));
        // Two Backspaces take away the two letters, and the empty search brings back a full first
        // page of 25.
        QTest::keyClick(screen.searchField(), Qt::Key_Backspace);
        QTest::keyClick(screen.searchField(), Qt::Key_Backspace);
        QVERIFY(settleNetwork());
        QCOMPARE(list->state().items.size(), size_t(25));

        screen.resize(599, 800);
        // The narrow layout has to be in place before the texts are measured for clipping.
        settleEvents();
        QVERIFY(clippedTexts(&screen).isEmpty());
        saveGrab(&screen, QStringLiteral("purchase-list-599"));
    }

    void paymentRecordedOnce()
    {
        auto list = makeList();
        // The notifier starts loading without a screen, so its rows can be read after this wait.
        QVERIFY(settleNetwork());
        const QString id = firstIdWithStatus(*list, QStringLiteral("Pending"));
        QVERIFY(!id.isEmpty());
        auto detail = makeDetail(id);
        PurchaseOverviewScreen screen(overviewDeps(*detail, *list));
        screen.resize(1280, 800);
        QVERIFY(showActive(screen));
        QVERIFY(settleNetwork());
        QCOMPARE(screen.body()->page(), LoadStateStack::Page::Content);
        const double remaining = detail->state().value->amountRemaining;
        // More than 500 must be owed, so that the payment below is a partial one and something
        // remains to pay the second time.
        QVERIFY(remaining > 500);
        QCOMPARE(screen.figure(QStringLiteral("Remaining"))->text(), formatRupeesThousands(remaining));
        QCOMPARE(screen.field(QStringLiteral("Due Date"))->text(), QStringLiteral("10 Jan 2099"));
        QVERIFY(screen.itemsModel()->rowCount() >= 1);
        saveGrab(&screen, QStringLiteral("purchase-overview-1280"));

        // 0 is refused and sends nothing.
        QTest::mouseClick(screen.paymentButton(), Qt::LeftButton);
        auto* dialog = shownTopLevel<PurchasePaymentDialog>(QStringLiteral("purchasePayment"));
        QVERIFY(dialog);
        QCOMPARE(dialog->amountField()->text(), formatMoney2(remaining));
        QCOMPARE(dialog->modeChoice()->currentText(), QStringLiteral("Cash"));
        dialog->amountField()->setText(QStringLiteral("0"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Please enter a valid amount"));
        dialog->amountField()->setText(QStringLiteral("abc"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // A request sent by mistake would need time to arrive, so the count of 0 means something
        // only after this wait.
        QVERIFY(settleNetwork());
        QCOMPARE(server.requestCount(QStringLiteral("/api/purchase/") + id + QStringLiteral("/payment")), 0);
        // A refused amount leaves the dialog open to be corrected.
        QVERIFY(dialog->isVisible());

        // 500 by UPI: both actions wait while the server takes its time, then the overview shows it.
        const QString paymentPath = QStringLiteral("/api/purchase/") + id + QStringLiteral("/payment");
        ServerFault slow;
        slow.path = paymentPath;
        slow.mode = FaultMode::Delay;
        slow.delayMs = 400;
        // One delay for the payment of 500 and one for the later payment that is cut short by
        // Escape.
        slow.count = 2;
        // Set before the click: the held reply keeps the saving state in place long enough to be
        // looked at.
        QVERIFY(server.addFault(slow));
        dialog->amountField()->setText(QStringLiteral("500"));
        dialog->modeChoice()->setCurrentText(QStringLiteral("UPI"));
        // The list's calls are counted from here, so that exactly one reload can be told apart
        // from those before it.
        const int listLoads = listCalls.size();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // Checked straight after the click, before any wait lets the reply come in.
        QVERIFY(dialog->isSaving());
        QVERIFY(!dialog->saveButton()->isEnabled() && !dialog->cancelButton()->isEnabled());
        QVERIFY(settleNetwork());
        QVERIFY(!shownTopLevel<PurchasePaymentDialog>(QStringLiteral("purchasePayment")));
        QCOMPARE(server.requestCount(paymentPath), 1);
        QCOMPARE(AppNotification::shownSnackBars().last(), QStringLiteral("Payment recorded successfully"));
        // The amount comes from the detail itself, so this shows that it was renewed and not just
        // the label.
        QCOMPARE(detail->state().value->amountRemaining, remaining - 500);
        QCOMPARE(screen.figure(QStringLiteral("Remaining"))->text(), formatRupeesThousands(remaining - 500));
        QCOMPARE(listCalls.size(), listLoads + 1);

        // More than remains is sent as typed; Escape closes the dialog while it saves, and the reply
        // that comes after is dropped: no notice, no new detail, no reload of the list.
        QTest::mouseClick(screen.paymentButton(), Qt::LeftButton);
        dialog = shownTopLevel<PurchasePaymentDialog>(QStringLiteral("purchasePayment"));
        QVERIFY(dialog);
        QCOMPARE(dialog->amountField()->text(), formatMoney2(remaining - 500));
        // The dialog may be deleted once it closes; the guarded pointer then turns null, where the
        // plain one would dangle.
        QPointer<PurchasePaymentDialog> closing(dialog);
        // With 1000 owed at first, 500 remain and 600 is typed, which the dialog does not hold
        // back.
        dialog->amountField()->setText(QString::number(remaining - 500 + 100, 'f', 2));
        const int notices = AppNotification::shownSnackBars().size();
        // Counted for GET alone, which leaves out any other kind of request.
        const int detailLoads = server.requestCount(QStringLiteral("/api/purchase/") + id, QStringLiteral("GET"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(dialog->isSaving());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!closing || !closing->isVisible());
        // Waits past the delayed reply, so that the checks below would notice anything it still
        // set off.
        QVERIFY(settleNetwork());
        // Escape does not call the request back: the second payment has reached the server.
        QCOMPARE(server.requestCount(paymentPath), 2);
        QCOMPARE(AppNotification::shownSnackBars().size(), notices);
        QCOMPARE(server.requestCount(QStringLiteral("/api/purchase/") + id, QStringLiteral("GET")), detailLoads);
        QCOMPARE(listCalls.size(), listLoads + 1);
        // With the reply dropped the overview keeps the amount it had before the second payment.
        QCOMPARE(detail->state().value->amountRemaining, remaining - 500);

        screen.resize(599, 900);
        settleEvents();
        QVERIFY(screen.isCompact());
        saveGrab(&screen, QStringLiteral("purchase-overview-599"));
    }

    void deleteWithItsStock()
    {
        auto list = makeList();
        QVERIFY(settleNetwork());
        const QString id = list->state().items.front().id;
        auto detail = makeDetail(id);
        auto* screen = new PurchaseOverviewScreen(overviewDeps(*detail, *list));
        PageWindow* page = PageWindow::open(screen, QStringLiteral("Purchase"), nullptr);
        QVERIFY(settleNetwork());
        // The spy has to be in place before the deletion, which closes the page by itself.
        QSignalSpy closed(page, &PageWindow::closed);

        // Returns while the dialog is still open, so the test can find it and go on to answer it.
        screen->deletePurchase();
        auto* dialog = shownTopLevel<PurchaseDeleteDialog>(QStringLiteral("purchaseDelete"));
        QVERIFY(dialog);
        // The warning belongs to the stock choice and stays hidden until the box is ticked.
        QVERIFY(!dialog->warning()->isVisible());
        dialog->inventoryBox()->setChecked(true);
        QVERIFY(dialog->warning()->isVisible());
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        QVERIFY(settleNetwork());
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(deletes[0], qMakePair(id, true));
        QCOMPARE(closed.size(), 1);
        // 30 purchases less one are 29, so the first page is full again. Merely taking the row out
        // of the 25 loaded would leave 24.
        QCOMPARE(list->state().items.size(), size_t(25));
        for (const PurchaseSummary& row : list->state().items)
            QVERIFY(row.id != id);
    }

    void editSavedAsChallanLandsOnTheList()
    {
        // Stands in for the time that passes between the save and the closing of the pages, so the
        // test need not wait for it.
        MockClock clock;
        auto list = makeList();
        QVERIFY(settleNetwork());
        const QString id = firstIdWithStatus(*list, QStringLiteral("Pending"));
        auto detail = makeDetail(id);
        PurchaseFormNotifier form(rig.formSources());
        // The form's own loading is let finish before a purchase is opened in it.
        QVERIFY(settleNetwork());
        auto* screen = new PurchaseOverviewScreen(overviewDeps(*detail, *list, &form));
        PageWindow* page = PageWindow::open(screen, QStringLiteral("Purchase"), nullptr);
        page->resize(1280, 800);
        QVERIFY(settleNetwork());
        // Watches the overview's window and not the entry page's, as the test is about both of
        // them closing.
        QSignalSpy overviewClosed(page, &PageWindow::closed);

        QTest::mouseClick(screen->editButton(), Qt::LeftButton);
        QVERIFY(settleNetwork());
        auto* entry = shownChild<PurchaseEntryScreen>();
        QVERIFY(entry);
        // The form has taken on the purchase's id, so what is submitted is an edit of this
        // purchase.
        QCOMPARE(form.state().purchaseId, std::optional<QString>(id));
        form.setDocumentType(kDeliveryChallan);
        const int loads = listCalls.size();
        entry->submit();
        QVERIFY(settleNetwork());
        // The save has been answered, yet the overview is still open: it closes only when the
        // clock moves on.
        QCOMPARE(overviewClosed.size(), 0);
        clock.advance(1500ms);
        QVERIFY(settleNetwork());
        QCOMPARE(overviewClosed.size(), 1);
        // The entry page has to be gone as well, or the user would not be back at the list.
        QVERIFY(!shownChild<PurchaseEntryScreen>());
        // At least one new request shows that the list was read again after the edit; the exact
        // number is left open.
        QVERIFY(listCalls.size() > loads);
    }
};

QTEST_MAIN(TestPurchaseListScreens)
#include "tst_purchase_list_screens.moc"
