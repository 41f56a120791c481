// A medicine's "Price History Tracker" over the stand-in server: the purchase lines found by the
// medicine's name, newest first, with the supplier choices of the unfiltered history, the filters (a
// supplier, a date range ending at the start of its last day, Clear) and the column sort kept over a
// reload; the sales tab's rows, its empty text and its failure with Retry; a sale opening the invoice's
// detail. With KELVORA_GRAB_DIR set, both tabs are pictured there.

#include "inventory_rig.h"

#include "features/inventory/widgets/medicine_price_history_dialog.h"
#include "features/invoices/screens/invoice_detail_screen.h"
#include "support/settle.h"
#include "support/widget_fit.h"
#include "widgets/page_window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Checks the price history in two ways: rows built in memory go straight into the supplier and
// sort functions, while the dialog tests show a real dialog on the rig's container. The setup
// posts three purchases whose dates, costs and supplier ids the purchase test counts on; the sales
// test plants its own answers for one invoice path instead. Loads run asynchronously, so the tests
// let the network settle after showing a dialog or changing a filter, before they read rows or
// labels.
MedicinePriceHistoryDto line(const char* supplierId, const char* supplier, const char* number, double cost, int day)
{
    MedicinePriceHistoryDto d;
    d.supplierId = QString::fromLatin1(supplierId);
    d.supplierName = QString::fromLatin1(supplier);
    d.purchaseNumber = QString::fromLatin1(number);
    d.unitCost = cost;
    d.mrpPrice = cost * 1.5;
    d.purchaseDate = QDateTime(QDate(2026, 3, day), QTime(12, 0));
    return d;
}

// Reduces rows to their purchase numbers in row order, so that one list comparison checks a whole
// sort.
QStringList numbers(const std::vector<MedicinePriceHistoryDto>& rows)
{
    QStringList list;
    for (const auto& r : rows)
        list << r.purchaseNumber;
    return list;
}

} // namespace

// Qt Test runs initTestCase before the other slots and skips them if it fails, so the purchase
// test can rely on the posted data.
class TestMedicinePriceHistoryDialog : public QObject {
    Q_OBJECT

    InventoryRig rig;
    // Ids handed out by the server during setup. The supplier filter is set by id, not by name.
    QString apex, sunrise;
    const QString name = QStringLiteral("Zyxo 10mg");

    // Noon in the local zone. Purchases are posted as UTC, but QDateTime compares moments, so a
    // date read back can be compared with this value directly.
    QDateTime localNoon(int day) { return QDateTime(QDate(2026, 3, day), QTime(12, 0)); }

    // Posts a purchase of one line and expects 201. A failing QVERIFY2 returns from this helper
    // only, not from its caller, though the test is still marked as failed. The line carries no
    // medicine id and no batch, so the item name alone ties it to the medicine.
    void postPurchase(const QString& supplierId, int day, double cost, double free)
    {
        const json items = json::array({{{"itemName", ss(name)}, {"quantity", 10.0}, {"freeQuantity", free},
                                         {"unitCost", cost}, {"mrpPrice", cost * 1.5}, {"gstPercent", 12.0}}});
        const json body{{"documentType", "Final Bill"}, {"supplierId", ss(supplierId)},
                        {"purchaseDate", ss(localNoon(day).toUTC().toString(Qt::ISODateWithMs))}, {"items", items}};
        const auto reply = rig.server.sendJson("POST", QStringLiteral("/api/purchase"), body, rig.token);
        QVERIFY2(reply.status == 201, reply.body.constData());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        rig.makeContainer();
        // Looping over pointers fills both members with the same code; comparing the address
        // chooses the name to post.
        for (QString* id : {&apex, &sunrise}) {
            const json body{{"name", id == &apex ? "Apex Zyxo Supply" : "Sunrise Zyxo Traders"}};
            const auto reply = rig.server.sendJson("POST", QStringLiteral("/api/supplier"), body, rig.token);
            QCOMPARE(reply.status, 201);
            *id = qs(reply.json()["id"].get<std::string>());
        }
        // Newest first, these give costs of 21, 22.5 and 20. Sorted by cost they stand in another
        // order, so the tests can tell which sort is in force. Only the purchase of the 10th has
        // free stock.
        postPurchase(apex, 1, 20.0, 0);
        postPurchase(sunrise, 10, 22.5, 2);
        postPurchase(apex, 20, 21.0, 0);
    }

    void suppliersAndSort()
    {
        // Supplier s2 occurs twice with different spelling, so the choices must be merged by id.
        // Costs, dates and names each give a different order.
        std::vector<MedicinePriceHistoryDto> rows{line("s2", "beta", "P-2", 5, 2), line("s1", "Zeta", "P-1", 9, 1),
                                                  line("s2", "Beta", "P-3", 7, 3)};
        const auto options = priceHistorySuppliers(rows);
        QCOMPARE(options.size(), size_t(2));
        QCOMPARE(options[0], std::make_pair(QStringLiteral("s2"), QStringLiteral("Beta"))); // first met, last name
        QCOMPARE(options[1], std::make_pair(QStringLiteral("s1"), QStringLiteral("Zeta")));
        // The sort works in place, so each call starts from the order the previous one left. Here
        // Beta, Zeta, beta gives P-3, P-1, P-2.
        sortPriceHistory(rows, 1, true);
        QCOMPARE(numbers(rows), (QStringList{"P-3", "P-1", "P-2"})); // capitals before small letters
        // Column 6 is the unit cost: descending, 9, 7 and 5 belong to P-1, P-3 and P-2.
        sortPriceHistory(rows, 6, false);
        QCOMPARE(numbers(rows), (QStringList{"P-1", "P-3", "P-2"}));
        sortPriceHistory(rows, 0, true);
        QCOMPARE(numbers(rows), (QStringList{"P-1", "P-2", "P-3"}));
        sortPriceHistory(rows, 3, false); // Batch: no sort
        QCOMPARE(numbers(rows), (QStringList{"P-1", "P-2", "P-3"}));
    }

    void purchasesFilteredAndSorted()
    {
        // The purchases were posted without a medicine id, so this id cannot lead to them; the
        // three rows come through the name.
        MedicinePriceHistoryDialog dialog(*rig.container, QStringLiteral("no-such-medicine"), name);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(settleNetwork());
        QCOMPARE(dialog.rows().size(), size_t(3));
        QCOMPARE(dialog.rows().front().purchaseDate, localNoon(20));
        QCOMPARE(dialog.table()->horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(dialog.table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QAbstractItemModel* model = dialog.table()->model();
        // Row 1 is the purchase of the 10th, the only one with free stock. Its batch was never
        // posted and shows as a dash, and its free quantity of 2 is drawn in green.
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Mar 10, 2026"));
        QCOMPARE(model->index(1, 3).data().toString(), QStringLiteral("-"));
        QCOMPARE(model->index(1, 5).data().toString(), QStringLiteral("2"));
        QCOMPARE(model->index(1, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(0x16, 0xA3, 0x4A));
        QCOMPARE(model->index(1, 6).data().toString(), QStringLiteral("₹22.50"));
        QCOMPARE(model->index(1, 8).data().toString(), QStringLiteral("0.0%"));
        QCOMPARE(dialog.supplierChoices().size(), size_t(2));
        auto* clear = dialog.findChild<QPushButton*>(QStringLiteral("priceHistoryClear"));
        // Clear is shown only while a filter is set, so it must be hidden on the first load.
        QVERIFY(!clear->isVisible());
        saveGrab(&dialog, QStringLiteral("price_history_purchases"));

        // A sort kept over a reload; a supplier narrows the lines but not the choices.
        QTest::mouseClick(dialog.table()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(dialog.table()->horizontalHeader()->sectionViewportPosition(6) + 5, 5));
        // The click lands 5 pixels inside the section for column 6. Moving from the date column to
        // a new one starts ascending, although the date sort was descending.
        QCOMPARE(dialog.sortColumn(), 6);
        QVERIFY(dialog.sortAscending());
        dialog.setSupplier(apex);
        QVERIFY(settleNetwork());
        QVERIFY(clear->isVisible());
        QCOMPARE(dialog.rows().size(), size_t(2));
        // Apex has lines at 20 and 21. Newest first would put 21 on top, so 20 here shows that the
        // cost sort outlived the reload.
        QCOMPARE(dialog.rows().front().unitCost, 20.0);
        QCOMPARE(dialog.supplierChoices().size(), size_t(2));
        // The box holds one entry besides the two suppliers.
        QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("priceHistorySupplier"))->count(), 3);

        // A range ends at the start of its last day: the purchase at noon of the 10th is outside.
        dialog.clearFilters();
        QVERIFY(settleNetwork());
        QVERIFY(!clear->isVisible());
        dialog.setDateRange(QDate(2026, 3, 1), QDate(2026, 3, 10));
        QVERIFY(settleNetwork());
        QVERIFY(clear->isVisible());
        // Only the purchase of the 1st is left; the 20th lies beyond the range as well.
        QCOMPARE(dialog.rows().size(), size_t(1));
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("priceHistoryRange"))->text(),
                 QStringLiteral("Mar 01, 2026 - Mar 10, 2026"));
    }

    void salesRowsEmptyAndFailure()
    {
        const QString path = QStringLiteral("/api/invoice/by-medicine/m-9");
        // The second invoice has nothing but an id, which brings out the texts used for missing
        // members.
        QVERIFY(rig.server.addFault(ServerFault::answer(
            path, 200, R"({"items":[{"id":"inv-1","invoiceNumber":"INV-7","customerName":"Asha","totalAmount":123456.5,"createdAt":"2026-03-05T10:15:00Z"},{"id":"inv-2"}],"total":2})")));
        MedicinePriceHistoryDialog dialog(*rig.container, QStringLiteral("m-9"), name);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(settleNetwork());
        // Nothing is awaited after this switch, so the sales must already have loaded while the
        // purchases tab was in front.
        dialog.tabs()->setCurrentIndex(1);
        QListWidget* sales = dialog.salesList();
        QCOMPARE(sales->count(), 2);
        QVERIFY(sales->item(0)->text().startsWith(QStringLiteral("Invoice #INV-7\n")));
        QVERIFY(sales->item(0)->text().endsWith(QStringLiteral("Customer: Asha")));
        // Without a creation date, nothing stands before the bullet.
        QCOMPARE(sales->item(1)->text(), QStringLiteral("Invoice #N/A\n \u2022 Customer: Walk-in"));
        // Indian grouping: the last three digits, then pairs, so 123456.5 becomes 1,23,456.50.
        QCOMPARE(qobject_cast<QLabel*>(sales->itemWidget(sales->item(0)))->text(), QStringLiteral("₹1,23,456.50  \u203a"));
        saveGrab(&dialog, QStringLiteral("price_history_sales"));

        dialog.openSale(0);
        PageWindow* page = nullptr;
        // The detail opens in a window of its own, so it is looked for among the application's
        // top-level widgets rather than under the dialog.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<PageWindow*>(w); p && p->isVisible())
                page = p;
        QVERIFY(page && qobject_cast<InvoiceDetailScreen*>(page->screen()));
        page->close();
        QVERIFY(settleNetwork());

        ServerFault refusal = ServerFault::answer(path, 500, R"({"message":"Invoices are resting"})");
        refusal.count = -1; // also any repeat of the request
        QVERIFY(rig.server.addFault(refusal));
        MedicinePriceHistoryDialog failing(*rig.container, QStringLiteral("m-9"), name);
        failing.show();
        QVERIFY(settleNetwork());
        // Widgets on a tab page that is not current report themselves as not visible, so the tab
        // has to be chosen before the error label is checked.
        failing.tabs()->setCurrentIndex(1);
        auto* error = failing.findChild<QLabel*>(QStringLiteral("salesHistoryError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Invoices are resting"));
        // The fault answers every request to this path, so it must go before Retry is clicked or
        // the reload would fail again.
        QVERIFY(rig.server.clearFaults());
        QTest::mouseClick(failing.findChild<QPushButton*>(QStringLiteral("salesHistoryRetry")), Qt::LeftButton);
        QVERIFY(settleNetwork());
        failing.tabs()->setCurrentIndex(1);
        // With the fault gone the server answers for itself and has no invoices for m-9.
        QVERIFY(failing.findChild<QLabel*>(QStringLiteral("salesHistoryEmpty"))->isVisible());
    }
};

QTEST_MAIN(TestMedicinePriceHistoryDialog)
#include "tst_medicine_price_history_dialog.moc"
