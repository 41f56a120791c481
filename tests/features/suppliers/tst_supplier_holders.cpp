// The supplier holders over stand-in services: whether there are more pages, the search's pause, a reply
// that a later request superseded, the selection kept across a search, and the messages of the form
// holder (named as the server returned the supplier).

#include "features/suppliers/providers/supplier_provider.h"
#include "support/gated_pages.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/await.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// The ids become the items in the order given, while number and totalPages go in unchecked. A test
// can therefore build a reply whose counters don't fit its items, such as one item on page 0 of 0.
SupplierListResponse page(std::initializer_list<const char*> ids, int number, int totalPages)
{
    SupplierListResponse r;
    for (const char* id : ids) {
        SupplierResponse s;
        s.id = QString::fromLatin1(id);
        s.name = QStringLiteral("Supplier ") + s.id;
        r.items.push_back(s);
    }
    r.page = number;
    r.totalPages = totalPages;
    return r;
}

using FakeList = GatedPages<SupplierListResponse>;

// Keeps the order of the state's items, so a comparison also fails when a page is added in the
// wrong place or twice.
QStringList ids(const SupplierListState& s)
{
    QStringList list;
    for (const SupplierResponse& r : s.items)
        list << r.id;
    return list;
}

} // namespace

class TestSupplierHolders : public QObject {
    Q_OBJECT

private slots:
    void pagesAndWhetherThereIsMore()
    {
        FakeList server;
        // Constructing the notifier already requests the first page: call 0 can be answered with
        // no load call before it.
        SupplierListNotifier list(server.fetch());
        server.answer(0, Success{page({"1", "2"}, 1, 2)});
        QVERIFY(list.state().hasMore);
        list.loadNextPage();
        list.loadNextPage(); // a page is under way
        // Call 0 was the first page and call 1 is page 2; the second loadNextPage added nothing
        // while call 1 was unanswered.
        QCOMPARE(server.calls.size(), size_t(2));
        server.answer(1, Failure(QStringLiteral("Failed to load suppliers")));
        QCOMPARE(*list.state().errorMessage, QStringLiteral("Failed to load suppliers"));
        list.loadNextPage(); // the same page again
        // The failure did not move the page counter on. The retry asks for 2 again; asking for 3
        // would leave a gap in the list.
        QCOMPARE(server.calls.at(2)->page, 2);
        server.answer(2, Success{page({"3"}, 2, 2)});
        QCOMPARE(ids(list.state()), QStringList({"1", "2", "3"}));
        QVERIFY(!list.state().hasMore);
        list.loadNextPage();
        // With hasMore false, loadNextPage sends nothing, so the count stays at 3. loadFirstPage
        // below is not held back by that and becomes call 3.
        QCOMPARE(server.calls.size(), size_t(3));

        // A reply without page and totalPages: no more pages.
        list.loadFirstPage();
        server.answer(3, Success{page({"9"}, 0, 0)});
        QVERIFY(!list.state().hasMore);
    }

    void typingSendsOneSearchAndALateReplyChangesNothing()
    {
        MockClock clock;
        FakeList server;
        SupplierListNotifier list(server.fetch());
        server.answer(0, Success{page({"1", "2"}, 1, 1)});
        list.toggleSelection(QStringLiteral("1"));
        // Typing happens at 0, 100 and 200 ms, and the loop ends at 300 ms. A pause counted from
        // the first letter could have run out by now; counted from the last one, only 100 ms have
        // passed, so no search has gone out.
        for (const char* typed : {"a", "ap", "ape"}) {
            list.search(QString::fromLatin1(typed));
            clock.advance(100ms);
        }
        QCOMPARE(server.calls.size(), size_t(1));
        // This makes 300 ms since "ape" was typed, and the one search sent carries the last text.
        clock.advance(200ms);
        QCOMPARE(server.calls.size(), size_t(2));
        QCOMPARE(server.calls.at(1)->search, QStringLiteral("ape"));
        list.search(QStringLiteral("apex"));
        clock.advance(300ms);
        // Call 2 is "apex" and call 1 is "ape". Answering them in reverse shows that the latest
        // request decides the list, not the latest reply.
        server.answer(2, Success{page({"7"}, 1, 1)});
        server.answer(1, Success{page({"5", "6"}, 1, 1)}); // the older search, answered last
        QCOMPARE(ids(list.state()), QStringList({"7"}));
        QCOMPARE(list.state().searchQuery, QStringLiteral("apex"));
        // The selection outlives the search.
        QCOMPARE(list.state().selectedIds, QSet<QString>({"1"}));
        QVERIFY(list.state().isSelectionMode);
        // Supplier 1 is no longer listed, yet it can still be deselected by id. Removing the last
        // selected id also ends selection mode.
        list.toggleSelection(QStringLiteral("1"));
        QVERIFY(!list.state().isSelectionMode);
    }

    void formMessagesNameTheSupplierAsReturned()
    {
        SupplierFormNotifier::Sources sources;
        // The request passed in is empty, so the name in the success message can only come from
        // this reply.
        sources.add = [](AddSupplierRequest) {
            SupplierResponse s;
            s.name = QStringLiteral("APEX (as stored)");
            return ready<Result<SupplierResponse>>(Success{s});
        };
        sources.update = [](QString, UpdateSupplierRequest) {
            return ready<Result<SupplierResponse>>(Failure(QStringLiteral("Supplier with this name already exists"), 409));
        };
        sources.remove = [](QString) { return ready<Result<void>>(Success()); };
        SupplierFormNotifier form(sources);
        QVERIFY(await(form.addSupplier(AddSupplierRequest{})));
        QCOMPARE(*form.state().successMessage, QStringLiteral("Supplier \"APEX (as stored)\" added successfully"));
        // The three writes share one form, so their order matters: this failure must clear the
        // add's success message, and the delete below must clear this error.
        QVERIFY(!await(form.updateSupplier(QStringLiteral("s1"), UpdateSupplierRequest{})));
        QCOMPARE(*form.state().errorMessage, QStringLiteral("Supplier with this name already exists"));
        QVERIFY(!form.state().successMessage);
        QVERIFY(!form.state().isLoading);
        QVERIFY(form.state().savedSupplier); // kept from the add
        QVERIFY(await(form.deleteSupplier(QStringLiteral("s1"))));
        QCOMPARE(*form.state().successMessage, QStringLiteral("Supplier deleted"));
        QVERIFY(!form.state().errorMessage);
    }
};

QTEST_GUILESS_MAIN(TestSupplierHolders)
#include "tst_supplier_holders.moc"
