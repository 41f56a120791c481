/*
 * Checks that a Result gives back one side only, a value or a failure, through its accessors and
 * through when(), with a small parser supplying both outcomes from text. A failure without a
 * status and a Result<void> are covered as well. A separate table then fixes which of two unit
 * names counts as larger.
 */
#include <QTest>

#include "core/constants.h"
#include "core/result.h"

using namespace kelvora;

namespace {

// Success is read from the flag and not from the number, since toLongLong also gives 0 for text it
// cannot read: "42" becomes Success{42}, while "x" or an empty text becomes the failure with 422.
Result<qint64> parseCount(const QString& text)
{
    bool ok = false;
    const auto n = text.toLongLong(&ok);
    if (!ok)
        return Failure(QStringLiteral("Not a number"), 422);
    return Success{n};
}

} // namespace

class SharedHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whenCallsTheBranchThatFits()
    {
        const auto ok = parseCount(QStringLiteral("42"));
        QVERIFY(ok.isSuccess());
        QCOMPARE(ok.data(), 42);
        const QString shown = ok.when([](qint64 n) { return QString::number(n); },
                                      [](const QString& m, std::optional<int>) { return m; });
        QCOMPARE(shown, QStringLiteral("42"));

        const auto bad = parseCount(QStringLiteral("x"));
        QVERIFY(bad.isFailure());
        QCOMPARE(bad.failure().message, QStringLiteral("Not a number"));
        QCOMPARE(bad.failure().statusCode, std::optional<int>(422));
    }

    void failureWithoutStatusPassesAnAbsentStatus()
    {
        const Result<QString> r = Failure(QStringLiteral("Timed out"));
        // Starts as 0 and not as absent, so the last check passes only if the failure branch ran
        // and overwrote it.
        std::optional<int> seen = 0;
        QString message;
        const bool wasSuccess = r.when([](const QString&) { return true; },
                                       [&](const QString& m, std::optional<int> status) {
                                           message = m;
                                           seen = status;
                                           return false;
                                       });
        QVERIFY(!wasSuccess);
        QCOMPARE(message, QStringLiteral("Timed out"));
        QVERIFY(!seen.has_value());
    }

    void voidResultCarriesNoData()
    {
        const Result<void> done = Success{};
        int calls = 0;
        // QFAIL returns from the lambda alone, not from the test; the count below shows that the
        // success branch ran exactly once.
        done.when([&] { ++calls; }, [](const QString&, std::optional<int>) { QFAIL("wrong branch"); });
        QCOMPARE(calls, 1);
        const Result<void> failed = Failure(QStringLiteral("No"), 500);
        QVERIFY(failed.isFailure());
    }

    void isLargerUnit_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("larger");
        QTest::newRow("strip over tablet") << "Strip" << "Tablet" << true;
        QTest::newRow("tablet under strip") << "Tablet" << "Strip" << false;
        QTest::newRow("same unit") << "Box" << "Box" << false;
        QTest::newRow("letter case matters") << "strip" << "Tablet" << false;
        // Units follow a fixed order of names, so mg ranks above gm whatever the quantities are.
        QTest::newRow("order not physics: gm before mg") << "gm" << "mg" << false;
        QTest::newRow("order not physics: mg after gm") << "mg" << "gm" << true;
        QTest::newRow("largest over smallest") << "Case" << "ml" << true;
        // A unit not in the order gives false on either side, so false does not mean that the
        // second unit is larger.
        QTest::newRow("unknown second") << "Box" << "Crate" << false;
        QTest::newRow("unknown first") << "Crate" << "ml" << false;
        QTest::newRow("empty") << "" << "" << false;
    }

    void isLargerUnit()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, larger);
        QCOMPARE(AppConstants::isLargerUnit(a, b), larger);
    }
};

QTEST_GUILESS_MAIN(SharedHelpers)
#include "tst_shared_helpers.moc"
