// The customer holders over stand-in services: pages and whether there is more, the search's pause,
// replies that arrive after the question changed, selection, and what the form and history holders
// keep of each outcome.

#include "features/customers/providers/customer_provider.h"
#include "support/gated_pages.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/await.h"

#include <QTest>

#include <memory>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// The name is made from the id, so "9" gives "Customer 9". That lets a test tell a name taken from
// the reply from one that was typed.
Customer customer(const QString& id)
{
    Customer c;
    c.id = id;
    c.name = QStringLiteral("Customer ") + id;
    return c;
}

// One page of `size` customers numbered from (page - 1) * size + 1.
CustomerListResponse page(int number, int totalPages, int size = 2)
{
    // page(2, 3) holds ids 3 and 4. Ids run on from page to page, so a page that was added twice
    // or skipped shows in the list.
    CustomerListResponse r;
    for (int i = 1; i <= size; ++i)
        r.items.push_back(customer(QString::number((number - 1) * size + i)));
    r.page = number;
    r.totalPages = totalPages;
    return r;
}

using FakeList = GatedPages<CustomerListResponse>;

// Reads each id without checking that it is set, so it is only for customers that have one.
QStringList ids(const CustomerListState& s)
{
    QStringList list;
    for (const Customer& c : s.items)
        list << *c.id;
    return list;
}

} // namespace

// Each slot builds its own holder over fetches that stay open until the test answers them.
// answer(n, ...) settles the n-th call counted from 0, in any order the test likes, and creating a
// list holder already makes call 0, for page 1.
class TestCustomerHolders : public QObject {
    Q_OBJECT

private slots:
    void hasMoreFromPageAndTotalPages_data()
    {
        QTest::addColumn<int>("replyPage");
        QTest::addColumn<int>("totalPages");
        QTest::addColumn<bool>("hasMore");
        QTest::newRow("page 1 of 3") << 1 << 3 << true;
        QTest::newRow("last page") << 2 << 2 << false;
        // A reply with 0 for both numbers must not promise another page, or the list would go on
        // asking.
        QTest::newRow("pages not sent") << 0 << 0 << false;
    }
    void hasMoreFromPageAndTotalPages()
    {
        QFETCH(int, replyPage);
        QFETCH(int, totalPages);
        QFETCH(bool, hasMore);
        FakeList server;
        CustomerListNotifier list(server.fetch());
        CustomerListResponse reply = page(1, totalPages);
        // Overwrites only the page number; the customers stay those of page 1.
        reply.page = replyPage;
        server.answer(0, Success{reply});
        QCOMPARE(list.state().hasMore, hasMore);
        QVERIFY(!list.state().isLoading);
    }

    // Follows one list through an ignored call, a failed page, the same page again and a failed
    // reload. Call numbers and page numbers differ: page 2 is asked for by call 1 and again by
    // call 2.
    void pagesFollowOneAnother()
    {
        FakeList server;
        CustomerListNotifier list(server.fetch());
        QVERIFY(list.state().isLoading);
        list.loadNextPage(); // ignored while page 1 loads
        QCOMPARE(server.calls.size(), size_t(1));
        server.answer(0, Success{page(1, 3)});

        list.loadNextPage();
        QCOMPARE(server.calls.at(1)->page, 2);
        server.answer(1, Failure(QStringLiteral("Timed out")));
        QCOMPARE(list.state().errorMessage, QStringLiteral("Timed out"));
        // The page number moves on only with a page that arrived, which is why the next call asks
        // for page 2 again and leaves no gap.
        QCOMPARE(list.state().currentPage, 1);
        QCOMPARE(ids(list.state()), (QStringList{"1", "2"}));

        list.loadNextPage(); // the failed page is asked for again
        QCOMPARE(server.calls.at(2)->page, 2);
        server.answer(2, Success{page(2, 3)});
        QCOMPARE(list.state().currentPage, 2);
        QCOMPARE(ids(list.state()), (QStringList{"1", "2", "3", "4"}));
        QVERIFY(list.state().hasMore);

        // A failed reload keeps what is listed.
        list.loadFirstPage();
        // Read while the reload is still out: no error shows until its own outcome is known.
        QVERIFY(!list.state().errorMessage);
        server.answer(3, Failure(QStringLiteral("Network error")));
        QCOMPARE(ids(list.state()).size(), 4);
        QCOMPARE(list.state().errorMessage, QStringLiteral("Network error"));
    }

    void searchWaitsForThePause()
    {
        MockClock clock;
        FakeList server;
        CustomerListNotifier list(server.fetch());
        server.answer(0, Success{page(1, 1)});
        list.search(QStringLiteral("ra"));
        clock.advance(200ms);
        list.search(QStringLiteral("  ravi"));
        // 299 ms after the second text but 499 ms after the first. Had typing not restarted the
        // pause, the first search would have gone out 100 ms after the second text.
        clock.advance(299ms);
        QCOMPARE(server.calls.size(), size_t(1));
        clock.advance(1ms);
        QCOMPARE(server.calls.size(), size_t(2));
        // The text is sent as typed, leading blanks included.
        QCOMPARE(server.calls.at(1)->search, QStringLiteral("  ravi"));
        QCOMPARE(server.calls.at(1)->page, 1);
        QCOMPARE(list.state().searchQuery, QStringLiteral("  ravi"));
    }

    void lateReplyOfAnOlderQuestionIsDropped()
    {
        MockClock clock;
        FakeList server;
        CustomerListNotifier list(server.fetch());
        server.answer(0, Success{page(1, 3)});
        list.loadNextPage(); // call 1: page 2 of the old list
        list.search(QStringLiteral("kiran"));
        clock.advance(300ms); // call 2: page 1 of the search
        CustomerListResponse kiran;
        kiran.items = {customer(QStringLiteral("k1"))};
        kiran.page = 1;
        kiran.totalPages = 1;
        server.answer(2, Success{kiran});
        server.answer(1, Success{page(2, 3)}); // late: must not add to the search's list
        QCOMPARE(ids(list.state()), QStringList{"k1"});
        QVERIFY(!list.state().hasMore);

        list.search(QStringLiteral("a"));
        clock.advance(300ms); // call 3
        list.search(QStringLiteral("ab"));
        clock.advance(300ms); // call 4
        // Answered in reverse: "ab" first with one customer, then the older "a" with five. Had the
        // late one been taken, five ids would be listed.
        server.answer(4, Success{page(1, 1, 1)});
        server.answer(3, Success{page(1, 1, 5)});
        QCOMPARE(ids(list.state()), QStringList{"1"});
        QVERIFY(!list.state().isLoading);
    }

    void selection()
    {
        FakeList server;
        CustomerListNotifier list(server.fetch());
        server.answer(0, Success{page(1, 5)});
        list.loadNextPage();
        server.answer(1, Success{page(2, 5)});

        // Selecting a customer turns selection mode on by itself.
        list.toggleSelection(QStringLiteral("3"));
        QVERIFY(list.state().isSelectionMode);
        list.toggleSelection(QStringLiteral("3")); // the only one: selection mode ends
        QVERIFY(!list.state().isSelectionMode);
        list.toggleSelectionMode();
        QVERIFY(list.state().isSelectionMode);
        // Selection mode turned on by hand may have nothing selected, unlike the mode left just
        // above by unselecting the last one.
        QVERIFY(list.state().selectedIds.isEmpty());

        list.selectAll();
        // Takes the customers loaded so far, 4 of the 10 that five pages of two would hold.
        QCOMPARE(list.state().selectedIds, (QSet<QString>{"1", "2", "3", "4"}));
        list.loadNextPage();
        server.answer(2, Success{page(3, 5)});
        QCOMPARE(list.state().selectedIds.size(), 4); // the new page stays unselected
        list.clearSelection();
        QVERIFY(!list.state().isSelectionMode);
        QVERIFY(list.state().selectedIds.isEmpty());
    }

    void disposedListChangesNothing()
    {
        FakeList server;
        // Held by pointer so that it can be destroyed in mid-load, with call 0 still unanswered.
        auto list = std::make_unique<CustomerListNotifier>(server.fetch());
        list.reset();
        server.answer(0, Success{page(1, 1)}); // must not touch the freed holder
        QCOMPARE(server.calls.size(), size_t(1));
    }

    void formKeepsEachOutcome()
    {
        Result<Customer> saveReply = Success{customer(QStringLiteral("9"))};
        Result<void> deleteReply = Failure(QStringLiteral("Customer has invoices"), 409);
        CustomerFormNotifier::Sources sources;
        // The sources capture the two replies by reference, so giving saveReply or deleteReply a
        // new value later changes what the next call gets.
        sources.add = [&](AddCustomerRequest) { return ready(saveReply); };
        sources.update = [&](QString, AddCustomerRequest) { return ready(saveReply); };
        sources.remove = [&](QString) { return ready(deleteReply); };
        CustomerFormNotifier form(sources);

        AddCustomerRequest r;
        r.name = QStringLiteral("Typed name");
        QVERIFY(await(form.addCustomer(r)));
        // The name in the message is the one from the reply, not the "Typed name" of the request.
        QCOMPARE(form.state().successMessage, QStringLiteral("Customer \"Customer 9\" added successfully"));
        QVERIFY(await(form.updateCustomer(QStringLiteral("9"), r)));
        QCOMPARE(form.state().successMessage, QStringLiteral("Customer \"Customer 9\" updated successfully"));

        QVERIFY(!await(form.deleteCustomer(QStringLiteral("9"))));
        QCOMPARE(form.state().errorMessage, QStringLiteral("Customer has invoices"));
        QVERIFY(form.state().successMessage); // a delete clears only the error
        // Still the customer from the update: a failed delete does not drop it.
        QCOMPARE(*form.state().savedCustomer->id, QStringLiteral("9"));
        QVERIFY(!form.state().isLoading);

        saveReply = Failure(QStringLiteral("Duplicate phone"), 400);
        QVERIFY(!await(form.addCustomer(r)));
        // A new save, unlike a delete, clears the earlier success message even when it fails.
        QVERIFY(!form.state().successMessage);
        QCOMPARE(form.state().errorMessage, QStringLiteral("Duplicate phone"));

        deleteReply = Success();
        QVERIFY(await(form.deleteCustomer(QStringLiteral("9"))));
        QCOMPARE(form.state().successMessage, QStringLiteral("Customer deleted"));
        QVERIFY(!form.state().errorMessage);
    }

    void historyStartsEmptyAndDropsAnEarlierCustomersReply()
    {
        std::map<QString, std::shared_ptr<Gate>> gates;
        CustomerHistoryNotifier history([&](QString id) -> QCoro::Task<Result<CustomerHistoryResponse>> {
            // The gate exists only once loadHistory has started the fetch. Opening one for an id
            // not yet asked for would go through a null pointer, because the map's operator[] adds
            // an empty entry.
            auto gate = gates[id] = std::make_shared<Gate>();
            co_await gate->pass();
            CustomerHistoryResponse h;
            h.name = id;
            co_return Success{h};
        });
        history.loadHistory(QStringLiteral("asha"));
        gates[QStringLiteral("asha")]->open();
        // Lets the waiting fetch resume and its result reach the holder before the state is read.
        settleEvents();
        QCOMPARE(history.state().history->name, QStringLiteral("asha"));

        history.loadHistory(QStringLiteral("ravi"));
        QVERIFY(!history.state().history); // nothing of the earlier customer while the new one loads
        QVERIFY(history.state().isLoading);
        history.loadHistory(QStringLiteral("kiran"));
        // The newer request is answered first, so the reply for "ravi" comes late and must not
        // replace "kiran".
        gates[QStringLiteral("kiran")]->open();
        gates[QStringLiteral("ravi")]->open();
        settleEvents();
        QCOMPARE(history.state().history->name, QStringLiteral("kiran"));
    }
};

// No widgets are used here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestCustomerHolders)
#include "tst_customer_holders.moc"
