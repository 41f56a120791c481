// The ledger pages' rules without a page: the periods of the drop-down, the reading of the ledgers, the
// stock status and the texts of the supplier table, the sorting of a column, and the spreadsheet's name.

#include "features/premium_ledgers/models/ledger_records.h"
#include "features/premium_ledgers/services/ledger_service.h"
#include "features/premium_ledgers/widgets/ledger_rules.h"

#include <QTest>
#include <QUrlQuery>

using namespace kelvora;

// The test tables keep their cells as meta-type values, so the enum is registered before addColumn
// and QFETCH use it; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(kelvora::PeriodChoice)

namespace {

// Runs the read and hands back the text of the exception it throws, or an empty string when it
// throws none, so a comparison with a message also fails when bad input is accepted.
QString failureOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Joins the pairs in the order the query holds them and without percent-encoding, so the order of
// the parameters is checked along with their values; a query without items gives an empty text.
QString queryText(const ApiQuery& query)
{
    QStringList parts;
    for (const auto& [key, value] : query.items())
        parts << key + "=" + value;
    return parts.join('&');
}

} // namespace

class LedgerRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void periods_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<PeriodChoice>("choice");
        QTest::addColumn<QString>("query"); // of the load
        QTest::addColumn<QString>("button");

        const QDateTime lateMarch(QDate(2025, 3, 31), QTime(18, 5));
        // One month back from 31 March is 31 February. In 2025 that month has 28 days, so the 3
        // days left over lead to 3 March; QDate::addMonths would stop at 28 February instead.
        QTest::newRow("last month from 31 Mar runs on past February")
            << lateMarch << PeriodChoice::LastMonth << "startDate=2025-03-03&endDate=2025-03-31"
            << "03 Mar 2025 - 31 Mar 2025";
        // Three months back is 31 February again, but 2024 gives it 29 days: 2 days are left over
        // and the start is 2 March.
        QTest::newRow("three months from 31 May of a leap year")
            << QDateTime(QDate(2024, 5, 31), QTime(9, 0)) << PeriodChoice::Last3Months
            << "startDate=2024-03-02&endDate=2024-05-31" << "02 Mar 2024 - 31 May 2024";
        QTest::newRow("last month across the year")
            << QDateTime(QDate(2025, 1, 15), QTime(11, 30)) << PeriodChoice::LastMonth
            << "startDate=2024-12-15&endDate=2025-01-15" << "15 Dec 2024 - 15 Jan 2025";
        QTest::newRow("all time") << lateMarch << PeriodChoice::AllTime << "" << "All Time";
    }

    void periods()
    {
        QFETCH(QDateTime, now);
        QFETCH(PeriodChoice, choice);
        QFETCH(QString, query);
        QFETCH(QString, button);
        const LedgerPeriod period = periodFor(choice, now);
        QCOMPARE(queryText(LedgerService::dayQuery(period)), query);
        QCOMPARE(periodButtonText(period), button);
        if (period.start) {
            QCOMPARE(period.start->time(), QTime(0, 0)); // local midnight
            // The end keeps the clock time of now, while the start goes back to midnight.
            QCOMPARE(*period.end, now);
            // A spreadsheet takes the moments themselves.
            QCOMPARE(LedgerService::momentQuery(period).items().front().second,
                     period.start->toString("yyyy-MM-ddT00:00:00.000"));
        }
        // A start without an end still counts as a range; without a start the text falls back to
        // "All Time".
        QCOMPARE(periodButtonText({period.start, std::nullopt}), period.start ? "Custom Range" : "All Time");
    }

    void stockStatusAndTexts_data()
    {
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("free");
        QTest::addColumn<double>("left");
        QTest::addColumn<bool>("low");

        // Paid and free quantities count together. A fifth of 110 is 22, and this row and the next
        // stand at that limit: 21 is low, 22 no longer is.
        QTest::newRow("21 of 110 left") << 100.0 << 10.0 << 21.0 << true;
        QTest::newRow("22 of 110 left") << 100.0 << 10.0 << 22.0 << false;
        QTest::newRow("nothing bought, nothing left") << 0.0 << 0.0 << 0.0 << false;
        QTest::newRow("below zero") << 5.0 << 0.0 << -1.0 << true;
    }

    void stockStatusAndTexts()
    {
        QFETCH(double, paid);
        QFETCH(double, free);
        QFETCH(double, left);
        QFETCH(bool, low);
        SupplierLedgerItem item;
        item.qtyPurchased = paid;
        item.freeQtyPurchased = free;
        item.currentStock = left;
        QCOMPARE(item.isLowStock(), low);
    }

    void numberTexts()
    {
        // 0.25 is exact in binary, a true tie, and has to go up; rounding half to even would give
        // 0.2.
        QCOMPARE(oneDecimal(0.25), QStringLiteral("0.3"));
        QCOMPARE(oneDecimal(12), QStringLiteral("12.0"));
        // The double nearest to 1.15 lies just below it, so formatting it straight to one decimal
        // would give 1.1.
        QCOMPARE(oneDecimal(1.15), QStringLiteral("1.2"));
        QCOMPARE(plainNumber(12), QStringLiteral("12.0"));
        QCOMPARE(plainNumber(0.5), QStringLiteral("0.5"));
        QCOMPARE(ledgerMoney(100 + 250.4 + 49.7), QStringLiteral("₹400"));
        // Half a rupee rounds up to 1234568, then the digits are grouped the Indian way, three at
        // the end and pairs before them.
        QCOMPARE(ledgerMoney(1234567.5), QStringLiteral("₹12,34,568"));
        QCOMPARE(ledgerMoney(-500), QStringLiteral("-₹500"));
        QCOMPARE(ledgerDay(std::nullopt), QStringLiteral("N/A"));
    }

    void records()
    {
        const CustomerLedgerResponse empty = CustomerLedgerResponse::fromJson(json::object());
        QCOMPARE(empty.totalPaid, 0.0);
        QVERIFY(empty.items.empty());
        QCOMPARE(CustomerLedgerResponse::fromJson(json::parse(R"({"totalPaid":120})")).totalPaid, 120.0);
        // Types are strict: 120 in quotes is refused rather than converted, and the message names
        // the field.
        QCOMPARE(failureOf([] { CustomerLedgerResponse::fromJson(json::parse(R"({"totalPaid":"120"})")); }),
                 QStringLiteral("totalPaid is not a number"));
        QCOMPARE(failureOf([] { CustomerLedgerResponse::fromJson(json::parse(R"({"items":[{"invoiceDate":20250105}]})")); }),
                 QStringLiteral("invoiceDate is not a text"));
        QCOMPARE(failureOf([] { CustomerLedgerResponse::fromJson(json::parse(R"({"lastVisit":true})")); }),
                 QStringLiteral("lastVisit is not a text"));
        QCOMPARE(failureOf([] { MasterDataLedgerResponse::fromJson(json::parse(R"({"items":[1]})")); }),
                 QStringLiteral("items is not a list of objects"));
        QCOMPARE(failureOf([] { SupplierLedgerResponse::fromJson(json::parse("[]")); }),
                 QStringLiteral("reply is not an object"));
        // The item is copied, because the response it comes from is a temporary that ends with
        // this statement.
        const auto item = CustomerLedgerResponse::fromJson(json::parse(R"({"items":[{"invoiceDate":"soon"}]})")).items[0];
        QVERIFY(!item.invoiceDate); // a text that is no date reads as none

        // An instant with a zone is kept as that instant and shown on the machine's calendar.
        const auto bought = SupplierLedgerResponse::fromJson(
            json::parse(R"({"items":[{"purchaseDate":"2025-01-06T02:00:00+05:30","genericName":null}]})")).items[0];
        // 02:00 at five and a half hours ahead of UTC is 20:30 of the day before.
        QCOMPARE(bought.purchaseDate->toUTC(), QDateTime(QDate(2025, 1, 5), QTime(20, 30), Qt::UTC));
        // The expected day goes through local time too, so the test holds in whichever zone it
        // runs.
        QCOMPARE(ledgerDay(bought.purchaseDate),
                 QDateTime(QDate(2025, 1, 5), QTime(20, 30), Qt::UTC).toLocalTime().toString("dd MMM yyyy"));
        // A null counts as a missing value, unlike a value of the wrong type, which fails the
        // read.
        QVERIFY(!bought.genericName);
    }

    void sorting()
    {
        const LedgerKey none = dateKey(std::nullopt);
        const auto day = [](int y) { return dateKey(QDateTime(QDate(y, 6, 1), QTime(0, 0))); };
        // Columns: a name, a number, a date.
        const std::vector<std::vector<LedgerKey>> keys{
            {QString("a"), 2.0, day(2001)},
            {QString("B"), 10.0, none},
            {QString(""), -1.0, day(1999)},
            {QString("B"), 2.0, day(2001)},
        };
        const auto column = [&](size_t c) {
            std::vector<LedgerKey> out;
            for (const auto& row : keys)
                out.push_back(row[c]);
            return out;
        };
        QCOMPARE(sortedOrder(column(0), true), (std::vector<int>{2, 1, 3, 0})); // by character codes, ties in reply order
        // Descending is not the ascending order reversed, which would be 0, 3, 1, 2: the two "B"
        // rows keep their reply order.
        QCOMPARE(sortedOrder(column(0), false), (std::vector<int>{0, 1, 3, 2}));
        QCOMPARE(sortedOrder(column(1), true), (std::vector<int>{2, 0, 3, 1}));
        QCOMPARE(sortedOrder(column(2), true), (std::vector<int>{2, 1, 0, 3})); // no date sits at 1 Jan 2000
    }

    void spreadsheetNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("blanks in a run") << "Alpha  Pharma" << "SupplierLedger_Alpha_Pharma_1736035200000.xlsx";
        // Each refused character gets its own underscore, so the two between D and E leave two,
        // while a run of blanks leaves one.
        QTest::newRow("refused characters") << "A/B:C*D?\"E<F>G|H\\I" << "SupplierLedger_A_B_C_D__E_F_G_H_I_1736035200000.xlsx";
        // Blanks at the ends are not trimmed, and the prefix ends in an underscore itself, so two
        // stand before the name.
        QTest::newRow("leading and trailing blanks") << " Lead " << "SupplierLedger__Lead__1736035200000.xlsx";
    }

    void spreadsheetNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(spreadsheetName(QStringLiteral("SupplierLedger_"), name, 1736035200000), file);
    }
};

QTEST_MAIN(LedgerRules)
#include "tst_ledger_rules.moc"
