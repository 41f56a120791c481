// The state holders of sales returns and debit notes over stand-in calls whose replies the test
// releases one by one: the quantities chosen and what is sent, the full-return rule, failures that keep
// the user's work, replies that arrive late or after the user has left, and the paged histories.

#include "features/returns/providers/note_list_provider.h"
#include "features/returns/providers/process_debit_note_provider.h"
#include "features/returns/providers/process_return_provider.h"
#include "support/gate.h"

#include <QTest>

#include <deque>
#include <memory>
#include <stdexcept>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// A stand-in call: each call waits until the test answers it.
template <class T>
struct Calls {
    // One suspended call. The answer is optional because the call exists before the test has
    // decided its reply; the gate holds the call back until then.
    struct Pending {
        Gate gate;
        std::optional<Result<T>> answer;
        bool throws = false;
    };
    // A deque, because call() keeps a reference to its own entry while it waits. Appending to a
    // deque leaves references to older entries valid, where a vector could move them. Entries are
    // not removed either, so index n here and in sent is the same call for the whole test.
    std::deque<Pending> pending;
    std::vector<json> sent; // each call's argument as JSON

    // The argument is recorded before the first wait, so a test can check what was sent while the
    // reply is still outstanding. It then waits at the gate and afterwards either throws or
    // returns the stored answer, whichever the test prepared.
    QCoro::Task<Result<T>> call(json argument)
    {
        sent.push_back(std::move(argument));
        Pending& mine = pending.emplace_back();
        co_await mine.gate.pass();
        // Thrown from inside the awaited task, so it surfaces at the holder's co_await as a reply
        // that could not be parsed, not as a Failure result.
        if (mine.throws)
            throw JsonKindError("quantity", "a number");
        co_return *mine.answer;
    }
    // The answer must be stored before the gate opens, since the waiting call reads it as soon as
    // it goes on. The tests check the state straight after this without running an event loop, so
    // they count on the holder's continuation running inside open(). An index with no call behind
    // it throws from at().
    void answer(size_t index, Result<T> result)
    {
        pending.at(index).answer = std::move(result);
        pending.at(index).gate.open();
    }
    void fail(size_t index, const QString& message) { answer(index, Failure(message, 500)); }
    // Leaves the answer empty: the flag is tested first in call(), so the missing answer is not
    // read.
    void throwAt(size_t index)
    {
        pending.at(index).throws = true;
        pending.at(index).gate.open();
    }
};

InvoiceSearchItem hit(const QString& id)
{
    InvoiceSearchItem h;
    h.id = id;
    h.invoiceNumber = id;
    return h;
}

InvoiceDetail invoice(const char* text)
{
    return InvoiceDetail::fromJson(json::parse(text));
}

// The line totals add up to the invoice's 300, so the refund ratio is 1. The paid maxima are 6, 2
// and 5, and only line b has a free unit to give back, which makes it the line for the free
// quantity checks.
const char* kThreeLines = R"({"id":"inv","totalAmount":300,"items":[
    {"medicineId":"a","medicineName":"A","quantity":6,"totalPrice":100},
    {"medicineId":"b","medicineName":"B","quantity":2,"totalPrice":100,"freeQuantity":1},
    {"medicineId":"c","medicineName":"C","quantity":5,"totalPrice":100}]})";

struct SalesRig {
    Calls<std::vector<InvoiceSearchItem>> search;
    Calls<InvoiceDetail> load;
    Calls<CreditNoteResponse> send;
    // Declared after the three calls, so it is destroyed first, while the calls its sources use
    // still exist. The sources capture the rig's address, so a rig must stay where it was built.
    std::unique_ptr<ProcessReturnNotifier> flow;

    SalesRig()
    {
        ProcessReturnNotifier::Sources s;
        s.search = [this](QString q) { return search.call(ss(q)); };
        s.invoice = [this](QString id) { return load.call(ss(id)); };
        s.send = [this](CreateReturnRequest r) { return send.call(r.toJson()); };
        flow = std::make_unique<ProcessReturnNotifier>(std::move(s));
    }
    const ProcessReturnState& state() const { return flow->state(); }

    // The flow on the select step with `text`'s invoice.
    void open(const char* text)
    {
        flow->selectInvoice(hit(QStringLiteral("inv")));
        // Answers the newest load, not the first, so open() also works on a rig that has loaded
        // before: in onlyTheNewestReplyCounts load 0 is already answered and this one is load 1.
        load.answer(load.pending.size() - 1, Success{invoice(text)});
    }
};

// The purchase counterpart of SalesRig, with the same member order for the same reason. Its
// loading step starts from a bare id instead of a search hit.
struct DebitRig {
    Calls<std::vector<PurchaseSearchItem>> search;
    Calls<PurchaseDetail> load;
    Calls<DebitNoteResponse> send;
    std::unique_ptr<ProcessDebitNoteNotifier> flow;

    DebitRig()
    {
        ProcessDebitNoteNotifier::Sources s;
        s.search = [this](QString q) { return search.call(ss(q)); };
        s.purchase = [this](QString id) { return load.call(ss(id)); };
        s.send = [this](CreateDebitNoteRequest r) { return send.call(r.toJson()); };
        flow = std::make_unique<ProcessDebitNoteNotifier>(std::move(s));
    }
    const ProcessDebitNoteState& state() const { return flow->state(); }

    void open(const char* text)
    {
        flow->selectPurchase(QStringLiteral("p"));
        load.answer(load.pending.size() - 1, Success{PurchaseDetail::fromJson(json::parse(text))});
    }
};

// What is left to return: l1 5 units at 10, l2 4 - 1 = 3 at 20 plus 2 free, l3 3 - 3 = 0, l4 2 at
// 5. l2 has no medicineId on purpose, to show what is sent in its place.
const char* kPurchase = R"({"id":"p","purchaseNumber":"PUR-0001","items":[
    {"id":"l1","medicineId":"m1","itemName":"One","quantity":5,"unitCost":10},
    {"id":"l2","itemName":"Two","quantity":4,"returnedQuantity":1,"freeQuantity":2,"unitCost":20},
    {"id":"l3","medicineId":"m3","itemName":"Three","quantity":3,"returnedQuantity":3},
    {"id":"l4","medicineId":"m4","itemName":"Four","quantity":2,"unitCost":5}]})";

// Empty notes are enough, because the paging checks look only at how many arrive.
std::vector<CreditNoteResponse> notes(int n)
{
    return std::vector<CreditNoteResponse>(size_t(n));
}

} // namespace

// Each slot builds its own rigs or list, so no state passes from one test to the next and they can
// run alone or in any order.
class TestReturnHolders : public QObject {
    Q_OBJECT

private slots:
    void salesReturnFromSearchToCreditNote()
    {
        SalesRig rig;
        rig.flow->searchInvoices(QStringLiteral("   "));
        QVERIFY(rig.search.sent.empty());

        rig.flow->searchInvoices(QStringLiteral("INV"));
        QVERIFY(rig.state().isLoading);
        // A successful search without hits is reported through errorMessage, with the query
        // quoted, and still ends the loading.
        rig.search.answer(0, Success{std::vector<InvoiceSearchItem>{}});
        QCOMPARE(*rig.state().errorMessage, QStringLiteral("No invoices found matching \"INV\""));
        QVERIFY(!rig.state().isLoading);

        rig.open(R"({"id":"inv","totalAmount":1062,"items":[
            {"medicineId":"a","medicineName":"A","quantity":10,"totalPrice":500},
            {"medicineId":"b","medicineName":"B","quantity":5,"totalPrice":500,"returnedQuantity":5}]})");
        QCOMPARE(rig.state().step, ReturnFlowStep::selectItems);
        QCOMPARE(rig.state().returnableItems.size(), size_t(1));
        rig.flow->updateQuantity(0, 4);
        // The invoice total is spread over the line totals: 1062 / 1000 = 1.062, times 500 / 10 =
        // 50 per unit gives 53.1, and 4 units give 212.4. The spent line B still counts in the
        // 1000 although it is not offered. The tolerance absorbs floating point error.
        QVERIFY(qAbs(rig.state().totalRefund() - 212.4) < 1e-9);
        QCOMPARE(rig.state().selectedItemCount(), 1);

        rig.flow->processReturn(QString());
        QCOMPARE(rig.state().step, ReturnFlowStep::processing);
        CreditNoteResponse note;
        note.creditNoteNumber = QStringLiteral("CN-0001");
        rig.send.answer(0, Success{note});
        QCOMPARE(rig.state().step, ReturnFlowStep::success);
        QCOMPARE(rig.state().processedReturn->creditNoteNumber, QStringLiteral("CN-0001"));
        // A null QString goes out as an empty JSON text, not as null or a missing key.
        QVERIFY(rig.send.sent[0]["reason"] == json(""));

        rig.flow->reset();
        QCOMPARE(rig.state().step, ReturnFlowStep::search);
        QVERIFY(!rig.state().processedReturn);
    }

    void quantitiesAreClamped_data()
    {
        // One entered value is tried on a paid and on a free quantity. On the sales side line a
        // allows 6 paid units and line b 1 free unit, so 7.5 becomes 6 and 1, while 2.25 is kept
        // as a paid quantity because fractions are allowed.
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("free");
        QTest::newRow("above the maximum") << 7.5 << 6.0 << 1.0;
        QTest::newRow("negative") << -2.0 << 0.0 << 0.0;
        QTest::newRow("a fraction") << 2.25 << 2.25 << 1.0;
    }
    void quantitiesAreClamped()
    {
        QFETCH(double, value);
        QFETCH(double, paid);
        QFETCH(double, free);
        SalesRig sales;
        sales.open(kThreeLines);
        sales.flow->updateQuantity(0, value);
        sales.flow->updateFreeQuantity(1, value);
        sales.flow->updateQuantity(7, 1); // no such line: nothing
        QCOMPARE(sales.state().returnableItems[0].quantityToReturn, paid);
        QCOMPARE(sales.state().returnableItems[1].freeQuantityToReturn, free);

        DebitRig debit;
        debit.open(kPurchase);
        debit.flow->updateItemQuantity(0, value);
        debit.flow->updateItemFreeQuantity(1, value);
        debit.flow->updateItemQuantity(-1, 1);
        // The expected values are written for the sales limit of 6, but l1 has only 5 units, so
        // 7.5 ends at 5 here.
        QCOMPARE(debit.state().returnableItems[0].quantityToReturn, std::min(paid, 5.0));
        // Worked out from the entered value because the limit differs: l2 has 2 free units, so
        // both 7.5 and 2.25 end at 2, and -2 at 0.
        QCOMPARE(debit.state().returnableItems[1].freeQuantityToReturn, std::min(value < 0 ? 0.0 : value, 2.0));
    }

    void onlySelectedLinesAreSentAndAFailureKeepsThem()
    {
        SalesRig rig;
        rig.open(kThreeLines);
        rig.flow->processReturn(QStringLiteral("x"));
        QCOMPARE(*rig.state().errorMessage, QStringLiteral("Please select at least 1 item to return."));
        QVERIFY(rig.send.sent.empty());

        // A line with free units alone counts as chosen, so b is sent with a paid quantity of 0
        // while the untouched a is left out.
        rig.flow->updateFreeQuantity(1, 1);
        rig.flow->updateQuantity(2, 2);
        rig.flow->processReturn(QStringLiteral("  Expired "));
        // Comparing the whole text also fixes the key order, the numbers written as 0.0 and 2.0,
        // and the reason sent with its spaces untrimmed.
        QCOMPARE(rig.send.sent[0].dump(),
                 std::string(R"({"originalInvoiceId":"inv","reason":"  Expired ","items":[)"
                             R"({"medicineId":"b","quantityToReturn":0.0,"freeQuantityToReturn":1.0},)"
                             R"({"medicineId":"c","quantityToReturn":2.0,"freeQuantityToReturn":0.0}]})"));
        // The status 200 makes no difference: the result being a Failure is what returns the flow
        // to the select step.
        rig.send.answer(0, Failure(QStringLiteral("Failed to process return"), 200));
        QCOMPARE(rig.state().step, ReturnFlowStep::selectItems);
        QCOMPARE(*rig.state().errorMessage, QStringLiteral("Failed to process return"));
        QVERIFY(!rig.state().isLoading);
        QCOMPARE(rig.state().returnableItems[2].quantityToReturn, 2.0);

        // The message stays with the search step until the next search.
        rig.flow->backToSearch();
        QCOMPARE(*rig.state().errorMessage, QStringLiteral("Failed to process return"));
        QVERIFY(rig.state().returnableItems.empty());
    }

    void onlyTheNewestReplyCounts()
    {
        SalesRig rig;
        rig.flow->searchInvoices(QStringLiteral("ab"));
        rig.flow->searchInvoices(QStringLiteral("abc"));
        // The replies come in reverse order: the second search is answered first, then the first
        // one, whose hit must not replace the newer list.
        rig.search.answer(1, Success{std::vector<InvoiceSearchItem>{hit(QStringLiteral("new"))}});
        rig.search.answer(0, Success{std::vector<InvoiceSearchItem>{hit(QStringLiteral("old"))}});
        QCOMPARE(rig.state().searchResults.size(), size_t(1));
        QCOMPARE(rig.state().searchResults[0].id, QStringLiteral("new"));
        QCOMPARE(rig.state().searchQuery, QStringLiteral("abc"));

        // An invoice answered after the user went back opens nothing, and nothing is left loading.
        rig.flow->selectInvoice(hit(QStringLiteral("inv")));
        // Going back has to end the loading itself, because the reply of the abandoned load is
        // ignored when it comes and cannot do it.
        rig.flow->backToSearch();
        QVERIFY(!rig.state().isLoading);
        rig.load.answer(0, Success{invoice(kThreeLines)});
        QCOMPARE(rig.state().step, ReturnFlowStep::search);
        QVERIFY(!rig.state().selectedInvoice);

        // A credit note answered after a reset shows no success.
        rig.open(kThreeLines);
        // Without a quantity processReturn would stop at its message and send nothing, and the
        // later answer to send 0 would find no call.
        rig.flow->updateQuantity(0, 1);
        rig.flow->processReturn(QString());
        rig.flow->reset();
        rig.send.answer(0, Success{CreditNoteResponse{}});
        QCOMPARE(rig.state().step, ReturnFlowStep::search);
        QVERIFY(!rig.state().processedReturn);

        DebitRig debit;
        debit.flow->searchPurchases(QStringLiteral("pu"));
        debit.flow->searchPurchases(QStringLiteral(" p ")); // too short: clears, and the running search is dropped
        // The length is taken after trimming: " p " counts as one character and is too short,
        // while "pu" with two was sent. The count stays at 1, so the short query made no call.
        QCOMPARE(debit.search.sent.size(), size_t(1));
        QVERIFY(!debit.state().isSearching);
        debit.search.answer(0, Success{std::vector<PurchaseSearchItem>(3)});
        QVERIFY(debit.state().searchResults.empty());
        debit.flow->searchPurchases(QStringLiteral("  pur  "));
        QVERIFY(debit.search.sent[1] == json("pur"));
    }

    void aReplyThatCannotBeReadEndsTheWait()
    {
        SalesRig rig;
        rig.flow->searchInvoices(QStringLiteral("INV"));
        rig.search.throwAt(0);
        QVERIFY(!rig.state().isLoading);
        // The exception is caught in the holder and its text becomes the message, so the user sees
        // why it failed instead of a search that keeps loading.
        QCOMPARE(*rig.state().errorMessage, QStringLiteral("quantity is not a number"));

        DebitRig debit;
        debit.flow->selectPurchase(QStringLiteral("p"));
        debit.load.throwAt(0);
        // Loading a purchase is shown through isSearching too, so a failed load must clear it, and
        // the step stays at search.
        QVERIFY(!debit.state().isSearching);
        QCOMPARE(debit.state().step, DebitNoteFlowStep::search);
        QVERIFY(debit.state().errorMessage);
    }

    void debitNoteFullReturnRule()
    {
        DebitRig rig;
        rig.open(kPurchase);
        // The spent line is not offered; the one with free goods is.
        QCOMPARE(rig.state().returnableItems.size(), size_t(3));
        QCOMPARE(rig.state().returnableItems[1].medicineId, kZeroUuid);

        rig.flow->submitDebitNote(QStringLiteral("Damaged Stock"));
        QVERIFY(rig.send.sent.empty()); // nothing chosen: nothing sent

        rig.flow->setAllMax();
        QCOMPARE(rig.state().itemsWithReturn(), 3);
        // 50 + 60 + 10 = 120. setAllMax also takes l2's two free units, which add nothing to the
        // total.
        QCOMPARE(rig.state().returnTotal(), 5 * 10.0 + 3 * 20.0 + 2 * 5.0);
        rig.flow->submitDebitNote(QStringLiteral("Damaged Stock"));
        // With every offered line at its maximum the items are sent as an empty list, which stands
        // for a full return. The maxima are what is left, so l2 with one unit returned earlier and
        // the spent l3 do not prevent it.
        QVERIFY(rig.send.sent[0]["items"] == json::array());
        rig.send.fail(0, QStringLiteral("Server error (500)"));
        QCOMPARE(rig.state().step, DebitNoteFlowStep::selectItems);
        QCOMPARE(*rig.state().errorMessage, QStringLiteral("Server error (500)"));

        // One line lowered: every chosen line is sent with its quantities.
        rig.flow->updateItemQuantity(0, 4);
        rig.flow->submitDebitNote(QStringLiteral("Other"));
        const json items = rig.send.sent[1]["items"];
        QCOMPARE(items.size(), size_t(3));
        QCOMPARE(items[0].dump(), std::string(R"({"purchaseItemId":"l1","medicineId":"m1","quantityToReturn":4.0,"freeQuantityToReturn":0.0})"));
        QVERIFY(items[1]["medicineId"] == json("00000000-0000-0000-0000-000000000000"));
        QVERIFY(items[1]["freeQuantityToReturn"] == json(2.0));
        rig.send.answer(1, Success{DebitNoteResponse{}});
        QCOMPARE(rig.state().step, DebitNoteFlowStep::success);

        DebitRig spent;
        // A purchase with nothing left still moves to the select step, with no lines and a
        // message, instead of staying in the search.
        spent.open(R"({"id":"p","items":[{"id":"l","quantity":2,"returnedQuantity":2}]})");
        QCOMPARE(spent.state().step, DebitNoteFlowStep::selectItems);
        QVERIFY(spent.state().returnableItems.empty());
        QCOMPARE(*spent.state().errorMessage, QStringLiteral("This purchase has already been fully returned."));
    }

    void historyPages()
    {
        // Declared before the list so that it, and the page log below, outlive the list whose
        // loader refers to both.
        Calls<std::vector<CreditNoteResponse>> pages;
        std::vector<int> asked;
        CreditNoteListNotifier list([&](int page) {
            asked.push_back(page);
            return pages.call(json(page));
        });
        list.loadNextPage();
        QCOMPARE(asked, std::vector<int>{1});
        list.loadFirstPage(); // a load is running: nothing
        QCOMPARE(asked.size(), size_t(1));
        // A full page of 50 means there may be more; the 49 notes answered later mean the end.
        pages.answer(0, Success{notes(50)});
        QVERIFY(list.state().hasMore);
        QCOMPARE(list.state().currentPage, 1);

        list.loadNextPage();
        // A failed page keeps the 50 notes already shown and does not advance currentPage, so the
        // next try asks for page 2 again, as the log 1, 2, 2 shows.
        pages.fail(1, QStringLiteral("Failed to load returns"));
        QCOMPARE(list.state().items.size(), size_t(50));
        QCOMPARE(*list.state().errorMessage, QStringLiteral("Failed to load returns"));
        list.loadNextPage();
        QCOMPARE(asked, (std::vector<int>{1, 2, 2}));
        pages.answer(2, Success{notes(49)});
        QCOMPARE(list.state().items.size(), size_t(99));
        QVERIFY(!list.state().hasMore);
        list.loadNextPage();
        QCOMPARE(asked.size(), size_t(3));

        // A first-page load empties the list at once, before its reply, and works although hasMore
        // is false.
        list.loadFirstPage();
        QVERIFY(list.state().items.empty());
        QVERIFY(list.state().isLoading);
        pages.answer(3, Success{notes(0)});
        QVERIFY(!list.state().hasMore);
        QVERIFY(!list.state().isLoading);
        QCOMPARE(list.state().currentPage, 1);

        // A reload (Refresh, a new note made) while a next page comes starts at once: the page is dropped.
        list.loadFirstPage();
        pages.answer(4, Success{notes(50)});
        list.loadNextPage();
        QCOMPARE(asked, (std::vector<int>{1, 2, 2, 1, 1, 2}));
        // Unlike the call ignored earlier, when page 1 itself was loading, this one finds page 2
        // running and replaces it.
        list.loadFirstPage();
        QCOMPARE(asked, (std::vector<int>{1, 2, 2, 1, 1, 2, 1}));
        QVERIFY(list.state().items.empty());
        // The dropped page must neither add its 50 notes nor end the loading, which now belongs to
        // the reload still waiting as call 6.
        pages.answer(5, Success{notes(50)});
        QVERIFY(list.state().items.empty());
        QVERIFY(list.state().isLoading);
        pages.answer(6, Success{notes(3)});
        QCOMPARE(list.state().items.size(), size_t(3));
        QCOMPARE(list.state().currentPage, 1);
        QVERIFY(!list.state().isLoading);
    }
};

// Runs with a core application only, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestReturnHolders)
#include "tst_return_holders.moc"
