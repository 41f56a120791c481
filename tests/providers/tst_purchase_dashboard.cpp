// The purchase list's holder over a stand-in server: pages, the filter and the search (also when they
// change while a page loads), the totals, deletion; and the detail of one purchase, kept once read and
// fetched again after a failure.

#include "providers/purchase_dashboard_provider.h"
#include "providers/purchase_detail_provider.h"
#include "support/await.h"

#include <QCoro/QCoroSignal>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace kelvora;
using kelvora::testing::await;

namespace {

// Holds a reply back until it is opened.
class Gate : public QObject {
    Q_OBJECT
public:
    // The flag is set before the signal, so a reply that reaches pass() after this point goes
    // straight through. The gate does not close again.
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }
    // Returns without suspending when the gate is already open. Otherwise the coroutine sleeps
    // until opened() is emitted, so open() works whether it comes before or after the wait.
    QCoro::Task<void> pass()
    {
        if (!m_open)
            co_await qCoro(this, &Gate::opened);
    }
Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

struct Request {
    int page;
    QString search;
    QString status;
};

// The server's scripted side and its log in one place. The sources keep a plain pointer to it, so
// each test declares it before the notifier and it is destroyed after it.
struct FakeList {
    QList<Request> requests;
    std::shared_ptr<Gate> gate;      // when set, the next reply waits for it (once)
    bool unreadable = false;         // the reply cannot be read (raised, as a strict reader does)
    // Must be set before a notifier is built, because building one already asks for page 1, and
    // calling an empty std::function throws.
    std::function<Result<std::vector<PurchaseSummary>>(const Request&)> answer;
    Result<bool> deleteReply = Success{true};
    QList<QPair<QString, bool>> deletes;
};

// Logs the request first, then waits, then decides the reply. A request held at the gate is
// therefore already counted, and a change to `answer` made while it waits still applies to it.
QCoro::Task<Result<std::vector<PurchaseSummary>>> fakePage(FakeList* f, Request request)
{
    f->requests << request;
    // The exchange empties the field, so the following request is not held. The local pointer
    // keeps the gate alive while this coroutine is suspended on it.
    if (auto gate = std::exchange(f->gate, nullptr))
        co_await gate->pass();
    // Thrown inside the coroutine, so it reaches the notifier where it awaits the page, not where
    // it calls the source.
    if (f->unreadable)
        throw std::runtime_error("amountRemaining is not a number");
    co_return f->answer(request);
}

// Records the id and the inventory flag, then replies without suspending. Deletes have their own
// log and do not add to the request counts.
QCoro::Task<Result<bool>> fakeDelete(FakeList* f, QString id, bool deleteInventory)
{
    f->deletes << qMakePair(id, deleteInventory);
    co_return f->deleteReply;
}

PurchaseSummary row(const QString& id, double remaining, const QString& status = QStringLiteral("Pending"))
{
    PurchaseSummary r;
    r.id = id;
    r.amountRemaining = remaining;
    r.status = status;
    return r;
}

// Pages of `perPage` rows up to `total` rows; each row's id names its search and page.
std::function<Result<std::vector<PurchaseSummary>>(const Request&)> pages(int total, int perPage = 25)
{
    // Captures by value, so the returned function does not depend on this call's arguments. With
    // 30 rows in pages of 25, page 1 gives rows 0 to 24, page 2 gives 25 to 29, and page 3 would
    // start at 50 and gives none.
    return [total, perPage](const Request& r) -> Result<std::vector<PurchaseSummary>> {
        std::vector<PurchaseSummary> rows;
        for (int i = (r.page - 1) * perPage; i < std::min(total, r.page * perPage); ++i)
            rows.push_back(row(QStringLiteral("%1:%2").arg(r.search).arg(i), 10));
        return Success{rows};
    };
}

PurchaseDashboardNotifier::Sources sources(FakeList& f)
{
    // The lambdas copy this pointer and not the list itself, so a test can change the answers
    // after the notifier was built.
    FakeList* list = &f;
    return {[list](int page, QString search, QString status) { return fakePage(list, {page, search, status}); },
            [list](QString id, bool inventory) { return fakeDelete(list, std::move(id), inventory); }};
}

} // namespace

class PurchaseDashboardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesUntilAnEmptyOne()
    {
        FakeList server;
        server.answer = pages(30);
        PurchaseDashboardNotifier list(sources(server));
        // The constructor has already loaded page 1: with no gate set, the fake replies without
        // suspending, so the state can be checked at once.
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests.front().page, 1);
        QCOMPARE(server.requests.front().status, QStringLiteral("All"));
        QCOMPARE(list.state().items.size(), std::size_t(25));
        QVERIFY(list.state().hasMore);

        await(list.loadNextPage()); // 5 rows: not known to be the last page yet
        QCOMPARE(list.state().items.size(), std::size_t(30));
        QCOMPARE(list.state().currentPage, 2);
        QVERIFY(list.state().hasMore);
        await(list.loadNextPage()); // empty: paging ends
        QCOMPARE(list.state().items.size(), std::size_t(30));
        // The empty page still moves the page number on; only hasMore tells that the end was
        // reached.
        QCOMPARE(list.state().currentPage, 3);
        QVERIFY(!list.state().hasMore);
        await(list.loadNextPage());
        // Still 3: with hasMore false, the last loadNextPage() sent nothing.
        QCOMPARE(server.requests.size(), 3);
        // 30 rows of 10 each.
        QCOMPARE(list.state().totalOutstanding(), 300.0);

        await(list.loadFirstPage());
        QCOMPARE(server.requests.size(), 4);
        // The first page replaces the 30 loaded rows instead of being added to them, and paging is
        // open again.
        QCOMPARE(list.state().items.size(), std::size_t(25));
        QVERIFY(list.state().hasMore);
    }

    // When page 1 itself is empty, paging ends at once and the totals are zero.
    void anEmptyFirstPage()
    {
        FakeList server;
        server.answer = pages(0);
        PurchaseDashboardNotifier list(sources(server));
        QVERIFY(list.state().items.empty());
        QVERIFY(!list.state().hasMore);
        QCOMPARE(list.state().currentPage, 1);
        QCOMPARE(list.state().overdueCount(), 0);
        QCOMPARE(list.state().totalOutstanding(), 0.0);
    }

    void theTotalsCountEveryLoadedRow()
    {
        FakeList server;
        server.answer = [](const Request&) -> Result<std::vector<PurchaseSummary>> {
            return Success{std::vector<PurchaseSummary>{row("a", 100, "OVERDUE"), row("b", 50.5, "Overdue"),
                                                        row("c", 20, "Paid"), row("d", 7, "Partially Paid"),
                                                        row("e", 1, "overdue ")}};
        };
        PurchaseDashboardNotifier list(sources(server));
        // Case does not matter, so "OVERDUE" and "Overdue" count. "overdue " with its trailing
        // blank does not.
        QCOMPARE(list.state().overdueCount(), 2);
        // 100 + 50.5 + 20 + 7 + 1: the sum takes each row whatever its status, the paid one
        // included.
        QCOMPARE(list.state().totalOutstanding(), 178.5);
    }

    void filterAndSearch()
    {
        FakeList server;
        server.answer = pages(3);
        PurchaseDashboardNotifier list(sources(server));
        list.setFilter(QStringLiteral("All")); // already chosen: no request
        QCOMPARE(server.requests.size(), 1);
        list.setFilter(QStringLiteral("Overdue"));
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests.last().status, QStringLiteral("Overdue"));
        list.setSearchQuery(QStringLiteral("abc"));
        list.setSearchQuery(QStringLiteral("abc")); // the same text asks again
        // One request from the constructor, one for the filter, and two for the search, which
        // unlike the filter does not skip an unchanged value.
        QCOMPARE(server.requests.size(), 4);
        QCOMPARE(server.requests.last().search, QStringLiteral("abc"));
        QCOMPARE(server.requests.last().page, 1);
    }

    void aSearchTypedDuringALoadIsFetchedOnceItEnds()
    {
        FakeList server;
        server.answer = pages(3);
        server.gate = std::make_shared<Gate>();
        // A second handle is needed because fakePage() empties server.gate when it takes the gate.
        auto gate = server.gate;
        PurchaseDashboardNotifier list(sources(server));
        QVERIFY(list.state().isLoading);
        list.setSearchQuery(QStringLiteral("p"));
        list.setSearchQuery(QStringLiteral("pa"));
        list.setFilter(QStringLiteral("Paid"));
        QCOMPARE(server.requests.size(), 1); // one request at a time
        gate->open();
        QTRY_VERIFY(!list.state().isLoading);
        QCOMPARE(server.requests.size(), 2); // page 1 once more, for what the state holds now
        QCOMPARE(server.requests.last().page, 1);
        QCOMPARE(server.requests.last().search, QStringLiteral("pa"));
        QCOMPARE(server.requests.last().status, QStringLiteral("Paid"));
        // Row ids carry their search text, so "pa:0" shows that the rows come from the second
        // reply and not from the held one.
        QCOMPARE(list.state().items.front().id, QStringLiteral("pa:0"));
    }

    // A purchase deleted while the next page is on its way: once that page has come, page 1 is fetched
    // again, so the deleted row leaves the list instead of staying with the page appended to it.
    void aDeleteDuringALoadReloadsOnceItEnds()
    {
        FakeList server;
        server.answer = pages(40);
        PurchaseDashboardNotifier list(sources(server));
        // Set only now, after page 1 has loaded, so it is page 2 that is held.
        server.gate = std::make_shared<Gate>();
        auto gate = server.gate;
        // Not awaited, since it cannot finish before the gate opens. A QCoro task starts running
        // when called, so the request is already waiting.
        list.loadNextPage();
        QVERIFY(await(list.deletePurchase(QStringLiteral(":3"), false)));
        QCOMPARE(server.requests.size(), 2); // one request at a time
        const auto all = pages(40);
        // Swapped before the gate opens, so neither the held page 2 nor the reload contains the
        // deleted row, as on a server that has carried out the delete.
        server.answer = [all](const Request& r) -> Result<std::vector<PurchaseSummary>> {
            std::vector<PurchaseSummary> rows = all(r).data();
            std::erase_if(rows, [](const PurchaseSummary& p) { return p.id == QLatin1String(":3"); });
            return Success{rows};
        };
        gate->open();
        QTRY_VERIFY(!list.state().isLoading);
        // Page 1, the held page 2, then page 1 again.
        QCOMPARE(server.requests.size(), 3);
        QCOMPARE(server.requests.last().page, 1);
        QCOMPARE(list.state().currentPage, 1);
        // The 25 rows of page 1 less the deleted one; the fake does not move a row up from page 2.
        QCOMPARE(list.state().items.size(), std::size_t(24));
        QVERIFY(std::none_of(list.state().items.begin(), list.state().items.end(),
                             [](const PurchaseSummary& p) { return p.id == QLatin1String(":3"); }));
    }

    void aFailedOrUnreadablePageChangesNothingButTheFlag_data()
    {
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("failure") << false;
        QTest::newRow("unreadable reply") << true;
    }
    void aFailedOrUnreadablePageChangesNothingButTheFlag()
    {
        QFETCH(bool, unreadable);
        FakeList server;
        server.answer = pages(40);
        PurchaseDashboardNotifier list(sources(server));
        // Both cases switch the server to failing only after page 1 has loaded, so there are 25
        // rows and a page number that could be damaged.
        if (unreadable)
            server.unreadable = true;
        else
            server.answer = [](const Request&) -> Result<std::vector<PurchaseSummary>> { return Failure(QStringLiteral("Failed to fetch purchases")); };
        // In the unreadable case this also shows that the exception stays inside the notifier: the
        // awaited task ends normally.
        await(list.loadNextPage());
        QVERIFY(!list.state().isLoading);
        QCOMPARE(list.state().items.size(), std::size_t(25));
        QCOMPARE(list.state().currentPage, 1);
        QVERIFY(list.state().hasMore);
    }

    void deleting()
    {
        FakeList server;
        server.answer = pages(3);
        PurchaseDashboardNotifier list(sources(server));
        QVERIFY(await(list.deletePurchase(QStringLiteral("p1"), true)));
        QCOMPARE(server.deletes.last(), qMakePair(QStringLiteral("p1"), true));
        QCOMPARE(server.requests.size(), 2); // page 1 again
        server.deleteReply = Failure(QStringLiteral("Network error deleting purchase"));
        QVERIFY(!await(list.deletePurchase(QStringLiteral("p2"), false)));
        // A refused delete returns false and does not reload the list.
        QCOMPARE(server.requests.size(), 2);
    }

    void theDetailIsKeptOnceReadAndFetchedAgainAfterAFailure()
    {
        int fetches = 0;
        // The fetch lambda reads this by reference, so assigning to it between steps scripts the
        // next reply.
        Result<PurchaseDetailResponse> next = Failure(QStringLiteral("Failed to fetch purchase details"));
        auto fetch = [&](QString id) -> QCoro::Task<Result<PurchaseDetailResponse>> {
            ++fetches;
            // A copy, so that writing the id into the reply leaves the scripted one as it was.
            Result<PurchaseDetailResponse> reply = next;
            if (reply.isSuccess())
                reply.data().id = id;
            co_return reply;
        };
        const QString id = QStringLiteral("p42");
        // The override replaces the provider for this id only. The container comes after the
        // counter, the reply and the lambda, so it is destroyed before the things its notifier
        // uses.
        ProviderContainer container({overrideProvider(purchaseDetailProvider(id), [&](Ref&) {
            return std::make_unique<PurchaseDetailNotifier>(id, fetch);
        })});
        // The first watch builds the notifier, which fetches at once. The reference is used
        // through the rest of the test, so later watches must reach this same notifier.
        PurchaseDetailNotifier& detail = watchPurchaseDetail(container, id);
        QCOMPARE(fetches, 1);
        QVERIFY(!detail.state().isLoading);
        QCOMPARE(*detail.state().error, QStringLiteral("Exception: Failed to fetch purchase details"));

        next = Success{PurchaseDetailResponse{}};
        watchPurchaseDetail(container, id); // the failure is not kept: asked again
        QCOMPARE(fetches, 2);
        QVERIFY(!detail.state().error);
        QCOMPARE(detail.state().value->id, id);

        watchPurchaseDetail(container, id); // a value is kept
        QCOMPARE(fetches, 2);
        next = Failure(QStringLiteral("offline"));
        await(detail.refresh()); // a refresh that fails keeps showing the last value
        // Value and error are set together here: a failed refresh adds the error without clearing
        // the value.
        QCOMPARE(detail.state().value->id, id);
        QCOMPARE(*detail.state().error, QStringLiteral("Exception: offline"));
    }
};

// Runs on a QCoreApplication: there is an event loop for the coroutines and QTRY checks, but no
// display is needed.
QTEST_GUILESS_MAIN(PurchaseDashboardTest)
#include "tst_purchase_dashboard.moc"
