// The price dashboard over the stand-in server: the first page of purchase lines with no filters, the
// Unit Cost heading sorting up then down while Batch sorts nothing, a supplier chosen and cleared, and the
// sales side listing a medicine's invoices, one opened with Enter. With KELVORA_GRAB_DIR set, pictures of
// both tabs are saved there.

#include "../customers/customers_rig.h"

#include "services/invoice_service.h"
#include "features/price_history/providers/price_history_provider.h"
#include "features/price_history/screens/price_history_dashboard_screen.h"
#include "features/price_history/widgets/medicine_sales_history_tab.h"
#include "support/table_texts.h"
#include "support/settle.h"
#include "widgets/page_window.h"
#include "widgets/text_table.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// The table must hold a TextTableModel, because static_cast does not check the model's class.
// Reading the model gives the cells as text in row order, so one list comparison checks content
// and sorting together.
QStringList column(TextTableView* table, int index)
{
    return testing::columnTexts(*static_cast<TextTableModel*>(table->model()), index);
}

// The pages over the window opened so far, by title.
QStringList openPages()
{
    // topLevelWidgets() also returns the dashboard window and hidden windows, so both the class
    // and the visibility are tested. A page that was closed but not yet deleted is therefore not
    // counted.
    QStringList titles;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* page = qobject_cast<PageWindow*>(w); page && page->isVisible())
            titles << page->windowTitle();
    return titles;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and here they share one server, one
// screen and one holder. The request counts depend on that order: the first three slots expect a
// single price-history GET until Enter is pressed in the search field. A new slot that loads
// prices must go after them, or the counts must be cleared again.
class TestPriceHistoryDashboard : public QObject {
    Q_OBJECT

    CustomersRig rig;
    // Declared after the rig so that it is destroyed before it: the screen is built on
    // *rig.container and must not outlive the container.
    std::unique_ptr<PriceHistoryDashboardScreen> screen;
    MedicineSalesHistoryTab* sales = nullptr;
    // Filled by the detail callback, so its size tells how many times the sales side asked for a
    // detail page.
    std::vector<json> opened; // the invoices the sales side opened

private slots:
    // When a check fails here, Qt Test runs none of the slots below, so they can take a signed-in
    // rig and a loaded screen for granted.
    void initTestCase()
    {
        QVERIFY2(rig.start(), qPrintable(rig.server.log()));
        // Starting the rig may already have sent requests. Clearing the counts makes the later
        // figures count from the opening of this screen.
        QVERIFY(rig.server.clearRequestCounts());
        // The sales side over the live invoice service; its detail page a stand-in label.
        MedicineSalesHistoryTab::Deps deps;
        // The sales test calls fetchInvoices() with a medicine of its own, so the tab's search
        // never has to find anything.
        deps.search = [](QString) -> QCoro::Task<std::optional<localdb::CounterHits>> { co_return std::nullopt; };
        ProviderContainer* container = rig.container.get();
        // Takes the container's pointer by value and looks the service up at each call, so nothing
        // here depends on the local variable after this slot returns.
        deps.invoices = [container](QString id) {
            return container->read(invoiceServiceProvider).getInvoicesByMedicineId(std::move(id), 100);
        };
        // Keeps the invoice before building the label, so a test can compare what was handed over
        // with what the list shows.
        deps.detail = [this](json invoice) -> QWidget* {
            opened.push_back(invoice);
            return new QLabel(QStringLiteral("detail"));
        };
        // The callbacks are moved into the tab, so deps must be complete by now; setting a field
        // afterwards would not reach it.
        sales = new MedicineSalesHistoryTab(std::move(deps));
        screen = std::make_unique<PriceHistoryDashboardScreen>(*rig.container, nullptr, sales);
        screen->resize(1200, 720);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        // Waits for the load that opening the screen starts. Without it the first slot could read
        // an empty table.
        QVERIFY(settleNetwork());
    }

    void firstPageWithoutFilters()
    {
        const PriceHistoryState& s = rig.container->read(priceHistoryProvider).state();
        QCOMPARE(s.page(), 1);
        QCOMPARE(s.pageSize, 20);
        QVERIFY(s.searchQuery.isEmpty() && !s.supplierId && !s.startDate);
        // Exactly one request: building the screen, filling the supplier picker and showing the
        // window must not each load the prices again.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/v1/price-history"), QStringLiteral("GET")), 1);
        // The demo's three purchases hold four lines, newest first.
        QCOMPARE(column(screen->table(), 1),
                 QStringList({"BENADRYL COUGH SYRUP", "PAN 40 TABLET", "AZITHRAL 500 TABLET", "DOLO 650 TABLET"}));
        QCOMPARE(screen->pageLabel()->text(), QStringLiteral("Page 1 of 1"));
        QVERIFY(!screen->clearButton()->isVisible());
        // The supplier filter offers the loaded suppliers after "All Suppliers".
        QVERIFY(screen->supplierPicker()->count() >= 4);
        QCOMPARE(screen->supplierPicker()->itemText(0), QStringLiteral("All Suppliers"));
    }

    // Works on the rows the first load brought.
    void headingsSortTheRows()
    {
        QHeaderView* header = screen->table()->horizontalHeader();
        const QStringList before = column(screen->table(), 5);
        // Emits the header's signal directly instead of clicking with the mouse. Qt flips the sort
        // indicator itself only on a real mouse click, so the indicator checked below was set by
        // the screen's own handler.
        header->sectionClicked(4); // Batch: nothing
        QCOMPARE(column(screen->table(), 5), before);
        header->sectionClicked(5);
        // The first click on a new column sorts upwards; a second click on the same column turns
        // it round.
        QCOMPARE(column(screen->table(), 5), QStringList({"₹22.40", "₹85.00", "₹88.00", "₹96.00"}));
        QCOMPARE(header->sortIndicatorSection(), 5);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        header->sectionClicked(5);
        QCOMPARE(column(screen->table(), 5), QStringList({"₹96.00", "₹88.00", "₹85.00", "₹22.40"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Still the one request from the opening: sorting rearranges the loaded rows and does not
        // ask the server.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/v1/price-history"), QStringLiteral("GET")), 1);
    }

    // Walks through narrowing and resetting: a text alone, then the text with a supplier, then
    // neither.
    void searchOnEnterAndClear()
    {
        QTest::keyClicks(screen->searchField(), QStringLiteral("dolo"));
        QVERIFY(settleNetwork());
        // Typing alone sends nothing; the search waits for Enter.
        QCOMPARE(rig.server.requestCount(QStringLiteral("/api/v1/price-history"), QStringLiteral("GET")), 1);
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        QVERIFY(settleNetwork());
        QCOMPARE(column(screen->table(), 1), QStringList({"DOLO 650 TABLET"}));
        QVERIFY(screen->clearButton()->isVisible());

        const int apex = screen->supplierPicker()->findText(QStringLiteral("Apex Pharma Agencies"));
        // findText() gives -1 for a missing name, and 0 is "All Suppliers", so only an index above
        // 0 is a real supplier.
        QVERIFY(apex > 0);
        screen->supplierPicker()->setCurrentIndex(apex);
        QVERIFY(settleNetwork());
        QVERIFY(rig.container->read(priceHistoryProvider).state().supplierId);
        // The text "dolo" is still in force, so both filters apply together and no line matches
        // the pair.
        QVERIFY(screen->table()->model()->rowCount() == 0);
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("priceHistoryEmpty"))->isVisible());

        screen->clearButton()->click();
        QVERIFY(settleNetwork());
        const PriceHistoryState& s = rig.container->read(priceHistoryProvider).state();
        // Clearing has to reset the holder and the widgets alike. If only one side were reset, the
        // screen would show filters that are not applied, or hide ones that are.
        QVERIFY(s.searchQuery.isEmpty() && !s.supplierId && !s.startDate);
        QCOMPARE(screen->searchField()->text(), QString());
        QCOMPARE(screen->supplierPicker()->currentIndex(), 0);
        QCOMPARE(screen->table()->model()->rowCount(), 4);
    }

    void salesOfAMedicineOpenWithEnter()
    {
        // The sales tab has to be the one in front, since a widget on a hidden tab cannot take the
        // keyboard focus.
        screen->tabs()->setCurrentIndex(1);
        const json medicines = rig.server.send("GET", QStringLiteral("/api/medicine?page=1&pageSize=1"), {}, rig.token).json();
        const json medicine = medicines["items"][0];
        // The sale names no customer, which is why the row below reads "Walk-in".
        const json sale{{"paymentMode", "Cash"},
                        {"items", json::array({{{"medicineId", medicine["id"]},
                                                {"medicineName", medicine["name"]},
                                                {"quantity", 1},
                                                {"unitPrice", 10.0}}})}};
        QCOMPARE(rig.server.sendJson("POST", QStringLiteral("/api/invoice"), sale, rig.token).status, 201);

        MedicineListItemDto chosen = MedicineListItemDto::fromJson(medicine);
        sales->fetchInvoices(chosen);
        QVERIFY(settleNetwork());
        // Exactly one: the list must hold the invoice just posted and no other for this medicine.
        QCOMPARE(sales->invoices().size(), size_t(1));
        QVERIFY(column(sales->invoiceList(), 1).at(0).contains(QStringLiteral(" • Customer: Walk-in")));
        QCOMPARE(column(sales->invoiceList(), 0).at(0), QStringLiteral("Invoice #") + qs(sales->invoices()[0]["invoiceNumber"].get<std::string>()));
        if (const QString dir = qEnvironmentVariable("KELVORA_GRAB_DIR"); !dir.isEmpty())
            screen->grab().save(dir + QStringLiteral("/price_history_sales.png"));
        sales->invoiceList()->setFocus();
        // Enter acts on the current row, so one is set first; focus alone may leave no row
        // current.
        sales->invoiceList()->setCurrentIndex(sales->invoiceList()->model()->index(0, 0));
        QTest::keyClick(sales->invoiceList(), Qt::Key_Return);
        // Checked without waiting: the invoice is handed over during the key press itself.
        QCOMPARE(opened.size(), size_t(1));
        QCOMPARE(opened[0]["id"], sales->invoices()[0]["id"]);
        QVERIFY(openPages().contains(QStringLiteral("Invoice Details")));

        // A medicine never sold.
        chosen.id = QStringLiteral("never-sold");
        chosen.name = QStringLiteral("Nothing 5mg");
        sales->fetchInvoices(chosen);
        QVERIFY(settleNetwork());
        QCOMPARE(sales->messageLabel()->text(), QStringLiteral("No sales found for \"Nothing 5mg\"."));
    }

    void picture()
    {
        const QString dir = qEnvironmentVariable("KELVORA_GRAB_DIR");
        if (dir.isEmpty())
            QSKIP("KELVORA_GRAB_DIR not set");
        // The slot before leaves the sales tab in front, so the purchases tab is brought back
        // before the picture is taken.
        screen->tabs()->setCurrentIndex(0);
        QVERIFY(settleNetwork());
        screen->grab().save(dir + QStringLiteral("/price_history_purchases.png"));
    }
};

// The screen is made of widgets, so the test needs the QApplication this macro creates.
QTEST_MAIN(TestPriceHistoryDashboard)
#include "tst_price_history_dashboard.moc"
