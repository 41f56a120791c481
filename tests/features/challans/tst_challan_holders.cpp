// The challan holders. The lists over stand-in calls the test answers one by one: pages, the summary
// figures, and a load asked for while one runs, which is loaded once more instead of being lost. The
// detail and the form against the stand-in server: cancel, validation, what a save sends, an edit that
// keeps its date, a form made from an invoice, and a save the server stored without answering it.

#include "features/challans/providers/challan_form_provider.h"
#include "features/challans/providers/challan_list_provider.h"
#include "features/challans/services/challan_service.h"
#include "models/medicine_list_item_dto.h"
#include "support/await.h"
#include "support/gate.h"
#include "support/mock_clock.h"
#include "support/settle.h"
#include "support/signed_in_api.h"
#include "support/signed_in_server.h"

#include <QTest>

#include <deque>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// A stand-in call: each waits until the test answers it.
template <class T>
struct Calls {
    // One call that has been made but not answered. The answer is optional because there is none
    // until the test supplies it, and the gate keeps the caller from reading it before then.
    struct Pending {
        Gate gate;
        std::optional<Result<T>> answer;
    };
    // A deque and not a vector, because a suspended call holds a reference to its entry. Adding at
    // the end of a deque leaves references to the others valid, whereas a growing vector would
    // move them away.
    std::deque<Pending> pending;
    QStringList sent; // each call's arguments, joined by "|"

    // The text is taken by value, so it lives in the coroutine and not with the caller. The part
    // up to the gate runs at once, which lets a test look at `sent` right after the action that
    // caused the call.
    QCoro::Task<Result<T>> call(QString arguments)
    {
        // Both lists grow together, so the text at index n belongs to the call that answer(n, ...)
        // completes.
        sent << arguments;
        Pending& mine = pending.emplace_back();
        co_await mine.gate.pass();
        co_return *mine.answer;
    }
    // Completes the call of that index, counted from 0 in the order of sending. Calls may be
    // answered in another order than they came, and at() throws for one that was not made, so a
    // missing request cannot pass unnoticed.
    void answer(size_t index, Result<T> result)
    {
        // The answer has to be in place before the gate opens: opening can resume the waiting
        // call, which reads the answer straight away.
        pending.at(index).answer = std::move(result);
        pending.at(index).gate.open();
    }
};

// Makes rows that share a status and a value and differ by id: rows(3, "a") gives a0, a1 and a2.
// Different prefixes let a test tell which reply a shown row came from.
std::vector<ChallanListItem> rows(int count, const QString& prefix, const QString& status = QStringLiteral("Active"),
                                  double value = 10)
{
    std::vector<ChallanListItem> list;
    for (int i = 0; i < count; ++i) {
        ChallanListItem row;
        row.id = row.challanNumber = prefix + QString::number(i);
        row.status = status;
        row.totalValue = value;
        list.push_back(row);
    }
    return list;
}

// Sets only what the incoming list's figures are built from, the status and the value, together
// with an id.
IncomingChallanListItem incoming(const QString& id, ReconciliationStatus status, double value)
{
    IncomingChallanListItem row;
    row.id = id;
    row.reconciliationStatus = status;
    row.totalValue = value;
    return row;
}

// Keeps the order of the rows, so comparing the result checks their sequence as well as their
// number.
QStringList idsOf(const std::vector<ChallanListItem>& list)
{
    QStringList ids;
    for (const ChallanListItem& row : list)
        ids << row.id;
    return ids;
}

} // namespace

// The server, client and repository are shared by all tests of the class, while each test makes
// its own notifiers. The members are declared in order of dependence, so they are destroyed the
// other way round, with the repository going before the client it uses.
class TestChallanHolders : public QObject {
    Q_OBJECT

    SignedInServer server;
    std::unique_ptr<SignedInApi> client;
    std::unique_ptr<ChallanRepository> repo;

    // The notifier gets functions that fetch the repository and the client, not the objects
    // themselves. They reach both through this fixture, so a form must not outlive it.
    std::unique_ptr<ChallanFormNotifier> makeForm()
    {
        return std::make_unique<ChallanFormNotifier>([this]() -> ChallanRepository& { return *repo; },
                                                     [this]() -> ApiClient& { return *client->api; });
    }

    // A form of one valid line for `recipient`.
    void fill(ChallanFormNotifier& form, const QString& recipient)
    {
        form.addItem();
        form.updateItemField(0, QStringLiteral("medicineName"), QStringLiteral("Dolo 650"));
        form.updateItemField(0, QStringLiteral("quantity"), 2.0);
        form.updateItemField(0, QStringLiteral("unitPrice"), 30.0);
        form.updateRecipient({.name = recipient});
    }

    // Asks for the total the server states, not the number of rows it returned, so the result does
    // not depend on the page size. Tests compare it before and after a save to tell an update from
    // a new challan.
    int outgoingCount() { return int(server.send("GET", QStringLiteral("/api/challan?pageSize=500")).json()["totalCount"].get<qint64>()); }

private slots:
    void initTestCase()
    {
        // The client and the repository are made only after the server has started. On failure the
        // function ends here and leaves both empty.
        QVERIFY2(server.start(), qPrintable(server.problem()));
        client = std::make_unique<SignedInApi>(*server);
        repo = std::make_unique<ChallanRepository>(*client->api);
    }
    // Answers prepared by one test must not reach the next one, which uses the same server.
    void init() { QVERIFY(server->resetControls()); }

    void listPagesAndSummary()
    {
        Calls<std::vector<ChallanListItem>> calls;
        // Records the three arguments as one text such as "1||All" for page 1, no search and all
        // statuses. The calls are declared before the notifier, so they are still there when it is
        // destroyed.
        ChallanListNotifier list([&](int page, QString search, QString status) {
            return calls.call(QStringLiteral("%1|%2|%3").arg(page).arg(search, status));
        });
        // Nothing was asked for yet: creating the notifier starts the first load by itself.
        QCOMPARE(calls.sent, QStringList{"1||All"});
        QVERIFY(list.state().isLoading);
        // 23 rows of 10, one of 50 whose status is written in small letters and a cancelled one of
        // 70 make a page of 25, and each kind is there for the figures below.
        auto first = rows(23, QStringLiteral("a"));
        auto odd = rows(1, QStringLiteral("lower"), QStringLiteral("active"), 50);
        auto cancelled = rows(1, QStringLiteral("c"), QStringLiteral("Cancelled"), 70);
        first.insert(first.end(), odd.begin(), odd.end());
        first.insert(first.end(), cancelled.begin(), cancelled.end());
        calls.answer(0, Success{first});
        // 25 rows are held but 24 are counted: "active" counts in spite of its small letter, the
        // cancelled one does not. The value leaves it out too, so it is 230 + 50 = 280 and not
        // 350.
        QCOMPARE(list.state().totalChallans(), 24);
        QCOMPARE(list.state().totalValue(), 23 * 10.0 + 50);

        list.loadNextPage();
        list.loadNextPage(); // while the second page loads: dropped
        // The first load and one for page 2. Had the second request not been dropped, page 2 or 3
        // would have been asked for while the first answer was outstanding.
        QCOMPARE(calls.sent.size(), 2);
        // Ten rows are fewer than the first page had, yet the list still asks for a third. A short
        // page is not taken as the end; the empty one that follows is.
        calls.answer(1, Success{rows(10, QStringLiteral("b"))});
        list.loadNextPage();
        calls.answer(2, Success{std::vector<ChallanListItem>{}});
        // 25 from the first page and 10 from the second. The empty third page adds no rows but
        // still moves the page number to 3.
        QCOMPARE(list.state().items.size(), size_t(35));
        QCOMPARE(list.state().currentPage, 3);
        QVERIFY(!list.state().hasMore && !list.state().isLoading);
        list.loadNextPage();
        QCOMPARE(calls.sent.size(), 3);

        // The filter it has asks nothing; the same search text asks again. A failure keeps the rows.
        list.setFilter(QStringLiteral("All"));
        QCOMPARE(calls.sent.size(), 3);
        // The search text was empty before and is empty now, yet a load starts, unlike with the
        // unchanged filter above. This gives the user a way to ask again.
        list.setSearchQuery(QString());
        QCOMPARE(calls.sent.last(), QStringLiteral("1||All"));
        calls.answer(3, Failure(QStringLiteral("down")));
        QCOMPARE(list.state().items.size(), size_t(35));
        QVERIFY(!list.state().isLoading);

        list.setFilter(QStringLiteral("Cancelled"));
        QCOMPARE(calls.sent.last(), QStringLiteral("1||Cancelled"));
        // Two rows are shown, and both figures are 0 because cancelled challans are left out of
        // them even when they are all the list holds.
        calls.answer(4, Success{rows(2, QStringLiteral("x"), QStringLiteral("Cancelled"), 70)});
        QCOMPARE(list.state().totalChallans(), 0);
        QCOMPARE(list.state().totalValue(), 0.0);
    }

    // A search typed while a load runs: the rows shown are the newer search's, not the older one's.
    void loadAskedDuringALoadRunsOnceMore()
    {
        Calls<std::vector<ChallanListItem>> calls;
        ChallanListNotifier list([&](int page, QString search, QString status) {
            return calls.call(QStringLiteral("%1|%2|%3").arg(page).arg(search, status));
        });
        // The first load, started by the notifier itself, is still unanswered. Neither of the two
        // searches may be sent yet, only remembered.
        list.setSearchQuery(QStringLiteral("ci"));
        list.setSearchQuery(QStringLiteral("city"));
        QCOMPARE(calls.sent.size(), 1);
        // Answers the load made before any search. Its rows fit the old question, so they have to
        // be dropped and the remembered search sent in their place.
        calls.answer(0, Success{rows(3, QStringLiteral("everyone"))});
        QVERIFY(list.state().isLoading);
        QVERIFY(list.state().items.empty()); // the stale page was set aside
        // One more load follows, not two: "ci" was overtaken by "city" and is never sent. The
        // repeat uses the search as it is when the running load ends.
        QCOMPARE(calls.sent, QStringList({"1||All", "1|city|All"}));
        calls.answer(1, Success{rows(1, QStringLiteral("city"))});
        QCOMPARE(idsOf(list.state().items), QStringList{"city0"});
        QVERIFY(!list.state().isLoading);
        QCOMPARE(calls.sent.size(), 2);

        // A refresh asked during a load more (a challan deleted meanwhile) reloads from page 1.
        list.loadNextPage();
        // Page 2 is still on its way. Adding it to the list would mix rows from before and after
        // the change, so its reply is to be set aside.
        list.loadFirstPage();
        // The reply to page 2 is what sets the remembered refresh going, which then asks for page
        // 1 with the search still in force.
        calls.answer(2, Success{rows(1, QStringLiteral("old"))});
        QCOMPARE(calls.sent.last(), QStringLiteral("1|city|All"));
        calls.answer(3, Success{std::vector<ChallanListItem>{}});
        // Neither the late "old0" nor the earlier "city0" is left, so the refresh replaced the
        // rows and did not add to them.
        QVERIFY(list.state().items.empty());
    }

    void incomingFiguresAndReloads()
    {
        Calls<std::vector<IncomingChallanListItem>> lists;
        Calls<bool> removes;
        Calls<ChallanDetail> updates;
        IncomingChallanNotifier::Sources sources;
        // Each source only notes its argument and waits for the test. That lets a delete finish
        // while a list load is still open, an order a real server would not give reliably.
        sources.list = [&](QString status) { return lists.call(status); };
        sources.remove = [&](QString id) { return removes.call(id); };
        // The changed fields are ignored and only the id is recorded. What matters here is how the
        // notifier treats the reply.
        sources.update = [&](QString id, json) { return updates.call(id); };
        sources.unreconcile = [&](QString id) { return removes.call(id); };
        IncomingChallanNotifier notifier(sources);
        QCOMPARE(lists.sent, QStringList{"All"});
        // Made from JSON without a status. It is expected to count as pending, so the figure below
        // is 2, from "a" and "d", although only "a" says so.
        const IncomingChallanListItem absent = IncomingChallanListItem::fromJson(json{{"id", "d"}, {"totalValue", 50}});
        lists.answer(0, Success{std::vector{incoming("a", ReconciliationStatus::pending, 100),
                                            incoming("b", ReconciliationStatus::matched, 200),
                                            incoming("c", ReconciliationStatus::discrepancy, 300), absent}});
        QCOMPARE(notifier.state().pendingCount, 2);
        // 100 + 200 + 300 + 50. Unlike the pending figure, the value takes in the rows of each
        // status.
        QCOMPARE(notifier.state().totalValue, 650.0);

        notifier.setFilter(QStringLiteral("All"));
        QCOMPARE(lists.sent.size(), 1);

        // A failed update reaches the caller and reloads nothing.
        auto failedUpdate = notifier.updateIncomingChallan(QStringLiteral("a"), json::object());
        // The update is already waiting when it is answered, so the await that follows finds a
        // finished task and passes the server's message on to the caller.
        updates.answer(0, Failure(QStringLiteral("Stock locked"), 409));
        QCOMPARE(await(std::move(failedUpdate)).failure().message, QStringLiteral("Stock locked"));
        QCOMPARE(lists.sent.size(), 1);

        // A delete while a filter's load runs: the list loads once more and the row is gone.
        notifier.setFilter(QStringLiteral("Pending"));
        auto deleted = notifier.deleteIncomingChallan(QStringLiteral("a"));
        // The delete succeeds while the "Pending" load is open, so a reload is owed but cannot
        // start yet; the number of list calls stays at 2.
        removes.answer(0, Success{true});
        QVERIFY(await(std::move(deleted)).isSuccess());
        QCOMPARE(lists.sent.size(), 2);
        // This reply was asked for before the delete and still holds the deleted "a". Showing it
        // would bring the row back, so it is dropped and the same filter is asked for again.
        lists.answer(1, Success{std::vector{incoming("a", ReconciliationStatus::pending, 100)}});
        QCOMPARE(lists.sent, QStringList({"All", "Pending", "Pending"}));
        // The four rows of the first load stay on screen until the repeated load answers.
        QCOMPARE(notifier.state().challans.size(), size_t(4)); // the stale reply is not shown
        lists.answer(2, Success{std::vector<IncomingChallanListItem>{}});
        QVERIFY(notifier.state().challans.empty());
        QCOMPARE(notifier.state().pendingCount, 0);
        QVERIFY(!notifier.state().isLoading);
    }

    void detailCancelsAndKeepsWhatFailed()
    {
        auto form = makeForm();
        fill(*form, QStringLiteral("Ward 4"));
        QVERIFY(await(form->saveChallan()));
        // The id is taken from the server's search, since saveChallan() reports only whether it
        // succeeded. The blank in the name is written as %20 because this is a raw path.
        const QString id = qs(server.send("GET", QStringLiteral("/api/challan?search=Ward%204")).json()["items"][0]["id"].get<std::string>());

        // The notifier loads the challan on its own when it is made, so waiting for the network is
        // enough to have it.
        ChallanDetailNotifier detail(id, [this]() -> ChallanRepository& { return *repo; });
        QVERIFY(settleNetwork());
        QVERIFY(detail.state().challan && detail.state().challan->isActive());

        // The prepared failure meets the next GET of a challan only. The reload must set the
        // message without clearing the challan it already holds.
        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/challan/"), 503, R"({"message":"Server busy"})", QStringLiteral("GET"))));
        await(detail.loadChallan());
        QCOMPARE(detail.state().errorMessage, std::optional<QString>(QStringLiteral("Server busy")));
        QCOMPARE(detail.state().challan->id, id); // the challan shown before stays

        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/challan/"), 409, R"({"message":"Already delivered"})", QStringLiteral("PATCH"))));
        const auto refused = await(detail.cancelChallan());
        QCOMPARE(refused.failure().message, QStringLiteral("Already delivered"));
        // A refused cancel has to leave the challan active: its status may change only once the
        // server has agreed.
        QVERIFY(detail.state().challan->isActive());

        // The prepared refusal was used up by the attempt before, so this one reaches the server
        // and goes through.
        QVERIFY(await(detail.cancelChallan()).isSuccess());
        QVERIFY(settleNetwork());
        QVERIFY(!detail.state().challan->isActive());
        // The "Server busy" message of the earlier failed load must not stand beside a challan
        // that has since been loaded and changed.
        QVERIFY(!detail.state().errorMessage);
        QVERIFY(await(detail.deleteChallan()).isSuccess());
    }

    void validationComesFirstAndSendsNothing()
    {
        auto form = makeForm();
        form->addItem();
        // Sets the counters to zero, so the check for 0 requests below covers exactly the three
        // refused saves.
        QVERIFY(server->clearRequestCounts());
        // The form has a blank line and no recipient, so both rules are broken. The message tells
        // that the line is checked first.
        QVERIFY(!await(form->saveChallan()));
        QCOMPARE(form->state().errorMessage, std::optional<QString>(QStringLiteral("Add at least one valid item")));
        form->updateItemField(0, QStringLiteral("medicineName"), QStringLiteral("Dolo"));
        form->updateItemField(0, QStringLiteral("quantity"), 1.0);
        form->updateItemField(0, QStringLiteral("unitPrice"), 10.0);
        QVERIFY(!form->state().errorMessage); // every change clears it
        QVERIFY(!await(form->saveChallan()));
        QCOMPARE(form->state().errorMessage, std::optional<QString>(QStringLiteral("Recipient name is required")));
        form->updateRecipient({.name = QStringLiteral("   ")});
        QVERIFY(!await(form->saveChallan()));
        QCOMPARE(form->state().errorMessage, std::optional<QString>(QStringLiteral("Recipient name is required")));
        // None of the saves above got past the form's own checks, so the server must not have seen
        // a single request.
        QCOMPARE(server->requestCount(QStringLiteral("/api/challan")), 0);
        form->updateItemField(3, QStringLiteral("quantity"), 9.0); // no such line
        QCOMPARE(form->state().items[0].quantity, 1.0);
    }

    void whatASaveSends_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QVariant>("sentOther"); // null: JSON null
        // The reason decides, not the text: what was typed for "Others" is held back when another
        // reason is chosen and goes out as null.
        QTest::newRow("Supply drops the other reason") << "Supply" << "typed anyway" << QVariant();
        QTest::newRow("Others, trimmed") << "Others" << "  Exhibition  " << QVariant(QStringLiteral("Exhibition"));
        // An empty string is not the same as null here. With "Others" chosen the field is sent as
        // text even when nothing was typed, so the expected value must be a QString and not a bare
        // QVariant.
        QTest::newRow("Others, empty") << "Others" << "" << QVariant(QString(""));
    }
    void whatASaveSends()
    {
        QFETCH(QString, reason);
        QFETCH(QString, other);
        QFETCH(QVariant, sentOther);
        // Fixes the time, so the date in the request can be compared exactly. It must be set
        // before the body is built, which reads the clock.
        MockClock clock(QDateTime(QDate(2027, 3, 1), QTime(10, 0), Qt::UTC));
        auto form = makeForm();
        form->addItem();
        form->addItem();
        form->updateItemField(0, QStringLiteral("medicineName"), QStringLiteral("Dolo"));
        form->updateItemField(0, QStringLiteral("quantity"), 1.0);
        form->updateItemField(0, QStringLiteral("unitPrice"), 10.0);
        form->updateItemField(1, QStringLiteral("medicineName"), QStringLiteral("Free sample"));
        // This line has a name and a quantity but no price, which makes it invalid. One such line
        // beside a valid one does not stop the save; it is simply not sent.
        form->updateItemField(1, QStringLiteral("quantity"), 1.0);
        form->updateRecipient({.name = QStringLiteral(" City Clinic "), .phone = QStringLiteral(" 98200 ")});
        form->updateTransport({.mode = QStringLiteral(" Road "), .vehicleNumber = QStringLiteral(" MH01 AB 1234 ")});
        form->setReason(reason);
        form->setOtherReason(other);
        // Builds the request without sending it, so these checks need no reply from the server.
        const json body = form->requestBody();
        QCOMPARE(body["items"].size(), size_t(1)); // the line without a price is left out
        QCOMPARE(body["recipientName"].get<std::string>(), std::string("City Clinic"));
        QCOMPARE(body["recipientPhone"].get<std::string>(), std::string("98200"));
        // The mode goes out with its blanks, while the name, phone and vehicle number around it
        // are trimmed. The check pins this difference down.
        QCOMPARE(body["transportMode"].get<std::string>(), std::string(" Road "));
        QCOMPARE(body["vehicleNumber"].get<std::string>(), std::string("MH01 AB 1234"));
        QCOMPARE(body["challanDate"].get<std::string>(), std::string("2027-03-01T10:00:00.000Z"));
        if (sentOther.isNull())
            QVERIFY(body["otherReason"].is_null());
        else
            QCOMPARE(qs(body["otherReason"].get<std::string>()), sentOther.toString());
    }

    void pickedMedicinesAndTotals()
    {
        auto form = makeForm();
        form->addItem();
        MedicineListItemDto picked;
        picked.id = QStringLiteral("m1");
        picked.name = QStringLiteral("Azee 500");
        picked.purchasePrice = 42.5;
        // 5 March was chosen so that day and month differ: the form has to write it day first, as
        // 05/03/2027.
        picked.expiryDate = QDateTime(QDate(2027, 3, 5), QTime(0, 0));
        form->addPrefilledItem(picked);
        QCOMPARE(form->state().items.size(), size_t(1)); // the blank starter line gave way
        const ChallanFormItem& first = form->state().items[0];
        QCOMPARE(first.expiryDate, std::optional<QString>(QStringLiteral("05/03/2027")));
        // The picked medicine names no unit, so the line falls back to "Strip".
        QCOMPARE(first.unit, QStringLiteral("Strip"));
        QCOMPARE(first.unitPrice, 42.5);
        QCOMPARE(first.quantity, 1.0);
        // The same medicine again makes a second line and does not raise the quantity of the
        // first. Only a blank starter line gives way to a pick.
        form->addPrefilledItem(picked);
        QCOMPARE(form->state().items.size(), size_t(2));

        form->reset();
        form->addItem();
        form->addItem();
        form->updateItemField(0, QStringLiteral("quantity"), 2.0);
        form->updateItemField(0, QStringLiteral("unitPrice"), 50.0);
        form->updateItemField(0, QStringLiteral("tradeDiscountPct"), 10.0);
        form->updateItemField(0, QStringLiteral("gstPercent"), 12.0);
        form->updateItemField(1, QStringLiteral("quantity"), 1.0);
        form->updateItemField(1, QStringLiteral("unitPrice"), 100.0);
        form->updateItemField(1, QStringLiteral("gstPercent"), 5.0);
        // The first line is 2 × 50 = 100, less 10 % is 90; with the second line's 100 that makes
        // 190. These sums are compared with a tolerance, as decimal fractions are not exact in a
        // double.
        QVERIFY(qFuzzyCompare(form->state().subTotal(), 190.0));
        // 12 % of 90 is 10.8 and 5 % of 100 is 5, so each line is taxed at its own rate and after
        // its own discount.
        QVERIFY(qFuzzyCompare(form->state().totalGst(), 15.8));
        QVERIFY(qFuzzyCompare(form->state().grandTotal(), 205.8));
        form->removeItem(5);
        form->removeItem(0);
        QCOMPARE(form->state().items.size(), size_t(1));
    }

    // An edit sends the time of saving and updates that challan; after a reset the form creates anew.
    void editSendsTheTimeOfSavingThenResetCreates()
    {
        MockClock clock(QDateTime(QDate(2027, 4, 2), QTime(11, 30), Qt::UTC));
        // This challan has an old date and no transport mode. The first must give way to the time
        // of saving, and the second is filled with "Road" when the form loads it.
        const json stored{{"recipientName", "Lake Clinic"}, {"challanDate", "2026-11-20T06:30:00.000Z"},
                          {"items", json::array({json{{"medicineName", "Dolo"}, {"quantity", 3}, {"unitPrice", 20.0}}})}};
        const auto made = server.sendJson("POST", QStringLiteral("/api/challan"), stored);
        QCOMPARE(made.status, 201);
        const QString id = qs(made.json()["id"].get<std::string>());

        auto form = makeForm();
        await(form->loadForEdit(id));
        QCOMPARE(form->state().transportMode, QStringLiteral("Road"));
        QCOMPARE(form->state().items.size(), size_t(1));
        form->updateItemField(0, QStringLiteral("quantity"), 4.0);
        const int before = outgoingCount();
        QVERIFY(await(form->saveChallan()));
        const json after = server.send("GET", QStringLiteral("/api/challan/") + id).json();
        QCOMPARE(after["challanDate"].get<std::string>(), std::string("2027-04-02T11:30:00.000Z"));
        QCOMPARE(after["items"][0]["quantity"].get<double>(), 4.0);
        // The same number as before the save shows that the changed quantity went into the
        // existing challan and not into a new one.
        QCOMPARE(outgoingCount(), before);

        form->reset();
        // The kept id is what makes a save an update. If a reset left it behind, the next new
        // challan would overwrite this one.
        QVERIFY(!form->state().editingChallanId);
        fill(*form, QStringLiteral("Hill Pharmacy"));
        QVERIFY(await(form->saveChallan()));
        QCOMPARE(outgoingCount(), before + 1);

        // A failed edit load keeps the id: the save that follows updates that challan.
        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/challan/"), 404, {}, QStringLiteral("GET"))));
        form->reset();
        // The reply is a 404 without a body, so the message is made from the status. The form
        // keeps the id although it could not load the challan.
        await(form->loadForEdit(id));
        QCOMPARE(form->state().errorMessage, std::optional<QString>(QStringLiteral("Server error 404")));
        QCOMPARE(form->state().editingChallanId, std::optional<QString>(id));
    }

    // The server stored the challan but answered 201 (create) or 200 (update) without it: saved all the
    // same, no message (asked again, the user would store it twice).
    void savedWithoutABodyIsSaved_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("status");
        QTest::newRow("create 201") << "POST" << 201;
        QTest::newRow("update 200") << "PUT" << 200;
    }
    void savedWithoutABodyIsSaved()
    {
        QFETCH(QString, method);
        QFETCH(int, status);
        auto form = makeForm();
        // An update needs a stored challan loaded into the form first, which has to happen before
        // the empty answer is prepared below. For a new challan, filling the form is enough.
        if (method == QLatin1String("PUT")) {
            const json stored{{"recipientName", "Lake Clinic"},
                              {"items", json::array({json{{"medicineName", "Dolo"}, {"quantity", 3}, {"unitPrice", 20.0}}})}};
            const auto made = server.sendJson("POST", QStringLiteral("/api/challan"), stored);
            QCOMPARE(made.status, 201);
            await(form->loadForEdit(qs(made.json()["id"].get<std::string>())));
        } else {
            fill(*form, QStringLiteral("Hill Pharmacy"));
        }
        // The answer is bound to the method under test, and its empty body leaves the status as
        // the only sign of success.
        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/challan"), status, {}, method)));
        QVERIFY(await(form->saveChallan()));
        QVERIFY(!form->state().errorMessage);
        QVERIFY(!form->state().isSaving);
    }

    void formFromAnInvoice()
    {
        // A medicine and a customer the server already has, so the sale refers to ids it knows and
        // the buyer's name can be compared later.
        const json medicine = server.send("GET", QStringLiteral("/api/medicine?pageSize=1")).json()["items"][0];
        const json customer = server.send("GET", QStringLiteral("/api/customer?pageSize=1")).json()["items"][0];
        const json sale{{"paymentMode", "Cash"}, {"customerId", customer["id"]},
                        {"items", json::array({json{{"medicineId", medicine["id"]}, {"medicineName", medicine["name"]},
                                                    {"quantity", 2}, {"unitPrice", 40.0}, {"gstPercent", 12.0},
                                                    {"saleUnit", "Strip"}}})}};
        const auto invoice = server.sendJson("POST", QStringLiteral("/api/invoice"), sale);
        QVERIFY2(invoice.status == 200 || invoice.status == 201, invoice.body.constData());
        // The sale as a tenant's server sends it, with its buyer's phone and a line's own discount (the
        // stand-in keeps neither: they never come from a sale's request).
        const QString path = QStringLiteral("/api/invoice/") + qs(invoice.json()["id"].get<std::string>());
        // The sale is read before the prepared answer is set on the same path, then sent back with
        // the two added fields when the form asks for it.
        json sent = server.send("GET", path).json();
        sent["customerPhone"] = "9820011111";
        sent["items"][0]["discountPercent"] = 5.0;
        QVERIFY(server->addFault(ServerFault::answer(path, 200, QByteArray::fromStdString(sent.dump()), QStringLiteral("GET"))));
        auto form = makeForm();
        form->addItem();
        await(form->loadFromInvoice(qs(invoice.json()["id"].get<std::string>())));
        const QString name = qs(customer["name"].get<std::string>());
        QCOMPARE(form->state().recipientName, name);
        QCOMPARE(form->state().recipientPhone, QStringLiteral("9820011111"));
        QCOMPARE(form->state().items.size(), size_t(1)); // the starter line replaced
        QCOMPARE(form->state().items[0].quantity, 2.0);
        // The line's own 5 % is not carried into the trade discount, which starts at 0.
        QCOMPARE(form->state().items[0].tradeDiscountPct, 0.0);
        QVERIFY(!form->state().isLoading);

        // The form is already filled from the first sale. An unknown id must leave those fields
        // alone and only set the message.
        await(form->loadFromInvoice(QStringLiteral("no-such-invoice")));
        QCOMPARE(form->state().errorMessage, std::optional<QString>(QStringLiteral("Failed to load invoice")));
        QCOMPARE(form->state().recipientName, name); // a failed load keeps the form
        QVERIFY(!form->state().isLoading);
    }

    void failedAndUnansweredSaves()
    {
        auto form = makeForm();
        fill(*form, QStringLiteral("Ward 9"));
        // A copy and not a reference, since the form's state goes on changing and the comparison
        // needs the values from before the save.
        const ChallanFormState before = form->state();
        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/challan"), 400, R"({"message":"GSTIN is not valid"})", QStringLiteral("POST"))));
        QVERIFY(!await(form->saveChallan()));
        QCOMPARE(form->state().errorMessage, std::optional<QString>(QStringLiteral("GSTIN is not valid")));
        QVERIFY(!form->state().isSaving);
        QCOMPARE(form->state().recipientName, before.recipientName);
        QCOMPARE(form->state().items.size(), before.items.size());

        // Stored but answered without the challan: saved, so the page closes instead of offering a
        // second Save that would store it twice.
        QVERIFY(server->addFault(ServerFault::answer(QStringLiteral("/api/challan"), 201, {}, QStringLiteral("POST"))));
        // The same form is saved a second time after a refusal, so a failed save must leave it
        // ready to be sent again as it is.
        QVERIFY(await(form->saveChallan()));
        QVERIFY(!form->state().errorMessage && !form->state().isSaving);
    }
};

// These tests use no widgets, so an application object without a GUI is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestChallanHolders)
#include "tst_challan_holders.moc"
