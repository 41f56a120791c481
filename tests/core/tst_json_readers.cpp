/*
 * Checks how parsed JSON values are read as Qt and C++ types, and how a few are written back. A
 * slot with a `_data` partner runs once per row of that table; the others read small records built
 * on the spot. Two families of readers are set side by side: lenient ones turn an unsuitable value
 * into 0, a fallback or no value, while strict ones throw an error that names the member. The
 * slots share no state, since each parses its own JSON, so they can run alone or in any order.
 */
#include <QTest>

#include "core/json_readers.h"
#include "core/json_whole.h"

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
        // The cut is toward zero, not down: -12.9 gives -12, where rounding down would give -13.
        QTest::newRow("negative real truncates toward zero") << "-12.9" << -12.9 << qint64(-12);
        QTest::newRow("real with zero fraction") << "3.0" << 3.0 << qint64(3);
        QTest::newRow("integer text") << "\"42\"" << 42.0 << qint64(42);
        // The integer reader takes a text only when it is written as an integer. The number 42.7
        // is cut to 42, but the text "42.7" gives 0, and so does "1e3", although the real reader
        // makes 1000 of it.
        QTest::newRow("real text: int reader gives 0") << "\"42.7\"" << 42.7 << qint64(0);
        QTest::newRow("text with blanks") << "\"  18.5 \"" << 18.5 << qint64(0);
        // Blanks around the digits and a leading plus do not spoil an integer text, so this gives
        // 12 in both readers.
        QTest::newRow("integer text with blanks and sign") << "\" +12 \"" << 12.0 << qint64(12);
        QTest::newRow("negative text") << "\"-3\"" << -3.0 << qint64(-3);
        QTest::newRow("exponent text") << "\"1e3\"" << 1000.0 << qint64(0);
        QTest::newRow("no number") << "\"abc\"" << 0.0 << qint64(0);
        // A text must be a number from end to end; the leading 12 is not picked out of it.
        QTest::newRow("number then letters") << "\"12abc\"" << 0.0 << qint64(0);
        QTest::newRow("empty text") << "\"\"" << 0.0 << qint64(0);
        QTest::newRow("double sign") << "\"--1\"" << 0.0 << qint64(0);
        // A real parser may well accept "nan" and "inf" as numbers. These rows hold that such a
        // text comes out as 0, so no non-finite value reaches later sums.
        QTest::newRow("not finite text") << "\"nan\"" << 0.0 << qint64(0);
        QTest::newRow("infinite text") << "\"inf\"" << 0.0 << qint64(0);
        QTest::newRow("negative infinite text") << "\" -Infinity \"" << 0.0 << qint64(0);
        QTest::newRow("text beyond a double") << "\"1e999\"" << 0.0 << qint64(0);
        // Here true is no number and gives 0, not 1. The other direction differs: readBool takes
        // the number 1 as true.
        QTest::newRow("boolean") << "true" << 0.0 << qint64(0);
        QTest::newRow("list") << "[1]" << 0.0 << qint64(0);
        QTest::newRow("object") << "{\"a\":1}" << 0.0 << qint64(0);
        // Converting a real outside the range of qint64 is undefined in C++, so the reader has to
        // check the range before it casts. The expected result is the largest qint64.
        QTest::newRow("huge real saturates") << "1e30" << 1e30 << std::numeric_limits<qint64>::max();
        // This is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one. Without
        // the limit, a plain conversion to qint64 would turn it into -1.
        QTest::newRow("huge unsigned saturates")
            << "18446744073709551615" << 18446744073709551615.0 << std::numeric_limits<qint64>::max();
        // Unlike a number that is too large, an integer text that is too large gives 0, not the
        // largest value. The real reader still makes 1e20 of it.
        QTest::newRow("integer text out of range") << "\"99999999999999999999\"" << 1e20 << qint64(0);
    }

    void lenientNumbers()
    {
        QFETCH(QString, wire);
        QFETCH(double, asDouble);
        QFETCH(qint64, asInt);
        const auto value = json::parse(wire.toStdString());
        // QCOMPARE allows doubles a tiny relative difference, but where 0.0 is expected it accepts
        // nothing except zero, so the rows that must read as 0 are checked exactly.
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
        // A number is given as text with its decimal kept: 18.0 becomes "18.0", not "18". The
        // batch below, an integer, stays "123".
        QCOMPARE(readString(record, "gst"), QStringLiteral("18.0"));
        QCOMPARE(readString(record, "batch"), QStringLiteral("123"));
        // A list has no text form for this reader, so the fallback is returned. readAnyText,
        // checked in kindsOfReaders, would write the list out instead.
        QCOMPARE(readString(record, "tags", QStringLiteral("x")), QStringLiteral("x"));
        QVERIFY(!readOptString(record, "note").has_value());

        QCOMPARE(readDouble(record, "price"), 45.5);
        QCOMPARE(readDouble(record, "missing"), 0.0);
        QCOMPARE(readInt(record, "stock"), qint64(12));
        // A zero that is present is a value: the optional holds 0, while the null on the next line
        // gives an empty one.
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
        // Even this strict reader gives 0 for an infinite number instead of throwing, in line with
        // the lenient ones.
        QCOMPARE(strictOptNumber(odd, "huge"), std::optional<double>(0.0));

        QCOMPARE(readBool(record, "active"), true);
        // The member is present as the number 0, which reads as false, so the fallback of true is
        // not used. On the next line "Paracetamol" reads as neither true nor false, so there the
        // fallback does apply.
        QCOMPARE(readBool(record, "free", true), false);
        QCOMPARE(readBool(record, "name", true), true);
        QVERIFY(!readOptBool(record, "note").has_value());

        QCOMPARE(readDateTime(record, "expiry")->date(), QDate(2027, 3, 31));
        QCOMPARE(readDateTime(record, "made")->date(), QDate(2025, 1, 15));
        QVERIFY(!readDateTime(record, "bad").has_value());

        // Readers of a member never fail on something that is not an object.
        const auto list = json::parse("[1,2]");
        // Neither a list nor a null value has members to look up. The readers answer as if the
        // member were absent: an empty string and 0.
        QCOMPARE(readString(list, "name"), QString());
        QCOMPARE(readInt(json(), "x"), qint64(0));
    }

    void numbersReadAsTextByOneRule_data()
    {
        // Every reader that shows a number as text writes it the same way: an integer in its digits, a
        // real in its shortest round-trip form with at least one decimal.
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole real keeps its decimal") << "18.0" << "18.0";
        QTest::newRow("integer") << "18" << "18";
        QTest::newRow("fraction") << "12.5" << "12.5";
        QTest::newRow("shortest round trip") << "0.1" << "0.1";
        QTest::newRow("large whole real stays plain") << "100000.0" << "100000.0";
        // At this size the text changes to exponent form, with an explicit plus sign: 1e21 is
        // written "1e+21", while 100000.0 above keeps all its digits.
        QTest::newRow("beyond 1e21 in exponent form") << "1e21" << "1e+21";
        QTest::newRow("negative real") << "-2.25" << "-2.25";
        QTest::newRow("text as it is") << "\"18.0\"" << "18.0";
        QTest::newRow("boolean") << "true" << "true";
    }
    void numbersReadAsTextByOneRule()
    {
        QFETCH(QString, wire);
        QFETCH(QString, text);
        // The inner braces are a name and value pair, which the JSON library turns into an object
        // with the single member "v", not into a list.
        const json record{{"v", json::parse(wire.toStdString())}};
        QCOMPARE(jsonText(record["v"]), text);
        QCOMPARE(readString(record, "v"), text);
        QCOMPARE(readAnyText(record, "v"), text);
        // The first name is absent, so the reader has to go on to the second to find the text.
        QCOMPARE(readFirstString(record, {"missing", "v"}), text);
        // Only the rows whose value is a number go through the strict reader; the text and boolean
        // rows are left out here.
        if (record["v"].is_number())
            QCOMPARE(strictOptNumberText(record, "v"), std::optional<QString>(text));
    }

    void kindsOfReaders()
    {
        const auto record = json::parse(R"({
            "paid": true, "one": 1, "yes": "true", "price": "45.50", "rate": 18.0, "note": null,
            "name": "Crocin", "tags": ["a", 2], "count": 3, "real": 3.0})");

        // Booleans only, or anything that reads as one.
        QCOMPARE(readFlag(record, "paid"), true);
        // The number 1 is not a boolean, so readFlag returns its default of false, while readBool
        // below takes the same member as true.
        QCOMPARE(readFlag(record, "one"), false);
        QCOMPARE(readFlag(record, "yes", true), true); // not a boolean: the fallback
        QCOMPARE(readFlag(record, "yes"), false);
        QCOMPARE(readBool(record, "one"), true);
        QCOMPARE(readBool(record, "yes"), true);

        // Numbers only, or numbers and numeric texts.
        QCOMPARE(readOptNumber(record, "rate"), std::optional<double>(18.0));
        // The price is the text "45.50". readOptNumber gives no value for it, whereas
        // readOptDouble on the next line parses it to 45.5.
        QVERIFY(!readOptNumber(record, "price").has_value());
        QCOMPARE(readOptDouble(record, "price"), std::optional<double>(45.5));
        // The optional readers tell "no number" apart from zero: "Crocin" gives an empty optional
        // here, where jsonDouble would give 0.
        QVERIFY(!readOptDouble(record, "name").has_value());
        QVERIFY(!readOptDouble(record, "paid").has_value());
        QVERIFY(!readOptInt(record, "name").has_value());

        // Any kind as text; scalars only.
        QCOMPARE(readAnyText(record, "tags"), QStringLiteral("[\"a\",2]"));
        QVERIFY(!readOptAnyText(record, "note").has_value());
        QVERIFY(!readOptString(record, "tags").has_value());

        // Database values: absent invalid, null null.
        QVERIFY(!readVariant(record, "missing").isValid());
        QVERIFY(readVariant(record, "note").isValid() && readVariant(record, "note").isNull());
        QCOMPARE(readVariant(record, "count"), QVariant(qint64(3)));
    }

    // The last column separates a member that is absent or null (true) from one that is present
    // with the wrong kind (false). The slot below picks the reader by key and, for two rows, by
    // the row's name, so renaming a row or reusing a key can change which reader is tested.
    void strictReadersNameTheMember_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("missing");
        QTest::newRow("text where a number belongs") << "price" << "price is not a number" << false;
        QTest::newRow("number where a text belongs") << "rate" << "rate is not a text" << false;
        QTest::newRow("text where a flag belongs") << "yes" << "yes is not true or false" << false;
        QTest::newRow("real where an integer belongs") << "real" << "real is not an integer" << false;
        QTest::newRow("list absent") << "items" << "items is missing" << true;
        QTest::newRow("object where a list belongs") << "object" << "object is not a list" << false;
        QTest::newRow("required number null") << "note" << "note is missing" << true;
        QTest::newRow("text where an object belongs") << "name" << "name is not an object" << false;
        QTest::newRow("object where an optional list belongs") << "object" << "object is not a list" << false;
        QTest::newRow("required flag absent") << "flag" << "flag is missing" << true;
        QTest::newRow("number where a date belongs") << "rate" << "rate is not a text" << false;
    }
    void strictReadersNameTheMember()
    {
        QFETCH(QString, key);
        QFETCH(QString, message);
        QFETCH(bool, missing);
        const auto record = json::parse(R"({"price": "45.50", "rate": 18.0, "yes": "true", "real": 3.0,
                                            "object": {}, "note": null, "name": "Crocin"})");
        const std::string k = key.toStdString();
        const QByteArray row = QTest::currentDataTag();
        try {
            // The two row names are tested before the keys because "rate" and "object" each serve
            // two rows. "rate" goes to the date reader in one and to the text reader in the other;
            // "object" goes to strictOptList in one and falls through to requiredList in the
            // other.
            if (k == "price" || k == "note")
                requiredNumber(record, k);
            else if (row == "number where a date belongs")
                strictOptDateTime(record, k);
            else if (row == "object where an optional list belongs")
                strictOptList(record, k);
            else if (k == "rate")
                strictOptText(record, k);
            else if (k == "name")
                strictOptObject(record, k);
            else if (k == "flag")
                requiredFlag(record, k);
            else if (k == "yes")
                strictOptFlag(record, k);
            else if (k == "real")
                strictOptInt(record, k);
            else
                requiredList(record, k);
            // Reached only when the chosen reader returns normally, which would mean that it
            // accepted a member it has to refuse.
            QFAIL("no error");
        } catch (const JsonKindError& e) {
            QCOMPARE(QString::fromStdString(e.what()), message);
            QCOMPARE(QString::fromStdString(e.key()), key);
            QCOMPARE(e.missing(), missing);
        }
        // Absent and null give the fallback where a member may be left out.
        QCOMPARE(strictNumber(record, "missing", 7.0), 7.0);
        QCOMPARE(strictText(record, "note", QStringLiteral("x")), QStringLiteral("x"));
        QCOMPARE(strictOptInt(json::parse(R"({"n": 4})"), "n"), std::optional<qint64>(4));
    }

    void wholeNumbersWrittenEitherWay_data()
    {
        QTest::addColumn<QByteArray>("value");
        // Since -1 marks a refusal, no row can expect -1 as a value that was read.
        QTest::addColumn<qint64>("read"); // -1: refused
        QTest::newRow("integer") << QByteArray("30") << qint64(30);
        QTest::newRow("real without a fraction") << QByteArray("30.0") << qint64(30);
        QTest::newRow("negative real") << QByteArray("-7.0") << qint64(-7);
        QTest::newRow("real with a fraction") << QByteArray("30.5") << qint64(-1);
        QTest::newRow("text") << QByteArray("\"30\"") << qint64(-1);
        // 1e300 has no fraction, yet it is far beyond qint64, so it is refused and not cut to the
        // largest value as jsonInt does with 1e30.
        QTest::newRow("beyond a double's whole numbers") << QByteArray("1e300") << qint64(-1);
    }
    void wholeNumbersWrittenEitherWay()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, read);
        const json record = json::parse("{\"days\": " + value.toStdString() + "}");
        try {
            // For a row that must be refused, the reader throws while this argument is evaluated,
            // and control goes straight to the catch. The check on the next line fails if such a
            // row returns -1 instead of throwing.
            QCOMPARE(strictOptWhole(record, "days"), std::optional<qint64>(read));
            QVERIFY(read != -1);
        } catch (const JsonKindError& e) {
            // Fails for a row that should have been read, because its expected value is not -1.
            QCOMPARE(read, qint64(-1));
            QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("days is not a whole number"));
        }
        QVERIFY(!strictOptWhole(json::parse(R"({"days": null})"), "days"));
        QVERIFY(!strictOptWhole(record, "absent"));
    }

    // Members looked up as they are given, and dates that must read.
    void givenMembersAndDates()
    {
        const auto entry = json::parse(R"({"Price": null, "price": 6, "Unit": "Box", "irn": "", "ewbNo": "E1",
                                          "items": {"a": 1}, "lines": [], "when": " 2026-03-05T10:00:00Z ",
                                          "bad": "soon", "name": ""})");
        QVERIFY(!jsonGiven(entry, "Price"));
        QCOMPARE(jsonGiven(entry, "Unit")->get<std::string>(), std::string("Box"));
        // A null capitalised spelling gives way to the lower-camel one; none given is nullptr.
        QCOMPARE(jsonFirstGiven(entry, {"Price", "price"})->get<int>(), 6);
        QVERIFY(!jsonFirstGiven(entry, {"Conversion", "conversion"}));
        // Only a non-empty text counts: "irn" is an empty string and "price" is the number 6, so
        // neither has text.
        QVERIFY(!hasText(entry, "irn") && hasText(entry, "ewbNo") && !hasText(entry, "price"));
        // An object is not taken as a list, but an empty list is still a list that was given.
        QVERIFY(!readOptList(entry, "items") && readOptList(entry, "lines"));
        // An empty text takes the fallback here just as an absent one would. The number 6 on the
        // next line is written out as "6".
        QCOMPARE(readAnyTextOr(entry, "name", QStringLiteral("Unknown")), QStringLiteral("Unknown"));
        QCOMPARE(readAnyTextOr(entry, "price", QStringLiteral("-")), QStringLiteral("6"));
        QVERIFY(jsonTextOrNull(std::nullopt) == json(nullptr));
        QVERIFY(jsonTextOrNull(QStringLiteral("A1")) == json("A1"));

        // The stored text has a blank at each end, which the reader drops before parsing. The Z
        // makes the result UTC.
        QCOMPARE(strictOptDateTime(entry, "when"), std::optional<QDateTime>(QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC)));
        QVERIFY(!strictOptDateTime(entry, "missing"));
        QCOMPARE(requiredDateTime(entry, "when"), *strictOptDateTime(entry, "when"));
        // "name" is an empty text, and that is an error, not an absent date: only a missing or
        // null member may be left out.
        for (const char* key : {"bad", "name"}) {
            try {
                strictOptDateTime(entry, key);
                QFAIL("no error");
            } catch (const std::runtime_error& e) {
                QCOMPARE(QString::fromUtf8(e.what()), QString::fromUtf8(key) + QStringLiteral(" is not a date"));
            }
        }
        QVERIFY_THROWS_EXCEPTION(JsonKindError, requiredDateTime(entry, "missing"));
    }

    // The server's stamps (and the same without a zone, local time) are read by a short path of their
    // own: it must give what Qt's ISO reading gives, to the millisecond and the time spec, and leave
    // every other form to it.
    void isoStampsReadAsQtReadsThem_data()
    {
        // The table gives no expected results, since the slot asks Qt for them. It mixes good
        // stamps with near misses, such as 29 February in 2024 and in 2023, or fractions of two
        // and four digits. Each text is also its row's name.
        QTest::addColumn<QString>("text");
        for (const char* t : {"2026-03-05T10:00:00Z", "2026-03-05T10:00:00.120Z", " 1984-03-12T00:00:00.000Z ",
                              "2024-02-29T23:59:59.999Z", "2023-02-29T10:00:00Z", "2026-13-01T10:00:00Z",
                              "2026-03-05T24:00:00Z", "2026-03-05T10:61:00Z", "2026-03-05T10:00:00.12Z",
                              "2026-03-05T10:00:00+05:30", "2026-03-05T10:00:00", "2026-03-05", "2026-03-05 10:00:00Z",
                              "2026-03-05T10:00:00.1234Z", "2026-0a-05T10:00:00Z", "2026-03-05T10:00:00,120Z",
                              "0000-01-01T00:00:00Z", "soon", "2026-03-05T10:00:00.120", " 2024-02-29T23:59:59.999 ",
                              "2023-02-29T10:00:00", "2026-03-05T24:00:00", "2026-03-05T10:00:00.12", "2026-03-05T10:61:00.000",
                              "0000-01-01T00:00:00", "2026-03-05T10:00:00.1234", "2026-03-05T10:00:00Z0"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }

    void isoStampsReadAsQtReadsThem()
    {
        QFETCH(QString, text);
        const QString trimmed = text.trimmed();
        // Qt is asked for the form with milliseconds first and then for the plain ISO form, so a
        // text counts as readable when either one takes it.
        QDateTime expected = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
        if (!expected.isValid())
            expected = QDateTime::fromString(trimmed, Qt::ISODate);
        const std::optional<QDateTime> read = parseIsoDateTime(text);
        // Texts that Qt refuses must be refused too; for those rows the check ends here.
        QCOMPARE(read.has_value(), expected.isValid());
        if (read) {
            QCOMPARE(read->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
            // Equal milliseconds are not enough: on a machine set to UTC, a stamp with Z and one
            // without a zone name the same instant, but one must be UTC and the other local time.
            QCOMPARE(read->timeSpec(), expected.timeSpec());
            QCOMPARE(read->toString(Qt::ISODateWithMs), expected.toString(Qt::ISODateWithMs));
        }
    }

    void wireJsonKeepsOrderAndRealForm()
    {
        json body;
        body["zeta"] = 1;
        body["alpha"] = 12.0;
        body["name"] = ss(QStringLiteral("Crocin ₹"));
        // The members come out in the order they were set, zeta before alpha, and 12.0 keeps its
        // decimal, so a reader can still tell it from an integer. The rupee sign is written as
        // UTF-8, not as an escape.
        QCOMPARE(QString::fromStdString(body.dump()), QStringLiteral("{\"zeta\":1,\"alpha\":12.0,\"name\":\"Crocin ₹\"}"));
        QCOMPARE(readString(body, "name"), QStringLiteral("Crocin ₹"));
    }
};

QTEST_GUILESS_MAIN(JsonReaders)
#include "tst_json_readers.moc"
