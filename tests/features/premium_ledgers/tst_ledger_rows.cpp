// The cells each ledger page shows for a table of records (odd ones included: no date, no number, no
// generic name, a stock at or below zero, a type that is neither purchase nor sale), every text, colour,
// weight, chip, grey line and alignment as listed; the same cells after the rows are sorted; and a long
// ledger read through, sorted, in the order the sort gives.

#include "features/premium_ledgers/screens/ledger_screens.h"
#include "core/container/provider_container.h"
#include "services/api_client.h"
#include "support/settle.h"
#include "support/shown.h"

#include <QTest>

#include <numeric>

using namespace kelvora;

namespace {

// The holder with its state open to the test, which stands in for the server's reply.
class FedLedger : public LedgerNotifier {
public:
    using LedgerNotifier::LedgerNotifier;
    using LedgerNotifier::setState;
};

// A client whose every call fails at once (nothing listens on port 1).
ApiClient::Options nowhere()
{
    ApiClient::Options options;
    options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
    return options;
}

// A cell as one text: "text", then " *" when bold, " [chip]", " #colour", " / grey line", " >" when right-aligned,
// " on #background" when shaded.
QString described(const TableCell& c)
{
    QString out = c.text;
    if (c.bold)
        out += QStringLiteral(" *");
    if (c.chip)
        out += QStringLiteral(" [chip]");
    if (c.colour.isValid())
        out += QStringLiteral(" ") + c.colour.name();
    if (!c.detail.isEmpty())
        out += QStringLiteral(" / ") + c.detail;
    if (c.alignRight)
        out += QStringLiteral(" >");
    if (c.background.isValid())
        out += QStringLiteral(" on ") + c.background.name();
    return out;
}

QList<QStringList> shownRows(const TextTableModel& model)
{
    QList<QStringList> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << described(model.cell(r, c));
        rows << cells;
    }
    return rows;
}

QDateTime local(int y, int m, int d, int h = 10)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

struct Rig {
    ApiClient api{nowhere(), ApiClient::Session{}};
    ProviderContainer container{{overrideProvider(ledgerServiceProvider,
                                                  [this](Ref&) { return std::make_unique<LedgerService>(api); }),
                                 overrideProvider(ledgerProvider, [](Ref& ref) -> std::unique_ptr<LedgerNotifier> {
                                     return std::make_unique<FedLedger>(ref.read(ledgerServiceProvider));
                                 })}};

    // Shows `page` and gives it `state` once its own first load has failed.
    bool show(LedgerScreenFrame& page, LedgerState state)
    {
        page.resize(1280, 800);
        if (!testing::showActive(page) || !testing::settleNetwork())
            return false;
        static_cast<FedLedger&>(container.read(ledgerProvider)).setState(std::move(state));
        return testing::settleNetwork();
    }
};

const QString kPrimary = QStringLiteral(" #0d9488");

} // namespace

class LedgerRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void masterDataRows()
    {
        MasterDataLedgerResponse ledger;
        ledger.totalPurchaseValue = 1234567.5;
        ledger.totalSalesValue = -500;
        ledger.items = {
            {local(2025, 1, 5), "Purchase", "PUR-7", "Dolo 650", 10, 0, 0, 1234567.5},
            {std::nullopt, "Sale", "INV-2", "Azee 500", 0, 2.5, -3, -500},
            {local(2024, 12, 31), "Return", "", "Pan 40", -1, -2, 12.25, 0.4},
        };
        Rig rig;
        MasterDataLedgerScreen page(rig.container, "c-1", "category", "Tablets");
        LedgerState state;
        state.masterDataLedger = ledger;
        QVERIFY(rig.show(page, std::move(state)));

        QCOMPARE(page.cardValues(), (QStringList{"₹12,34,568", "-₹500"}));
        const QList<QStringList> rows{
            {"05 Jan 2025", "Purchase [chip] #2563eb", "PUR-7" + kPrimary, "Dolo 650 *", "10.0 >", "- >",
             "0.0 * #ef4444 >", "₹12,34,568 >"},
            {"N/A", "Sale [chip] #10b981", "INV-2" + kPrimary, "Azee 500 *", "- >", "2.5 >", "-3.0 * #ef4444 >",
             "-₹500 >"},
            {"31 Dec 2024", "Return [chip] #10b981", kPrimary, "Pan 40 *", "- >", "- >", "12.25 >", "₹0 >"},
        };
        QCOMPARE(shownRows(*page.table()), rows);
        QCOMPARE(page.totals()->rowCount(), 0);

        // By stock, ascending, then by date descending (no date sits at 1 Jan 2000): the same rows, moved.
        page.sortBy(6);
        QCOMPARE(shownRows(*page.table()), (QList<QStringList>{rows[1], rows[0], rows[2]}));
        page.sortBy(0);
        page.sortBy(0);
        QCOMPARE(shownRows(*page.table()), (QList<QStringList>{rows[0], rows[2], rows[1]}));
    }

    void supplierRows()
    {
        SupplierLedgerResponse ledger;
        ledger.totalPurchases = 500;
        ledger.totalPaid = 100;
        ledger.totalRemaining = 400;
        ledger.totalCurrentStockValue = 80000.5;
        SupplierLedgerItem low;
        low.medicineName = "Crocin";
        low.genericName = "Paracetamol";
        low.qtyPurchased = 100;
        low.freeQtyPurchased = 10;
        low.currentStock = 21;
        low.paidStock = 19.05;
        low.freeStock = 1.95;
        low.purchaseValue = 100;
        low.currentStockValue = 250.4;
        low.salesValue = 49.7;
        low.purchaseNumber = "PB-1";
        low.purchaseDate = local(2025, 3, 2);
        SupplierLedgerItem plenty;
        plenty.medicineName = "Shelcal";
        plenty.genericName = "";
        plenty.qtyPurchased = 10;
        plenty.currentStock = 10;
        plenty.paidStock = 10;
        plenty.purchaseValue = 250.4;
        plenty.currentStockValue = 49.7;
        plenty.salesValue = 100;
        ledger.items = {low, plenty};
        Rig rig;
        SupplierLedgerScreen page(rig.container, "s-1", "Alpha Pharma");
        LedgerState state;
        state.supplierLedger = ledger;
        QVERIFY(rig.show(page, std::move(state)));

        QCOMPARE(page.cardValues(), (QStringList{"₹500", "₹100", "₹400", "₹80,001"}));
        const QList<QStringList> rows{
            {"02 Mar 2025", "PB-1" + kPrimary, "Crocin * / Paracetamol", "100.0 >", "10.0 >", "21.0 >", "19.1 >",
             "2.0 >", "₹100", "₹250", "₹50 #10b981", "Low Stock [chip] #ef4444"},
            {"N/A", "N/A" + kPrimary, "Shelcal *", "10.0 >", "0.0 >", "10.0 >", "10.0 >", "0.0 >", "₹250", "₹50",
             "₹100 #10b981", "In Stock [chip] #10b981"},
        };
        QCOMPARE(shownRows(*page.table()), rows);
        // The totals add the amounts before they are rounded: 100 + 250.4 + 49.7 is ₹400.
        QCOMPARE(shownRows(*page.totals()),
                 (QList<QStringList>{{"TOTAL * #c2410c on #fff7ed", " on #fff7ed", " on #fff7ed", " on #fff7ed", " on #fff7ed",
                                      " on #fff7ed", " on #fff7ed", " on #fff7ed", "₹350 * on #fff7ed", "₹300 * on #fff7ed",
                                      "₹150 * #10b981 on #fff7ed", " on #fff7ed"}}));

        // Status ascending puts the low rows first; sales value ascending the smaller first.
        page.sortBy(11);
        QCOMPARE(shownRows(*page.table()), rows);
        page.sortBy(10);
        QCOMPARE(shownRows(*page.table()), rows);
        page.sortBy(10);
        QCOMPARE(shownRows(*page.table()), (QList<QStringList>{rows[1], rows[0]}));
    }

    void customerRows()
    {
        CustomerLedgerResponse ledger;
        ledger.totalSpent = 80000.5;
        ledger.items = {{"Dolo 650", 2, QStringLiteral("INV-9"), local(2025, 1, 5)}, {"Azee 500", 0.5, std::nullopt, std::nullopt}};
        Rig rig;
        CustomerLedgerScreen page(rig.container, "p-1", "Walk In");
        LedgerState state;
        state.customerLedger = ledger;
        QVERIFY(rig.show(page, std::move(state)));

        QCOMPARE(page.cardValues(), (QStringList{"₹80,001", "₹0", "₹0"}));
        QCOMPARE(shownRows(*page.table()), (QList<QStringList>{{"05 Jan 2025", "INV-9" + kPrimary, "Dolo 650 *", "2.0 >"},
                                                               {"N/A", "N/A" + kPrimary, "Azee 500 *", "0.5 >"}}));
        page.sortBy(1); // no number sorts as an empty text
        QCOMPARE(page.table()->cell(0, 2).text, QStringLiteral("Azee 500"));
    }

    void longLedgerReadSorted()
    {
        // More rows than a page shows or keeps made, read through in sorted order and back.
        constexpr int count = 3000;
        MasterDataLedgerResponse ledger;
        for (int i = 0; i < count; ++i)
            ledger.items.push_back({local(2024, 1, 1).addSecs(qint64(i) * 3600), i % 3 ? "Sale" : "Purchase",
                                    QStringLiteral("N-%1").arg(i), QStringLiteral("M%1").arg(i % 17), double(i % 7),
                                    0, double((i * 37) % 101), double(i)});
        Rig rig;
        MasterDataLedgerScreen page(rig.container, "c-1", "category", "Tablets");
        LedgerState state;
        state.masterDataLedger = ledger;
        QVERIFY(rig.show(page, std::move(state)));
        QCOMPARE(page.table()->rowCount(), count);

        page.sortBy(6); // current stock, ascending; ties in reply order
        std::vector<int> expected(count);
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [](int a, int b) { return (a * 37) % 101 < (b * 37) % 101; });
        for (int pass = 0; pass < 2; ++pass)
            for (int k = 0; k < count; ++k) {
                const int r = pass == 0 ? k : count - 1 - k;
                const int item = expected[size_t(r)];
                QCOMPARE(page.table()->cell(r, 2).text, QStringLiteral("N-%1").arg(item));
                QCOMPARE(page.table()->cell(r, 7).text, ledgerMoney(item));
            }
    }
};

QTEST_MAIN(LedgerRows)
#include "tst_ledger_rows.moc"
