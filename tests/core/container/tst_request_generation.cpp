/*
 * Checks that issuing a new number makes the previous one stale, so that a late reply to an older
 * load can be told apart from the newest.
 */
#include "core/container/request_generation.h"

#include <QTest>

using namespace kelvora;

class TestRequestGeneration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newerRequestWins()
    {
        RequestGeneration loads;
        const quint64 first = loads.next();
        const quint64 second = loads.next();
        QVERIFY(!loads.isCurrent(first));
        QVERIFY(loads.isCurrent(second));
        // After this no number handed out so far is current, though no new request was started.
        loads.invalidate();
        QVERIFY(!loads.isCurrent(second));
    }

    void currentJoinsTheNewestWithoutSupersedingIt()
    {
        RequestGeneration loads;
        const quint64 first = loads.next();
        const quint64 joined = loads.current();
        QCOMPARE(joined, first);
        QVERIFY(loads.isCurrent(first));
        QVERIFY(loads.isCurrent(joined));
        loads.next();
        QVERIFY(!loads.isCurrent(joined));
    }
};

QTEST_GUILESS_MAIN(TestRequestGeneration)
#include "tst_request_generation.moc"
