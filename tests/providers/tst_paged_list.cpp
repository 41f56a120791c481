// The paged list: its state's changes step by step without a holder (which page is asked for, which ask
// is refused, how each way of ending a list decides whether more follows, what a failure keeps, rows led
// in before page 1, pages appended without repeats), and the holder around them: a reload overtaking an
// older page, the typed search's pause, one request at a time, rows dropped with the asks under way, the
// lead rows of an overtaken ask, a holder gone before its reply.

#include "providers/paged_list.h"
#include "support/gate.h"
#include "support/mock_clock.h"
#include "support/settle.h"

#include <QTest>

#include <memory>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(PageEnd)

namespace {

using State = PagedListState<int>;

// Runs `steps` on a fresh state: "first", "next", "prev", "size N" ask (the page asked, or "-" when
// refused, goes into the returned text); "ok N [total=T] [pages=P] [page=N] [more=0|1] [from=R]" answers the
// page on its way with N rows numbered on from the last (or from R); "fail" fails it; "lead N" shows N
// rows before page 1; "drop" drops the rows.
QString run(State& s, const paging::Rules& rules, const QStringList& steps, const paging::KeyOf<int>& keyOf = {})
{
    QStringList asked;
    int nextRow = 0;
    const auto note = [&](std::optional<int> page) { asked << (page ? QString::number(*page) : QStringLiteral("-")); };
    for (const QString& step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString& verb = words.front();
        if (verb == QLatin1String("first"))
            note(paging::askFirst(s));
        else if (verb == QLatin1String("next"))
            note(paging::askNext(s));
        else if (verb == QLatin1String("prev"))
            note(paging::askPrevious(s));
        else if (verb == QLatin1String("size"))
            note(paging::askPageSize(s, words.at(1).toInt()));
        else if (verb == QLatin1String("fail"))
            paging::failed(s, QStringLiteral("down"), rules);
        else if (verb == QLatin1String("drop"))
            paging::dropped(s);
        else if (verb == QLatin1String("lead")) {
            std::vector<int> rows;
            for (int i = words.at(1).toInt(); i > 0; --i)
                rows.push_back(nextRow++);
            paging::led(s, std::move(rows));
        } else if (verb == QLatin1String("ok")) {
            PageReply<int> reply;
            for (const QString& w : words.mid(2))
                if (w.startsWith(QLatin1String("from=")))
                    nextRow = w.mid(5).toInt();
            for (int i = words.at(1).toInt(); i > 0; --i)
                reply.items.push_back(nextRow++);
            for (const QString& w : words.mid(2)) {
                if (w.startsWith(QLatin1String("total=")))
                    reply.total = w.mid(6).toLongLong();
                if (w.startsWith(QLatin1String("pages=")))
                    reply.totalPages = w.mid(6).toInt();
                if (w.startsWith(QLatin1String("page=")))
                    reply.page = w.mid(5).toInt();
                if (w.startsWith(QLatin1String("more=")))
                    reply.more = w.mid(5) == QLatin1String("1");
            }
            paging::received(s, s.loadingPage, std::move(reply), rules, keyOf);
        }
    }
    return asked.join(QLatin1Char(' '));
}

// One fetch the test answers when it likes.
struct FakePages {
    struct Call {
        PagedList<int>::Ask ask;
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
        Result<PageReply<int>> reply = Failure(QStringLiteral("unanswered"));
    };
    std::vector<std::shared_ptr<Call>> calls;

    PagedList<int>::Fetch fetch()
    {
        return [this](PagedList<int>::Ask ask) -> QCoro::Task<Result<PageReply<int>>> {
            auto call = std::make_shared<Call>(Call{ask});
            calls.push_back(call);
            co_await call->gate->pass();
            co_return call->reply;
        };
    }
    void answer(size_t index, std::vector<int> rows, int totalPages = 1)
    {
        PageReply<int> reply;
        reply.items = std::move(rows);
        reply.totalPages = totalPages;
        calls.at(index)->reply = Success{std::move(reply)};
        calls.at(index)->gate->open();
        settleEvents();
    }
    void fail(size_t index)
    {
        calls.at(index)->gate->open();
        settleEvents();
    }
};

// The rows led in before page 1, answered when the test likes.
struct FakeLead {
    struct Call {
        PagedList<int>::Ask ask;
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
        std::vector<int> rows;
    };
    std::vector<std::shared_ptr<Call>> calls;

    PagedList<int>::Lead lead()
    {
        return [this](PagedList<int>::Ask ask) -> QCoro::Task<Result<std::vector<int>>> {
            auto call = std::make_shared<Call>(Call{ask});
            calls.push_back(call);
            co_await call->gate->pass();
            co_return Success{call->rows};
        };
    }
    void answer(size_t index, std::vector<int> rows)
    {
        calls.at(index)->rows = std::move(rows);
        calls.at(index)->gate->open();
        settleEvents();
    }
};

} // namespace

class TestPagedList : public QObject {
    Q_OBJECT

private slots:
    void transitions_data()
    {
        // "scroll" or "pages", and "failed stays", "named", "failure ends" or "keyed" (rows told apart by
        // their number)
        QTest::addColumn<QString>("mode");
        QTest::addColumn<PageEnd>("end");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<bool>("failed");

        QTest::newRow("scrolling to the last page") << "scroll" << PageEnd::totalPages
            << QStringList{"first", "ok 20 pages=2", "next", "next", "ok 5 pages=2", "next"}
            << "1 2 - -" << 25 << 2 << false << false;
        // The cursor stays on the pages held: the next page after the failed reload is page 3, not
        // page 2 appended a second time.
        QTest::newRow("a failed reload keeps the pages held") << "scroll" << PageEnd::totalPages
            << QStringList{"first", "ok 20 pages=3", "next", "ok 20 pages=3", "first", "fail", "next", "ok 20 pages=3"}
            << "1 2 1 3" << 60 << 3 << false << false;
        QTest::newRow("a failed next page is asked again") << "scroll" << PageEnd::fullPage
            << QStringList{"first", "ok 20", "next", "fail", "next", "ok 7"} << "1 2 2" << 27 << 2 << false << false;
        QTest::newRow("a failure stays until the next ask") << "scroll" << PageEnd::fullPage
            << QStringList{"first", "ok 20", "next", "fail"} << "1 2" << 20 << 1 << true << true;
        QTest::newRow("a reload replaces the pages") << "scroll" << PageEnd::fullPage
            << QStringList{"first", "ok 20", "next", "ok 20", "first", "ok 3"} << "1 2 1" << 3 << 1 << false << false;
        QTest::newRow("rows held reach the total") << "scroll" << PageEnd::total
            << QStringList{"first", "ok 20 total=30", "next", "ok 10 total=30", "next"} << "1 2 -" << 30 << 2 << false << false;
        QTest::newRow("an empty page ends it") << "scroll" << PageEnd::anyRows
            << QStringList{"first", "ok 20", "next", "ok 0", "next"} << "1 2 -" << 20 << 2 << false << false;
        QTest::newRow("one page at a time") << "pages" << PageEnd::total
            << QStringList{"first", "ok 20 total=45", "next", "ok 20 total=45", "next", "ok 5 total=45", "next"}
            << "1 2 3 -" << 5 << 3 << false << false;
        QTest::newRow("the page a reply names is the page shown") << "pages, named" << PageEnd::totalPages
            << QStringList{"first", "ok 5 pages=4", "next", "ok 5 page=3 pages=4", "next", "ok 5 pages=4"}
            << "1 2 4" << 5 << 4 << false << false;
        QTest::newRow("back a page") << "pages" << PageEnd::total
            << QStringList{"first", "prev", "ok 20 total=45", "next", "prev", "ok 20 total=45", "prev", "ok 20 total=45"}
            << "1 - 2 - 1" << 20 << 1 << true << false;
        // A page that failed leaves the page shown as it was: the next ask is the page after it.
        QTest::newRow("a failed page leaves the page shown") << "pages" << PageEnd::total
            << QStringList{"first", "ok 20 total=45", "next", "fail", "next", "ok 20 total=45"}
            << "1 2 2" << 20 << 2 << true << false;
        // As the price dashboard has it: the failed page is the page in force, its neighbours asked from it.
        QTest::newRow("a failed page stays the page in force") << "pages, failed stays" << PageEnd::total
            << QStringList{"first", "ok 20 total=45", "next", "ok 20 total=45", "next", "fail", "next", "prev", "ok 20 total=45"}
            << "1 2 3 - 2" << 20 << 2 << true << false;
        QTest::newRow("a failed page size keeps the new size") << "pages, failed stays" << PageEnd::total
            << QStringList{"size 100", "ok 45 total=45", "size 20", "fail", "next", "ok 20 total=45"}
            << "1 1 2" << 20 << 2 << true << false;
        // A list that fell back on rows of its own tells whether more follow, whatever its rows' count.
        QTest::newRow("the reply tells whether more follow") << "scroll" << PageEnd::fullPage
            << QStringList{"first", "ok 3 more=1", "next", "ok 20 more=0", "next"} << "1 2 -" << 23 << 2 << false << false;
        QTest::newRow("a failure ends the list until page 1 comes") << "scroll, failure ends" << PageEnd::fullPage
            << QStringList{"first", "ok 20", "next", "fail", "next", "first", "ok 20", "next", "ok 3"}
            << "1 2 - 1 2" << 23 << 2 << false << false;
        // Each row once: the repeats of a page are left out, and the page as it came still says more follow.
        QTest::newRow("appended without repeats") << "scroll, keyed" << PageEnd::fullPage
            << QStringList{"first", "ok 20", "next", "ok 20 from=15", "next", "ok 20 from=0", "next", "ok 4 from=35"}
            << "1 2 3 4" << 39 << 4 << false << false;
        QTest::newRow("the lead gives way to page 1") << "scroll" << PageEnd::fullPage
            << QStringList{"first", "ok 20", "first", "lead 2", "ok 3"} << "1 1" << 3 << 1 << false << false;
        QTest::newRow("no lead rows leave the rows held") << "scroll" << PageEnd::fullPage
            << QStringList{"first", "ok 20", "first", "lead 0", "fail"} << "1 1" << 20 << 1 << true << true;
        // The lead rows are not page 1: once page 1 failed, the next page asked for is page 1.
        QTest::newRow("a failed page 1 leaves the lead rows") << "scroll" << PageEnd::fullPage
            << QStringList{"first", "ok 20", "next", "ok 20", "first", "lead 2", "fail", "next", "ok 5"}
            << "1 2 1 1" << 5 << 1 << false << false;
        QTest::newRow("after a drop, a failed page 1 is asked again") << "scroll" << PageEnd::fullPage
            << QStringList{"first", "ok 20", "next", "ok 20", "drop", "first", "fail", "next", "ok 20"}
            << "1 2 1 1" << 20 << 1 << true << false;
        QTest::newRow("a first page that failed is asked again") << "scroll" << PageEnd::fullPage
            << QStringList{"first", "fail", "next", "ok 20"} << "1 1" << 20 << 1 << true << false;
        QTest::newRow("another page size starts again") << "pages" << PageEnd::total
            << QStringList{"first", "ok 20 total=45", "next", "ok 20 total=45", "size 20", "size 0", "size 50",
                           "ok 45 total=45"}
            << "1 2 - - 1" << 45 << 1 << false << false;
    }

    void transitions()
    {
        QFETCH(QString, mode);
        QFETCH(PageEnd, end);
        QFETCH(QStringList, steps);
        QFETCH(QString, asked);
        QFETCH(int, rows);
        QFETCH(int, page);
        QFETCH(bool, hasMore);
        QFETCH(bool, failed);
        State s;
        s.pageSize = 20;
        const paging::Rules rules{mode.startsWith(QLatin1String("scroll")), end, mode.endsWith(QLatin1String("stays")),
                                  mode.endsWith(QLatin1String("named")), mode.endsWith(QLatin1String("ends"))};
        paging::KeyOf<int> keyOf;
        if (mode.endsWith(QLatin1String("keyed")))
            keyOf = [](const int& row) { return QString::number(row); };
        QCOMPARE(run(s, rules, steps, keyOf), asked);
        QCOMPARE(int(s.items.size()), rows);
        QCOMPARE(s.currentPage, page);
        QCOMPARE(s.hasMore, hasMore);
        QCOMPARE(s.errorMessage.has_value(), failed);
        QVERIFY(!s.isLoading);
        QVERIFY(!s.showsLead);
        QCOMPARE(s.loadingPage, 0);
        for (int i = 0; i < rows; ++i)
            QCOMPARE(s.items[size_t(i)], s.items.front() + i); // the pages in order, each once
    }

    void aReloadOvertakesAnOlderPage()
    {
        FakePages server;
        PagedList<int> list(server.fetch(), {.pageSize = 2});
        server.answer(0, {1, 2}, 3);
        list.loadNextPage();
        list.loadFirstPage(); // while page 2 is on its way
        QCOMPARE(server.calls.size(), size_t(3));
        QCOMPARE(server.calls.at(1)->ask.page, 2);
        server.answer(2, {7, 8}, 3);
        server.answer(1, {3, 4}, 3); // the older page, answered last
        QCOMPARE(list.state().items, std::vector<int>({7, 8}));
        QCOMPARE(list.state().currentPage, 1);
        list.loadNextPage();
        QCOMPARE(server.calls.at(3)->ask.page, 2);
        QCOMPARE(server.calls.at(3)->ask.pageSize, 2);
    }

    void theTypedSearchWaitsForAPause()
    {
        MockClock clock;
        for (const auto pause : {300ms, 0ms}) {
            FakePages server;
            PagedList<int> list(server.fetch(), {.searchDelay = pause});
            server.answer(0, {1});
            for (const char* typed : {"p", "pa", "par"}) {
                list.search(QString::fromLatin1(typed));
                clock.advance(100ms);
            }
            QCOMPARE(server.calls.size(), size_t(pause > 0ms ? 1 : 4));
            clock.advance(200ms);
            QCOMPARE(server.calls.back()->ask.search, QStringLiteral("par"));
            QCOMPARE(server.calls.back()->ask.page, 1);
            QCOMPARE(list.state().searchQuery, QStringLiteral("par"));
        }
    }

    void oneAtATimeAsksAgainWhenTheRunningOneEnds()
    {
        FakePages server;
        PagedList<int> list(server.fetch(), {.oneAtATime = true});
        list.setSearchQuery(QStringLiteral("a"));
        list.setSearchQuery(QStringLiteral("ab"));
        QCOMPARE(server.calls.size(), size_t(1));
        server.answer(0, {1});
        QVERIFY(list.state().items.empty()); // set aside: it answers no search in force
        QVERIFY(list.state().isLoading);
        QCOMPARE(server.calls.size(), size_t(2));
        QCOMPARE(server.calls.at(1)->ask.search, QStringLiteral("ab"));
        QCOMPARE(server.calls.at(1)->ask.page, 1);
        server.answer(1, {2});
        QCOMPARE(list.state().items, std::vector<int>({2}));
        QVERIFY(!list.state().isLoading);
        QCOMPARE(server.calls.size(), size_t(2));
    }

    void clearDropsTheAsksUnderWay()
    {
        FakePages server;
        PagedList<int> list(server.fetch(), {});
        server.answer(0, {1, 2}, 2);
        list.loadNextPage();
        list.clear();
        server.answer(1, {3});
        QVERIFY(list.state().items.empty());
        QVERIFY(!list.state().isLoading);
        QVERIFY(list.state().hasMore);
        // No page is held: after a failed page 1 the next page asked for is page 1, not page 2.
        list.loadFirstPage();
        server.fail(2);
        list.loadNextPage();
        QCOMPARE(server.calls.size(), size_t(4));
        QCOMPARE(server.calls.at(3)->ask.page, 1);
    }

    // The lead rows stand in for page 1 until it comes; those of an overtaken ask never show, and a fetch
    // can tell that its ask was overtaken.
    void leadRowsStandInForPageOne()
    {
        FakePages server;
        FakeLead lead;
        PagedList<int> list(server.fetch(), {.pageSize = 2, .loadAtOnce = false, .lead = lead.lead()});
        list.setSearchQuery(QStringLiteral("a"));
        QVERIFY(server.calls.empty()); // the lead first
        lead.answer(0, {91, 92});
        QCOMPARE(list.state().items, std::vector<int>({91, 92}));
        QVERIFY(list.state().showsLead);
        QVERIFY(list.state().isLoading);
        QCOMPARE(server.calls.size(), size_t(1));
        QCOMPARE(server.calls.at(0)->ask.search, QStringLiteral("a"));
        QVERIFY(server.calls.at(0)->ask.current());
        list.loadNextPage(); // refused while page 1 comes
        QCOMPARE(server.calls.size(), size_t(1));

        list.setSearchQuery(QStringLiteral("ab"));
        QVERIFY(!list.state().showsLead); // the older search's lead rows
        QVERIFY(!server.calls.at(0)->ask.current());
        lead.answer(1, {}); // nothing to lead with: the rows held stay behind page 1
        server.answer(0, {5, 6}, 2); // overtaken: dropped
        QCOMPARE(list.state().items, std::vector<int>({91, 92}));
        QCOMPARE(server.calls.size(), size_t(2));
        server.answer(1, {7, 8}, 2);
        QCOMPARE(list.state().items, std::vector<int>({7, 8}));
        QVERIFY(!list.state().showsLead);

        // The lead of an ask overtaken before it came shows nothing and asks no page.
        list.loadFirstPage();
        list.loadFirstPage();
        lead.answer(2, {93});
        QCOMPARE(list.state().items, std::vector<int>({7, 8}));
        QCOMPARE(server.calls.size(), size_t(2));
        lead.answer(3, {94});
        QCOMPARE(list.state().items, std::vector<int>({94}));
        QCOMPARE(server.calls.size(), size_t(3));
    }

    void aListGoneBeforeItsReplyIsLeftAlone()
    {
        FakePages server;
        auto list = std::make_unique<PagedList<int>>(server.fetch(), PagedList<int>::Options{});
        list.reset();
        server.answer(0, {1}); // resumes with the list gone: nothing is touched
        QCOMPARE(server.calls.size(), size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestPagedList)
#include "tst_paged_list.moc"
