// The price dashboard's holder over a stand-in service: page counts and moves, the filters it sends,
// the sort of the rows on screen, failures, and replies that a later request superseded.

#include "features/price_history/providers/price_history_provider.h"
#include "support/gate.h"
#include "support/settle.h"

#include <QTest>

#include <memory>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// One day number sets the date, the purchase number and the batch, and the MRP is twice the cost,
// so a row's place in each order follows from two arguments. For example row("Zinc", 10, 3) has
// MRP 20, number PUR-3, batch B3 and the third day of the month. The day must exist in January, or
// the date is invalid.
MedicinePriceHistoryDto row(const QString& name, double cost, int day = 1)
{
    MedicinePriceHistoryDto r;
    r.itemName = name;
    r.unitCost = cost;
    r.mrpPrice = cost * 2;
    r.supplierName = QStringLiteral("S");
    r.purchaseNumber = QStringLiteral("PUR-%1").arg(day);
    r.purchaseDate = QDateTime(QDate(2026, 1, day), QTime(9, 0));
    r.batchNumber = QStringLiteral("B%1").arg(day);
    return r;
}

// The total counts the rows of all pages and need not match the rows given: one row with a total
// of 45 stands for a page of a three-page list at 20 a page.
PriceHistoryPage pageOf(std::vector<MedicinePriceHistoryDto> rows, int total)
{
    return PriceHistoryPage{std::move(rows), total};
}

// Records each request and holds its reply until the test answers it by index, so replies can
// arrive in any order. The fetch callback keeps a pointer to this object, so it must be declared
// before the holder, as in each test here.
struct FakeHistory {
    struct Call {
        PriceHistoryQuery query;
        // Each call has a gate of its own, so answering one request leaves the others waiting.
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
        Result<PriceHistoryPage> reply = Failure(QStringLiteral("unanswered"));
    };
    // In the order the requests were made. The calls are shared pointers because a waiting
    // coroutine still needs its call after the vector has grown.
    std::vector<std::shared_ptr<Call>> calls;

    PriceHistoryNotifier::Fetch fetch()
    {
        // The task starts running at once, so the request is in the list as soon as the holder has
        // made it. After the wait only the local `call` is used, not the captured pointer.
        return [this](PriceHistoryQuery query) -> QCoro::Task<Result<PriceHistoryPage>> {
            auto call = std::make_shared<Call>(Call{std::move(query)});
            calls.push_back(call);
            co_await call->gate->pass();
            co_return call->reply;
        };
    }
    void answer(size_t index, Result<PriceHistoryPage> reply)
    {
        // The reply goes in before the gate opens, because the coroutine reads it on resuming.
        // Settling the events then lets the holder take the reply before the test looks at its
        // state. An index with no request throws.
        calls.at(index)->reply = std::move(reply);
        calls.at(index)->gate->open();
        settleEvents();
    }
    // Needs at least one request, since back() on an empty vector is undefined. The holder sends
    // one on construction, so this holds once a holder exists.
    const PriceHistoryQuery& last() const { return calls.back()->query; }
};

QStringList names(const PriceHistoryState& s)
{
    QStringList list;
    for (const auto& r : s.items)
        list << r.itemName;
    return list;
}

} // namespace

// Each slot builds its own fake and holder, so the slots can be read and changed one by one.
class TestPriceHistoryHolder : public QObject {
    Q_OBJECT

private slots:
    // The constructor itself sends the first request. It is left unanswered here, so the holder
    // must still report that it is loading.
    void firstRequestIsPageOneOfTwentyWithoutFilters()
    {
        FakeHistory server;
        PriceHistoryNotifier holder(server.fetch());
        QCOMPARE(server.calls.size(), size_t(1));
        const PriceHistoryQuery& q = server.last();
        QCOMPARE(q.page, 1);
        QCOMPARE(q.pageSize, 20);
        QVERIFY(!q.searchQuery && !q.supplierId && !q.startDate && !q.endDate);
        QVERIFY(holder.state().isLoading);
    }

    // The count is rounded up and never falls below one: 45 rows by 20 make 3 pages, 40 make
    // exactly 2, and an empty list still has page 1.
    void pageCount_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("pages");
        QTest::newRow("nothing") << 0 << 20 << 1;
        QTest::newRow("one short of a page") << 19 << 20 << 1;
        QTest::newRow("exactly two") << 40 << 20 << 2;
        QTest::newRow("45 by 20") << 45 << 20 << 3;
    }
    void pageCount()
    {
        QFETCH(int, total);
        QFETCH(int, pageSize);
        QFETCH(int, pages);
        // A bare state with no holder: the page count and hasNextPage() are worked out from the
        // total, the page size and the current page.
        PriceHistoryState s;
        s.total = total;
        s.pageSize = pageSize;
        QCOMPARE(s.pageCount(), pages);
        s.currentPage = pages;
        QVERIFY(!s.hasNextPage());
        // With a single page there is no earlier page to test from.
        if (pages > 1) {
            s.currentPage = pages - 1;
            QVERIFY(s.hasNextPage());
        }
    }

    void pagesMoveWithinBoundsAndNeverDuringALoad()
    {
        FakeHistory server;
        PriceHistoryNotifier holder(server.fetch());
        // Either reason alone would stop this move; the one after the reply below tests the
        // first-page limit by itself.
        holder.loadPreviousPage(); // page 1, and a load is under way
        holder.loadNextPage();     // a load is under way
        QCOMPARE(server.calls.size(), size_t(1));
        // 45 rows at 20 a page give three pages, which sets the upper limit for the moves that
        // follow.
        server.answer(0, Success{pageOf({row(QStringLiteral("A"), 1)}, 45)});

        holder.loadPreviousPage(); // page 1: nothing before it
        QCOMPARE(server.calls.size(), size_t(1));
        holder.loadNextPage();
        QCOMPARE(server.last().page, 2);
        server.answer(1, Success{pageOf({row(QStringLiteral("B"), 1)}, 45)});
        holder.loadNextPage();
        QCOMPARE(server.last().page, 3);
        server.answer(2, Success{pageOf({row(QStringLiteral("C"), 1)}, 45)});
        holder.loadNextPage(); // the last page
        QCOMPARE(server.calls.size(), size_t(3));
        QCOMPARE(holder.state().page(), 3);
        holder.loadPreviousPage();
        QCOMPARE(server.last().page, 2);
        // A page without rows still carries the total, so the holder keeps its three pages.
        server.answer(3, Success{pageOf({}, 45)});

        // Setting the size already in force must not load again.
        holder.setPageSize(20); // the size in force
        QCOMPARE(server.calls.size(), size_t(4));
        // The holder stands on page 2 here. Its place means nothing under another size, so the new
        // size starts over at page 1.
        holder.setPageSize(50);
        QCOMPARE(server.last().page, 1);
        QCOMPARE(server.last().pageSize, 50);
        // The state moves to page 1 when the request is sent, before a reply has come.
        QCOMPARE(holder.state().page(), 1);
    }

    void filtersReachTheRequestAndStartAtPageOne()
    {
        FakeHistory server;
        PriceHistoryNotifier holder(server.fetch());
        server.answer(0, Success{pageOf({}, 100)});
        // Moves to page 2 first, so that the page 1 checked below is a real reset and not the
        // starting value.
        holder.loadNextPage();
        server.answer(1, Success{pageOf({}, 100)});

        // The text goes out as given, blanks included; the holder does not trim it. From here on
        // no request is answered, which shows that a filter change is sent even during a load,
        // unlike a page move.
        holder.setSearchQuery(QStringLiteral("  dolo "));
        QCOMPARE(server.last().page, 1);
        QCOMPARE(*server.last().searchQuery, QStringLiteral("  dolo "));
        holder.setSupplierId(QStringLiteral("s1"));
        const QDateTime from(QDate(2026, 1, 1), QTime(0, 0)), to(QDate(2026, 1, 31), QTime(23, 59));
        holder.setDateRange(from, to);
        QCOMPARE(*server.last().supplierId, QStringLiteral("s1"));
        QCOMPARE(*server.last().startDate, from);
        QCOMPARE(*server.last().endDate, to);
        // Setting one filter keeps the others: the last request carries all of them.
        QCOMPARE(*server.last().searchQuery, QStringLiteral("  dolo "));

        // An empty text means no filter, so the request leaves the field unset and does not send
        // an empty string.
        holder.setSearchQuery(QString());
        holder.setSupplierId(std::nullopt);
        // The two ends of the range are independent: the start can be dropped while the end stays.
        holder.setDateRange(std::nullopt, to);
        QVERIFY(!server.last().searchQuery);
        QVERIFY(!server.last().supplierId);
        QVERIFY(!server.last().startDate);
        QCOMPARE(*server.last().endDate, to);
    }

    void sortOrdersTheRowsOnScreen_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("order");
        // Rows as the server sent them: "apple" 30 (day 2), "Zinc" 10 (day 3), "Aloe" 20 (day 1).
        QTest::newRow("date ascending") << 0 << true << QStringList{"Aloe", "apple", "Zinc"};
        // Names compare by character code, so "Z" (90) comes before "a" (97) and "Zinc" stands
        // ahead of "apple".
        QTest::newRow("name: capitals before small letters") << 1 << true << QStringList{"Aloe", "Zinc", "apple"};
        QTest::newRow("name descending") << 1 << false << QStringList{"apple", "Zinc", "Aloe"};
        // The numbers follow the days: PUR-1 for "Aloe", PUR-2 for "apple", PUR-3 for "Zinc".
        QTest::newRow("invoice number") << 3 << true << QStringList{"Aloe", "apple", "Zinc"};
        // Sorted by batch, "Aloe" with B1 would come first; the server's order shows that nothing
        // moved.
        QTest::newRow("batch leaves the rows be") << 4 << true << QStringList{"apple", "Zinc", "Aloe"};
        QTest::newRow("batch descending too") << 4 << false << QStringList{"apple", "Zinc", "Aloe"};
        QTest::newRow("unit cost ascending") << 5 << true << QStringList{"Zinc", "Aloe", "apple"};
        QTest::newRow("unit cost descending") << 5 << false << QStringList{"apple", "Aloe", "Zinc"};
        QTest::newRow("MRP") << 6 << true << QStringList{"Zinc", "Aloe", "apple"};
        QTest::newRow("no such column") << 9 << true << QStringList{"apple", "Zinc", "Aloe"};
    }
    void sortOrdersTheRowsOnScreen()
    {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(QStringList, order);
        FakeHistory server;
        PriceHistoryNotifier holder(server.fetch());
        server.answer(0, Success{pageOf({row(QStringLiteral("apple"), 30, 2), row(QStringLiteral("Zinc"), 10, 3),
                                         row(QStringLiteral("Aloe"), 20, 1)},
                                        3)});
        holder.onSort(column, ascending);
        QCOMPARE(names(holder.state()), order);
        // The column and direction are kept even where the rows do not move, as for columns 4 and
        // 9.
        QCOMPARE(*holder.state().sortColumnIndex, column);
        QCOMPARE(holder.state().isAscending, ascending);
        QCOMPARE(server.calls.size(), size_t(1)); // the server is not asked
    }

    void theNextPageArrivesInTheServersOrderWithTheSortKept()
    {
        FakeHistory server;
        PriceHistoryNotifier holder(server.fetch());
        // A total of 30 at 20 a page gives a second page; without one loadNextPage() would do
        // nothing.
        server.answer(0, Success{pageOf({row(QStringLiteral("B"), 2), row(QStringLiteral("A"), 1)}, 30)});
        holder.onSort(5, true);
        QCOMPARE(names(holder.state()), QStringList({"A", "B"}));
        holder.loadNextPage();
        server.answer(1, Success{pageOf({row(QStringLiteral("D"), 9), row(QStringLiteral("C"), 1)}, 30)});
        // "D" costs 9 and "C" costs 1, so an ascending sort would turn them round. The rows are
        // sorted when onSort() is called, not when a page arrives.
        QCOMPARE(names(holder.state()), QStringList({"D", "C"}));
        QCOMPARE(*holder.state().sortColumnIndex, 5);
    }

    void aFailureKeepsTheRowsUntilTheNextLoad()
    {
        FakeHistory server;
        PriceHistoryNotifier holder(server.fetch());
        server.answer(0, Success{pageOf({row(QStringLiteral("A"), 1)}, 30)});
        holder.loadNextPage();
        // Fails the load of page 2 while the rows of page 1 are on screen.
        server.answer(1, Failure(QStringLiteral("Failed to fetch global price history"), 404));
        QCOMPARE(*holder.state().errorMessage, QStringLiteral("Failed to fetch global price history"));
        QCOMPARE(names(holder.state()), QStringList({"A"}));
        QCOMPARE(holder.state().total, 30);
        QVERIFY(!holder.state().isLoading);

        // The page stays the one asked for, so the next page after it is asked again from there.
        holder.loadPreviousPage();
        // The message goes when the new request starts, not when its reply comes.
        QVERIFY(!holder.state().errorMessage);
        server.answer(2, Success{pageOf({row(QStringLiteral("B"), 1)}, 30)});
        QVERIFY(!holder.state().errorMessage);
        QCOMPARE(names(holder.state()), QStringList({"B"}));
    }

    void aSupersededReplyChangesNothing()
    {
        FakeHistory server;
        PriceHistoryNotifier holder(server.fetch());
        holder.setSearchQuery(QStringLiteral("a"));
        holder.setSearchQuery(QStringLiteral("ab"));
        // One request from the constructor and one from each text, all three still waiting.
        QCOMPARE(server.calls.size(), size_t(3));
        // The newest request is answered first, then the older ones. Their total of 7 and the
        // "late" failure would both show in the state if the holder took them.
        server.answer(2, Success{pageOf({row(QStringLiteral("ab"), 1)}, 1)});
        server.answer(1, Success{pageOf({row(QStringLiteral("a"), 1)}, 7)});
        server.answer(0, Failure(QStringLiteral("late")));
        QCOMPARE(names(holder.state()), QStringList({"ab"}));
        QCOMPARE(holder.state().total, 1);
        QVERIFY(!holder.state().errorMessage);
        // The newest reply ended the loading, and the older ones must not start it again.
        QVERIFY(!holder.state().isLoading);
    }
};

// The holder needs an event loop but no widgets, so this runs without a display.
QTEST_GUILESS_MAIN(TestPriceHistoryHolder)
#include "tst_price_history_holder.moc"
