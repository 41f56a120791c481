#include "core/container/async_list.h"

#include "support/gate.h"

#include <QTest>

#include <deque>
#include <memory>

using namespace kelvora;
using testing::Gate;

namespace {

// A stand-in service: each fetch waits for its own gate, then answers with what the test set for it.
struct FakeSource {
    struct Call {
        Gate gate;
        Result<std::vector<int>> reply = Failure(QStringLiteral("unanswered"));
    };
    std::deque<std::shared_ptr<Call>> calls;

    QCoro::Task<Result<std::vector<int>>> fetch()
    {
        auto call = std::make_shared<Call>();
        calls.push_back(call);
        co_await call->gate.pass();
        co_return call->reply;
    }
    void answer(size_t index, Result<std::vector<int>> reply)
    {
        calls.at(index)->reply = std::move(reply);
        calls.at(index)->gate.open();
    }
};

FakeSource* source = nullptr;

const Provider<AsyncList<int>> numbersProvider{"numbers", [](Ref&) {
    return std::make_unique<AsyncList<int>>([] { return source->fetch(); });
}};

std::vector<int> shownList(const AsyncListWatch<int>& watch)
{
    return watch.state().data.value_or(std::vector<int>{});
}

} // namespace

class TestAsyncList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { source = &m_source; m_source.calls.clear(); }

    void firstWatchFetchesAndShowsTheList()
    {
        ProviderContainer container;
        QObject view;
        int changes = 0;
        auto* watch = new AsyncListWatch<int>(container, numbersProvider, [&](const auto&) { ++changes; }, &view);
        QCOMPARE(m_source.calls.size(), size_t(1));
        QVERIFY(watch->state().isLoading());
        m_source.answer(0, Success{std::vector<int>{1, 2}});
        QVERIFY(!watch->state().isLoading());
        QCOMPARE(shownList(*watch), (std::vector<int>{1, 2}));
        QVERIFY(changes >= 2);
    }

    // A refetch keeps the list (or the failure) on screen until its reply, and a reply overtaken by a
    // later fetch never replaces the later one's.
    void refetchKeepsWhatIsShownAndDropsOvertakenReplies()
    {
        ProviderContainer container;
        QObject view;
        auto* watch = new AsyncListWatch<int>(container, numbersProvider, {}, &view);
        m_source.answer(0, Failure(QStringLiteral("offline")));
        QCOMPARE(watch->state().error.value_or(QString()), QStringLiteral("offline"));

        refetchList(container, numbersProvider);
        QVERIFY(watch->state().fetching);
        QCOMPARE(watch->state().error.value_or(QString()), QStringLiteral("offline"));
        m_source.answer(1, Success{std::vector<int>{7}});
        QCOMPARE(shownList(*watch), (std::vector<int>{7}));
        QVERIFY(!watch->state().error);

        watch->refetch(); // call 2: overtaken
        watch->refetch(); // call 3
        QCOMPARE(shownList(*watch), (std::vector<int>{7}));
        m_source.answer(3, Success{std::vector<int>{9}});
        m_source.answer(2, Success{std::vector<int>{8}});
        QCOMPARE(shownList(*watch), (std::vector<int>{9}));
        QVERIFY(!watch->state().fetching);
    }

    // The list lives while a view watches it: a second view shares it, and once the last view has gone
    // the next one fetches anew.
    void lastWatchGoneDisposesTheList()
    {
        ProviderContainer container;
        auto first = std::make_unique<QObject>();
        auto second = std::make_unique<QObject>();
        new AsyncListWatch<int>(container, numbersProvider, {}, first.get());
        m_source.answer(0, Success{std::vector<int>{1}});
        auto* shared = new AsyncListWatch<int>(container, numbersProvider, {}, second.get());
        QCOMPARE(m_source.calls.size(), size_t(1));
        QCOMPARE(shownList(*shared), (std::vector<int>{1}));

        first.reset();
        QVERIFY(container.exists(numbersProvider));
        second.reset();
        QVERIFY(!container.exists(numbersProvider));
        refetchList(container, numbersProvider); // nobody watches: nothing is asked
        QCOMPARE(m_source.calls.size(), size_t(1));

        QObject reopened;
        auto* again = new AsyncListWatch<int>(container, numbersProvider, {}, &reopened);
        QCOMPARE(m_source.calls.size(), size_t(2));
        QVERIFY(again->state().isLoading());
        m_source.answer(1, Success{std::vector<int>{2}});
        QCOMPARE(shownList(*again), (std::vector<int>{2}));
    }

    // A reply arriving after its list was disposed changes nothing and touches nothing freed.
    void replyAfterDisposalIsDropped()
    {
        ProviderContainer container;
        {
            QObject view;
            new AsyncListWatch<int>(container, numbersProvider, {}, &view);
        }
        QVERIFY(!container.exists(numbersProvider));
        m_source.answer(0, Success{std::vector<int>{1}});
        QVERIFY(!container.exists(numbersProvider));
    }

private:
    FakeSource m_source;
};

QTEST_GUILESS_MAIN(TestAsyncList)
#include "tst_async_list.moc"
