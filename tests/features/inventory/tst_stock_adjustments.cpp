// Stock adjustments: a type read from the server in any form, a row read with its defaults, the request
// in its key order, and the holder's pages (whole, in order, each once: no second page asked while one
// is on its way, a failed page asked again under its own number), its filter and its submit.

#include "features/inventory/models/stock_adjustment.h"
#include "features/inventory/providers/stock_adjustment_provider.h"
#include "features/inventory/widgets/stock_adjustment_list.h"
#include "support/await.h"
#include "support/gate.h"
#include "support/mock_clock.h"
#include "support/settle.h"

#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;

// QTest data columns carry their values through the meta-type system, so the enum is declared to
// it before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(StockAdjustmentType)

namespace {

// The number in an id is the row's place in the whole list, so a test can tell which page a row
// came from: rowsOf(50, 50) gives a-50 to a-99. A count of 0 gives an empty array.
json rowsOf(int first, int count, StockAdjustmentType type = StockAdjustmentType::purchase)
{
    json items = json::array();
    for (int i = first; i < first + count; ++i)
        items.push_back(json{{"id", ss(QStringLiteral("a-%1").arg(i))}, {"medicineName", "Dolo"},
                             {"type", int(type)}, {"quantity", 1}, {"previousStock", 1}, {"newStock", 2}});
    return items;
}

// A server of `total` adjustments, 50 a page; pages may be held at a gate or refused.
struct FakeServer {
    // 120 makes two full pages and a last one of 20 rows, so the whole list takes three requests.
    qint64 total = 120;
    bool sendTotal = true;
    // Page numbers in the order they were asked, noted before the gate and the refusal, so a held
    // or refused request is listed too.
    QList<int> asked;
    QSet<int> refuse;
    // Not owned. Null lets a page through at once; a gate set later holds only the requests that
    // come after it.
    Gate* gate = nullptr;
    std::vector<json> added;
    bool refuseAdd = false;

    // The functions capture this object, so the server must outlive the holder that takes them;
    // the tests declare the server first for that reason.
    StockAdjustmentNotifier::Sources sources()
    {
        StockAdjustmentNotifier::Sources s;
        s.page = [this](int page) -> QCoro::Task<Result<json>> {
            asked << page;
            if (gate)
                co_await gate->pass();
            // Looked up after the gate, so a test can still decide to refuse a page that is
            // already being held.
            if (refuse.contains(page))
                co_return Failure(QStringLiteral("Failed to fetch adjustments"), 500);
            // Pages count from 1. Page 3 starts at row 100, and clamping 120 - 100 to 0..50 gives
            // its 20 rows; a page past the end gives a negative count, clamped to an empty page.
            const int first = (page - 1) * 50;
            json body{{"items", rowsOf(first, int(std::clamp<qint64>(total - first, 0, 50)))}};
            if (sendTotal)
                body["total"] = total;
            co_return Success{body};
        };
        s.add = [this](json body) -> QCoro::Task<Result<json>> {
            if (refuseAdd)
                co_return Failure(QStringLiteral("Failed to add adjustment"), 400);
            added.push_back(body);
            ++total;
            co_return Success{json::object()};
        };
        return s;
    }
};

} // namespace

class TestStockAdjustments : public QObject {
    Q_OBJECT

private slots:
    void typeFromTheServer_data()
    {
        QTest::addColumn<QString>("value"); // JSON; empty: absent
        QTest::addColumn<StockAdjustmentType>("type");
        QTest::newRow("7") << "7" << StockAdjustmentType::manualCorrection;
        QTest::newRow("-1") << "-1" << StockAdjustmentType::manualCorrection;
        QTest::newRow("x") << "\"x\"" << StockAdjustmentType::manualCorrection;
        QTest::newRow("absent") << "" << StockAdjustmentType::manualCorrection;
        // JSON 2.0 parses as a floating-point number and falls back to the correction, while the
        // integers 1 and 4 are matched.
        QTest::newRow("2.0") << "2.0" << StockAdjustmentType::manualCorrection;
        QTest::newRow("true") << "true" << StockAdjustmentType::manualCorrection;
        QTest::newRow("1") << "1" << StockAdjustmentType::returnType;
        QTest::newRow("rEtUrN") << "\"rEtUrN\"" << StockAdjustmentType::returnType;
        QTest::newRow("Damage") << "\"Damage\"" << StockAdjustmentType::damage;
        QTest::newRow("4") << "4" << StockAdjustmentType::sale;
        QTest::newRow("MANUALCORRECTION") << "\"MANUALCORRECTION\"" << StockAdjustmentType::manualCorrection;
    }

    void typeFromTheServer()
    {
        QFETCH(QString, value);
        QFETCH(StockAdjustmentType, type);
        // An empty text stands for a row without the key, and must not reach json::parse, which
        // throws on empty input.
        const json row = value.isEmpty() ? json::object() : json{{"type", json::parse(value.toStdString())}};
        QCOMPARE(StockAdjustment::fromJson(row).type, type);
    }

    void rowDefaultsAndStrictness()
    {
        // The checks against Clock::now() below compare exact moments, so time must not move
        // between reading a row and checking it.
        MockClock clock;
        const StockAdjustment a = StockAdjustment::fromJson(json{{"id", 42}, {"quantity", 2}});
        QCOMPARE(a.id, std::optional<QString>(QStringLiteral("42")));
        QCOMPARE(a.medicineName, QStringLiteral("Unknown"));
        QCOMPARE(a.quantity, 2.0);
        QCOMPARE(a.reason, QString());
        QVERIFY(!a.referenceNumber);
        QCOMPARE(a.createdAt, Clock::now());
        QCOMPARE(StockAdjustment::fromJson(json{{"createdAt", "soon"}}).createdAt, Clock::now());
        // A number sent as text throws, unlike an unreadable type or date, which falls back to a
        // default.
        QVERIFY_THROWS_EXCEPTION(std::exception, StockAdjustment::fromJson(json{{"newStock", "12"}}));

        // The signed quantity of a card.
        StockAdjustment damage;
        // The sign comes from the type, not from the quantity, which is positive in all three
        // cases here. A whole number is shown without decimals, 2.5 with them.
        damage.type = StockAdjustmentType::damage;
        damage.quantity = 2.5;
        QCOMPARE(signedQuantity(damage), QStringLiteral("-2.5"));
        StockAdjustment bought;
        bought.type = StockAdjustmentType::purchase;
        bought.quantity = 5;
        QCOMPARE(signedQuantity(bought), QStringLiteral("+5"));
        StockAdjustment sale;
        sale.type = StockAdjustmentType::sale;
        sale.quantity = 3;
        QCOMPARE(signedQuantity(sale), QStringLiteral("-3"));
        QCOMPARE(StockAdjustmentTypes::label(StockAdjustmentType::manualCorrection), QStringLiteral("Correction"));
    }

    void requestKeysInOrder()
    {
        // The dump is compared as text, which fixes the order of the keys, the type sent as its
        // number, and the empty reference number sent rather than left out.
        AddStockAdjustmentRequest r{QStringLiteral("m-1"), StockAdjustmentType::manualCorrection, 2.5,
                                    QStringLiteral("Count"), QString()};
        QCOMPARE(QString::fromStdString(r.toJson().dump()),
                 QStringLiteral(R"({"medicineId":"m-1","type":3,"quantity":2.5,"reason":"Count","referenceNumber":""})"));
    }

    void pagesComeWholeInOrderAndOnce()
    {
        // Declared first so that it is destroyed last: the server keeps only a bare pointer to it.
        Gate gate;
        FakeServer server;
        StockAdjustmentNotifier holder(server.sources());
        // The holder asks for page 1 by itself when built; this lets that reply arrive.
        settleEvents();
        QCOMPARE(holder.state().items.size(), size_t(50));
        QVERIFY(holder.state().hasMore);

        server.gate = &gate;
        // Not awaited, because the reply stays at the gate until it is opened further down.
        holder.loadAdjustments(false);
        holder.loadAdjustments(false); // the loader row built again while page 2 is on its way
        QCOMPARE(server.asked, (QList<int>{1, 2}));
        server.refuse.insert(2);
        gate.open();
        settleEvents();
        QCOMPARE(holder.state().errorMessage, std::optional<QString>(QStringLiteral("Failed to fetch adjustments")));
        // The page number moves on only with a page that arrived, which is why the next load asks
        // for 2 again and not 3.
        QCOMPARE(holder.state().currentPage, 1);
        QCOMPARE(holder.state().items.size(), size_t(50));

        server.refuse.clear();
        await(holder.loadAdjustments(false));
        await(holder.loadAdjustments(false));
        await(holder.loadAdjustments(false)); // nothing more
        QCOMPARE(server.asked, (QList<int>{1, 2, 2, 3}));
        QCOMPARE(holder.state().items.size(), size_t(120));
        // The first row of page 2 sits right after the 50 of page 1, so the failed try left
        // neither a gap nor a double.
        QCOMPARE(holder.state().items[50].id, std::optional<QString>(QStringLiteral("a-50")));
        QCOMPARE(holder.state().items.back().id, std::optional<QString>(QStringLiteral("a-119")));
        QVERIFY(!holder.state().hasMore);
    }

    void aReplyWithoutTotalEndsTheList()
    {
        FakeServer server;
        server.sendTotal = false;
        StockAdjustmentNotifier holder(server.sources());
        settleEvents();
        // Without a total the rows received are taken as the whole list: 50, though the server has
        // 120.
        QCOMPARE(holder.state().total, 50);
        QVERIFY(!holder.state().hasMore);
        await(holder.loadAdjustments(false));
        QCOMPARE(server.asked, QList<int>{1});
    }

    void filterAndSubmit()
    {
        FakeServer server;
        StockAdjustmentNotifier holder(server.sources());
        settleEvents();
        // A second page is loaded so that the return to page 1 after the submit shows as 100 rows
        // becoming 50.
        await(holder.loadAdjustments(false));
        QCOMPARE(holder.state().items.size(), size_t(100));

        holder.setFilter(StockAdjustmentType::damage);
        // The fake's rows are all purchases, so the filter leaves none of those loaded, while
        // hasMore still speaks of the server's list.
        QVERIFY(holder.state().filteredAdjustments().empty());
        QVERIFY(holder.state().hasMore);
        // Choosing the active type a second time turns the filter off.
        holder.setFilter(StockAdjustmentType::damage);
        QVERIFY(!holder.state().activeFilter);
        holder.setFilter(StockAdjustmentType::damage);
        holder.setFilter(std::nullopt);
        QVERIFY(!holder.state().activeFilter);

        holder.setFilter(StockAdjustmentType::purchase);
        AddStockAdjustmentRequest r{QStringLiteral("m-1"), StockAdjustmentType::damage, 2, QStringLiteral("Broken"), {}};
        QVERIFY(await(holder.addAdjustment(r)));
        QCOMPARE(server.added.size(), size_t(1));
        // Page 1 only again, the filter kept.
        QCOMPARE(holder.state().items.size(), size_t(50));
        QCOMPARE(holder.state().currentPage, 1);
        QCOMPARE(holder.state().activeFilter, std::optional(StockAdjustmentType::purchase));
        QVERIFY(!holder.state().isSubmitting);

        server.refuseAdd = true;
        const QList<int> before = server.asked;
        QVERIFY(!await(holder.addAdjustment(r)));
        QCOMPARE(holder.state().errorMessage, std::optional<QString>(QStringLiteral("Failed to add adjustment")));
        QCOMPARE(server.asked, before); // not reloaded
    }

    void aPageThatComesAfterARefusalIsNoFailure()
    {
        // A refused adjustment is shown where a failed page would be; the next page then comes whole,
        // and the list shows no failure and goes on loading.
        Gate gate;
        FakeServer server;
        StockAdjustmentNotifier holder(server.sources());
        settleEvents();
        server.gate = &gate;
        holder.loadAdjustments(false);
        server.refuseAdd = true;
        AddStockAdjustmentRequest r{QStringLiteral("m-1"), StockAdjustmentType::damage, 2, QStringLiteral("Broken"), {}};
        // Only pages wait at the gate, so the refusal arrives while page 2 is still on its way.
        QVERIFY(!await(holder.addAdjustment(r)));
        QCOMPARE(holder.state().errorMessage, std::optional<QString>(QStringLiteral("Failed to add adjustment")));
        gate.open();
        settleEvents();
        QCOMPARE(holder.state().items.size(), size_t(100));
        // The page that arrives clears the message left by the refused adjustment; if it stayed,
        // the list would show it as a failed page.
        QCOMPARE(holder.state().errorMessage, std::optional<QString>());
        QVERIFY(holder.state().hasMore);
    }
};

QTEST_MAIN(TestStockAdjustments)
#include "tst_stock_adjustments.moc"
