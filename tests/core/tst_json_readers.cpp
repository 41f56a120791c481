#include <QTest>

#include "core/json_readers.h"

using namespace kelvora;

Q_DECLARE_METATYPE(std::string)

class JsonReaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lenientNumbers_data()
    {
        // The JSON text of one value, and what the real and integer readers make of it.
        QTest::addColumn<QString>("wire");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<qint64>("asInt");
        QTest::newRow("null") << "null" << 0.0 << qint64(0);
        QTest::newRow("integer") << "42" << 42.0 << qint64(42);
        QTest::newRow("negative integer") << "-7" << -7.0 << qint64(-7);
        QTest::newRow("real") << "42.7" << 42.7 << qint64(42);
        QTest::newRow("negative real truncates toward zero") << "-12.9" << -12.9 << qint64(-12);
        QTest::newRow("real with zero fraction") << "3.0" << 3.0 << qint64(3);
        QTest::newRow("integer text") << "\"42\"" << 42.0 << qint64(42);
        QTest::newRow("real text: int reader gives 0") << "\"42.7\"" << 42.7 << qint64(0);
        QTest::newRow("text with blanks") << "\"  18.5 \"" << 18.5 << qint64(0);
        QTest::newRow("integer text with blanks and sign") << "\" +12 \"" << 12.0 << qint64(12);
        QTest::newRow("negative text") << "\"-3\"" << -3.0 << qint64(-3);
        QTest::newRow("exponent text") << "\"1e3\"" << 1000.0 << qint64(0);
        QTest::newRow("no number") << "\"abc\"" << 0.0 << qint64(0);
        QTest::newRow("number then letters") << "\"12abc\"" << 0.0 << qint64(0);
        QTest::newRow("empty text") << "\"\"" << 0.0 << qint64(0);
        QTest::newRow("double sign") << "\"--1\"" << 0.0 << qint64(0);
        QTest::newRow("not finite text") << "\"nan\"" << 0.0 << qint64(0);
        QTest::newRow("infinite text") << "\"inf\"" << 0.0 << qint64(0);
        QTest::newRow("negative infinite text") << "\" -Infinity \"" << 0.0 << qint64(0);
        QTest::newRow("text beyond a double") << "\"1e999\"" << 0.0 << qint64(0);
        QTest::newRow("boolean") << "true" << 0.0 << qint64(0);
        QTest::newRow("list") << "[1]" << 0.0 << qint64(0);
        QTest::newRow("object") << "{\"a\":1}" << 0.0 << qint64(0);
        QTest::newRow("huge real saturates") << "1e30" << 1e30 << std::numeric_limits<qint64>::max();
        QTest::newRow("huge unsigned saturates")
            << "18446744073709551615" << 18446744073709551615.0 << std::numeric_limits<qint64>::max();
        QTest::newRow("integer text out of range") << "\"99999999999999999999\"" << 1e20 << qint64(0);
    }

    void lenientNumbers()
    {
        QFETCH(QString, wire);
        QFETCH(double, asDouble);
        QFETCH(qint64, asInt);
        const auto value = json::parse(wire.toStdString());
        QCOMPARE(jsonDouble(value), asDouble);
        QCOMPARE(jsonInt(value), asInt);
    }

    void fieldReaders()
    {
        const auto record = json::parse(R"({
            "name": "Paracetamol", "gst": 18.0, "stock": "12", "price": "45.50", "active": "TRUE",
            "free": 0, "note": null, "batch": 123, "tags": ["a"], "expiry": "2027-03-31T00:00:00Z",
            "made": "2025-01-15", "bad": "someday"})");

        QCOMPARE(readString(record, "name"), QStringLiteral("Paracetamol"));
        QCOMPARE(readString(record, "missing", QStringLiteral("-")), QStringLiteral("-"));
        QCOMPARE(readString(record, "gst"), QStringLiteral("18.0"));
        QCOMPARE(readString(record, "batch"), QStringLiteral("123"));
        QCOMPARE(readString(record, "tags", QStringLiteral("x")), QStringLiteral("x"));
        QVERIFY(!readOptString(record, "note").has_value());

        QCOMPARE(readDouble(record, "price"), 45.5);
        QCOMPARE(readDouble(record, "missing"), 0.0);
        QCOMPARE(readInt(record, "stock"), qint64(12));
        QCOMPARE(readOptInt(record, "free"), std::optional<qint64>(0));
        QVERIFY(!readOptInt(record, "note").has_value());
        QVERIFY(!readOptDouble(record, "missing").has_value());

        // With a fallback: only a value that is no number takes it; a non-finite one still reads 0.
        auto odd = json::parse(R"({"nan": "nan", "flag": true, "word": "ten", "n": null})");
        odd["huge"] = std::numeric_limits<double>::infinity(); // no parse gives one; a built value may
        odd["none"] = std::numeric_limits<double>::quiet_NaN();
        QCOMPARE(jsonDouble(odd["none"]), 0.0);
        QCOMPARE(jsonInt(odd["huge"]), qint64(0));
        QCOMPARE(readDoubleOr(record, "price", 7), 45.5);
        QCOMPARE(readDoubleOr(record, "missing", 7), 7.0);
        QCOMPARE(readDoubleOr(odd, "n", 7), 7.0);
        QCOMPARE(readDoubleOr(odd, "flag", 7), 7.0);
        QCOMPARE(readDoubleOr(odd, "word", 7), 7.0);
        QCOMPARE(readDoubleOr(odd, "nan", 7), 0.0);
        QCOMPARE(readDoubleOr(odd, "huge", 7), 0.0);
        QCOMPARE(strictOptNumber(odd, "huge"), std::optional<double>(0.0));

        QCOMPARE(readBool(record, "active"), true);
        QCOMPARE(readBool(record, "free", true), false);
        QCOMPARE(readBool(record, "name", true), true);
        QVERIFY(!readOptBool(record, "note").has_value());

        QCOMPARE(readDateTime(record, "expiry")->date(), QDate(2027, 3, 31));
        QCOMPARE(readDateTime(record, "made")->date(), QDate(2025, 1, 15));
        QVERIFY(!readDateTime(record, "bad").has_value());

        // Readers of a member never fail on something that is not an object.
        const auto list = json::parse("[1,2]");
        QCOMPARE(readString(list, "name"), QString());
        QCOMPARE(readInt(json(), "x"), qint64(0));
    }

    void wireJsonKeepsOrderAndRealForm()
    {
        json body;
        body["zeta"] = 1;
        body["alpha"] = 12.0;
        body["name"] = ss(QStringLiteral("Crocin ₹"));
        QCOMPARE(QString::fromStdString(body.dump()), QStringLiteral("{\"zeta\":1,\"alpha\":12.0,\"name\":\"Crocin ₹\"}"));
        QCOMPARE(readString(body, "name"), QStringLiteral("Crocin ₹"));
    }
};

QTEST_GUILESS_MAIN(JsonReaders)
#include "tst_json_readers.moc"
