#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <limits>
#include <random>

#include "core/json_parse.h"

using namespace kelvora;
using json = nlohmann::ordered_json;

namespace {

// `depth` arrays, with an object at the bottom when `objects` (so both kinds of opening count).
std::string nested(int depth, bool objects = false)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += (objects && i % 2) ? "{\"k\":" : "[";
    text += "1";
    for (int i = depth - 1; i >= 0; --i)
        text += (objects && i % 2) ? "}" : "]";
    return text;
}

// An object of `count` distinct members ("0":0, "1":0, ...), and an array of the same names and values.
std::string manyKeys(int count, bool asArray)
{
    std::string text = asArray ? "[" : "{";
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ',';
        text += '"' + std::to_string(i) + (asArray ? "\",0" : "\":0");
    }
    return text + (asArray ? "]" : "}");
}

// How long reading `text` takes, in microseconds; -1 when it does not read.
qint64 readingTime(const std::string& text)
{
    QElapsedTimer timer;
    timer.start();
    const JsonParseResult result = parseJson(text);
    const qint64 elapsed = timer.nsecsElapsed() / 1000;
    return result.ok() ? elapsed : -1;
}

// A document written out with the kind of every value, so that two documents compare equal only when
// each value is of the same kind (3 an unsigned, -3 a signed, 3.0 a real) and the members are in the
// same order.
std::string typed(const json& value)
{
    switch (value.type()) {
    case json::value_t::object: {
        std::string text = "{";
        for (auto it = value.begin(); it != value.end(); ++it)
            text += json(it.key()).dump() + ":" + typed(it.value()) + ",";
        return text + "}";
    }
    case json::value_t::array: {
        std::string text = "[";
        for (const json& item : value)
            text += typed(item) + ",";
        return text + "]";
    }
    default:
        return std::to_string(int(value.type())) + "#" + value.dump();
    }
}

// A stored sale as this program writes one, `n` telling its values apart.
json storedSale(int n)
{
    const char* names[] = {"Asha Verma", "रवि कुमार", "Meena \"Chemist\"", "Walk-in Customer", "Ünal 😀"};
    json items = json::array();
    for (int l = 0; l <= n % 3; ++l)
        items.push_back({{"medicineName", "Paracetamol 500mg\tTablet"}, {"quantity", 1 + l}, {"unitPrice", 12.5},
                         {"gstPercent", 12.0}, {"discount", -0.25 * l}, {"totalPrice", 14.0 * (1 + l) / 3.0},
                         {"batch", nullptr}, {"free", l == 1}});
    return {{"invoiceNumber", "T1/INV/" + std::to_string(100000 + n)},
            {"customerName", names[n % 5]},
            {"createdAt", "2025-03-05T14:07:00.000+05:30"},
            {"totalAmount", 100.0 + n},
            {"roundOff", -n},
            {"points", std::uint64_t(n) * 1'000'000'007ull},
            {"notes", "line one\nline two \\ \"quoted\" / done\r\b\f"},
            {"items", items},
            {"meta", json::object()},
            {"tags", json::array()}};
}

} // namespace

class JsonParse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("error");
        const int none = int(JsonParseResult::Error::None);
        const int malformed = int(JsonParseResult::Error::Malformed);
        const int deep = int(JsonParseResult::Error::TooDeep);
        QTest::newRow("record") << QByteArray(R"({"name":"Dolo","gst":12.0,"units":[{"Unit":"Strip"}]})") << none;
        QTest::newRow("scalar") << QByteArray("42") << none;
        QTest::newRow("at the limit") << QByteArray::fromStdString(nested(kMaxJsonDepth)) << none;
        QTest::newRow("one past the limit") << QByteArray::fromStdString(nested(kMaxJsonDepth + 1)) << deep;
        QTest::newRow("objects past the limit") << QByteArray::fromStdString(nested(kMaxJsonDepth + 1, true)) << deep;
        QTest::newRow("100,000 deep") << QByteArray::fromStdString(nested(100000, true)) << deep;
        // Refused as soon as the depth is passed, even when the text never closes.
        QTest::newRow("deep and unfinished") << QByteArray(100000, '[') << deep;
        QTest::newRow("brackets inside a text") << QByteArray("\"" + QByteArray(1000, '[') + "\"") << none;
        QTest::newRow("empty") << QByteArray() << malformed;
        QTest::newRow("truncated") << QByteArray("{\"message\": \"trunc") << malformed;
        QTest::newRow("trailing text") << QByteArray("{} {}") << malformed;
        QTest::newRow("shallow but broken") << QByteArray("[[1,]]") << malformed;
    }

    void outcomes()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, error);
        const JsonParseResult result = parseJson(text);
        QCOMPARE(int(result.error), error);
        QCOMPARE(result.ok(), !result.value.is_discarded());
        QCOMPARE(result.message.empty(), result.ok());
        if (result.tooDeep())
            QCOMPARE(QString::fromStdString(result.message), QStringLiteral("nested deeper than 64 levels"));
        // The same text given as a QString or std::string is read the same way.
        QCOMPARE(int(parseJson(QString::fromUtf8(text)).error), error);
        QCOMPARE(int(parseJson(text.toStdString()).error), error);
    }

    void documentAtTheLimitCopiesPrintsAndRereads()
    {
        const JsonParseResult result = parseJson(nested(kMaxJsonDepth, true));
        QVERIFY(result.ok());
        const json copy = result.value;
        QVERIFY(copy == result.value);
        QVERIFY(parseJson(copy.dump()).ok());
    }

    void depthOfADocument()
    {
        QCOMPARE(jsonDepth(json(1)), 0);
        QCOMPARE(jsonDepth(json::parse("[1, {\"a\": [[]]}, []]")), 4);
        QCOMPARE(jsonDepth(parseJson(nested(kMaxJsonDepth, true)).value), kMaxJsonDepth);
        // The reader and the count agree at the limit.
        json deep = 1;
        for (int i = 0; i < kMaxJsonDepth + 1; ++i)
            deep = json::array({deep});
        QCOMPARE(jsonDepth(deep), kMaxJsonDepth + 1);
        QVERIFY(parseJson(deep.dump()).tooDeep());
    }

    // A megabyte of distinct names reads about as fast as the same names in an array: each member is found
    // through the object's index, not by a scan of those before it (that took seconds, every doubling
    // four times as long). Timed against the array in the same run, so the machine's speed cancels out.
    void manyMembersReadInLinearTime()
    {
        const int count = 100'000;  // a little over 1 MiB of text
        const std::string object = manyKeys(count, false), array = manyKeys(count, true);
        QCOMPARE(object.size(), array.size());
        // The shortest of a few readings of each, taken in turns: a busy machine only ever adds time, and
        // neither is the one that first grows the heap.
        qint64 objectTime = std::numeric_limits<qint64>::max(), arrayTime = objectTime;
        for (int round = 0; round < 4; ++round) {
            const qint64 a = readingTime(array), o = readingTime(object);
            QVERIFY(a >= 0 && o >= 0);
            arrayTime = std::min(arrayTime, a);
            objectTime = std::min(objectTime, o);
        }
        qInfo("1 MiB of distinct members: %lld us; the same names in an array: %lld us", objectTime, arrayTime);
        QVERIFY2(objectTime < 5 * arrayTime + 2000, qPrintable(QStringLiteral("%1 us against %2 us").arg(objectTime).arg(arrayTime)));
    }

    // Small objects are searched member by member, large ones through the index: both keep the members in
    // the order they came, and a repeated member keeps its first place and takes its last value.
    void membersKeepTheirOrder_data()
    {
        QTest::addColumn<int>("members");
        QTest::newRow("a record") << 5;
        QTest::newRow("just below the index") << 63;
        QTest::newRow("at the index") << 64;
        QTest::newRow("just past it") << 65;
        QTest::newRow("many") << 5000;
    }

    void membersKeepTheirOrder()
    {
        QFETCH(int, members);
        std::string text = "{";
        for (int i = 0; i < members; ++i)
            text += "\"m" + std::to_string(members - i) + "\":" + std::to_string(i) + ",";
        // Repeats of the first, a middle and the last member, the last one twice, and 3.0 kept a real.
        text += "\"m" + std::to_string(members) + "\":\"first again\",\"m" + std::to_string(members / 2 + 1)
              + "\":{\"x\":[1]},\"m1\":1,\"m1\":3.0}";
        const JsonParseResult result = parseJson(text);
        QVERIFY2(result.ok(), result.message.c_str());
        const json& value = result.value;
        QCOMPARE(value.size(), size_t(members));
        int place = 0;
        for (auto it = value.begin(); it != value.end(); ++it, ++place)
            QCOMPARE(it.key(), "m" + std::to_string(members - place));
        QCOMPARE(value["m" + std::to_string(members)].dump(), R"("first again")");
        QCOMPARE(value["m" + std::to_string(members / 2 + 1)].dump(), R"({"x":[1]})");
        QVERIFY(value["m1"].is_number_float());
        QCOMPARE(value["m1"].dump(), "3.0");
        if (members > 2)
            QCOMPARE(value["m2"].dump(), std::to_string(members - 2));
        // Printed back in the order read.
        QCOMPARE(parseJson(value.dump()).value.dump(), value.dump());
    }

    // A reader of untrusted text bounds an object's members and a document's values; past either the text
    // is refused with the bound named, as the depth is.
    void limitsAreHeld_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("maxMembers");
        QTest::addColumn<int>("maxValues");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        const int none = int(JsonParseResult::Error::None);
        const int members = int(JsonParseResult::Error::TooManyMembers);
        const int values = int(JsonParseResult::Error::TooManyValues);
        QTest::newRow("members at the bound") << QByteArray(R"({"a":1,"b":2,"c":3})") << 3 << 0 << none << "";
        QTest::newRow("a member past it") << QByteArray(R"({"a":1,"b":2,"c":3,"d":4})") << 3 << 0 << members
                                          << "an object of more than 3 members";
        QTest::newRow("repeats count once") << QByteArray(R"({"a":1,"b":2,"a":3,"b":4,"c":5})") << 3 << 0 << none << "";
        QTest::newRow("an inner object past it") << QByteArray(R"([{"a":1},{"a":1,"b":2,"c":3,"d":4}])") << 3 << 0
                                                 << members << "an object of more than 3 members";
        QTest::newRow("values at the bound") << QByteArray(R"([1,"two",{"three":null}])") << 0 << 5 << none << "";
        QTest::newRow("a value past it") << QByteArray(R"([1,"two",{"three":null},true])") << 0 << 5 << values
                                         << "more than 5 values";
        QTest::newRow("empty lists count") << QByteArray("[[],{},[],{}]") << 0 << 4 << values << "more than 4 values";
        QTest::newRow("written with thousands")
            << QByteArray::fromStdString(manyKeys(10'001, false)) << 10'000 << 0 << members
            << "an object of more than 10,000 members";
        QTest::newRow("refused before the text is complete")
            << QByteArray::fromStdString(manyKeys(10'001, true)).chopped(1) << 0 << 1'000 << values
            << "more than 1,000 values";
        QTest::newRow("no bounds") << QByteArray::fromStdString(manyKeys(20'000, false)) << 0 << 0 << none << "";
    }

    void limitsAreHeld()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, maxMembers);
        QFETCH(int, maxValues);
        QFETCH(int, error);
        QFETCH(QString, message);
        const JsonParseResult result = parseJson(text, JsonLimits{size_t(maxMembers), size_t(maxValues)});
        QCOMPARE(int(result.error), error);
        QCOMPARE(QString::fromStdString(result.message), message);
        QCOMPARE(result.value.is_discarded(), !result.ok());
        // The depth is held as ever beside them.
        QVERIFY(parseJson(nested(kMaxJsonDepth + 1), JsonLimits{size_t(maxMembers), 0}).tooDeep());
    }

    // parseJson reads most documents directly, and the rest through the parser's events; both ways give
    // the same document, or the same refusal, for any text.
    void directReaderAgreesWithTheEvents_data();
    void directReaderAgreesWithTheEvents();
    // Stored sales with bytes changed, put in or taken out at random: wherever the direct reader gives a
    // document, the events give the same one; and it reads every sale as written.
    void directReaderAgreesOnChangedText();

    void parserErrorTellsWhere()
    {
        const JsonParseResult result = parseJson(R"({"a": tru})");
        QVERIFY(QByteArray::fromStdString(result.message).contains("syntax error"));
    }
};

void JsonParse::directReaderAgreesWithTheEvents_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("direct"); // read without the events
    const auto row = [](const char* name, const QByteArray& text, bool direct) {
        QTest::newRow(name) << text << direct;
    };
    row("record", "{\"name\":\"Dolo\",\"gst\":12.0,\"units\":[{\"Unit\":\"Strip\"}]}", true);
    row("kinds of number", "[3,3.0,-3,-0,-0.0,0,1e5,1E-3,2.5e+2,0.1,4.9e-324,1.7976931348623157e308]", true);
    row("largest unsigned", "18446744073709551615", true);
    row("past the unsigned", "18446744073709551616", false);
    row("smallest signed", "-9223372036854775808", true);
    row("past the signed", "-9223372036854775809", false);
    row("real overflow", "[1e400]", false);
    row("real underflow", "[1e-400]", false);
    row("escapes", "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]", true);
    row("unicode escape", "[\"caf\\u00e9 \\ud83d\\ude00\"]", false);
    row("lone surrogate", "[\"\\ud83d\"]", false);
    row("unknown escape", "[\"\\x\"]", false);
    row("utf-8", "[\"रवि 😀 Ü\"]", true);
    row("overlong utf-8", "[\"\xC0\x80\"]", false);
    row("surrogate in utf-8", "[\"\xED\xA0\x80\"]", false);
    row("past U+10FFFF", "[\"\xF4\x90\x80\x80\"]", false);
    row("cut utf-8", "[\"\xE0\xA4\"]", false);
    row("stray continuation", "[\"\x80\"]", false);
    row("control character", "[\"a\tb\"]", false);
    row("nul in a text", QByteArray("[\"a\0b\"]", 7), false);
    row("repeated members", "{\"a\":1,\"b\":{\"x\":1},\"a\":2.0,\"b\":[3],\"a\":\"last\"}", true);
    row("space around", " \n\t{ \"a\" : [ 1 , { } , [ ] ] , \"b\" :null }\r\n ", true);
    row("flags and null", "[true,false,null]", true);
    row("empty", "", false);
    row("only space", "  ", false);
    row("byte order mark", "\xEF\xBB\xBF{}", false);
    row("trailing text", "{} {}", false);
    row("trailing comma", "{\"a\":1,}", false);
    row("list's trailing comma", "[1,]", false);
    row("leading zero", "[01]", false);
    row("bare point", "[1.]", false);
    row("point first", "[.5]", false);
    row("plus sign", "[+1]", false);
    row("lone minus", "[-]", false);
    row("bare exponent", "[1e]", false);
    row("cut literal", "[tru]", false);
    row("capital literal", "[True]", false);
    row("unquoted name", "{a:1}", false);
    row("single quotes", "['a']", false);
    row("missing colon", "{\"a\" 1}", false);
    row("unclosed", "{\"a\":[1,2", false);
    row("unclosed text", "[\"abc", false);
    row("at the direct depth", QByteArray::fromStdString(nested(32, true)), true);
    row("past the direct depth", QByteArray::fromStdString(nested(33, true)), false);
    row("past the limit", QByteArray::fromStdString(nested(kMaxJsonDepth + 1)), false);
    row("63 members", QByteArray::fromStdString(manyKeys(63, false)), true);
    row("64 members", QByteArray::fromStdString(manyKeys(64, false)), true);
    row("65 members", QByteArray::fromStdString(manyKeys(65, false)), false);
    row("long list", QByteArray::fromStdString(manyKeys(5000, true)), true);
    row("stored sale", QByteArray::fromStdString(storedSale(7).dump()), true);
    row("stored sale, indented", QByteArray::fromStdString(storedSale(8).dump(2)), true);
}

void JsonParse::directReaderAgreesWithTheEvents()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, direct);
    const std::string_view view(text.constData(), std::size_t(text.size()));
    const auto plain = detail::readPlainJson(view);
    const JsonParseResult events = detail::parseJsonByEvents(view);
    const JsonParseResult result = parseJson(view);
    QCOMPARE(plain.has_value(), direct);
    QCOMPARE(int(result.error), int(events.error));
    QCOMPARE(result.message, events.message);
    if (plain) {
        QVERIFY2(events.ok(), events.message.c_str());
        QCOMPARE(typed(*plain), typed(events.value));
    }
    if (events.ok())
        QCOMPARE(typed(result.value), typed(events.value));
}

void JsonParse::directReaderAgreesOnChangedText()
{
    std::mt19937 rng(83);
    const std::string alphabet = "{}[]:,\"\\/ \t\nu0123456789-+.eEtrufalsn\x80\xBF\xC3\xE0\xED\xF0\xF4\x01";
    int direct = 0, refused = 0;
    for (int n = 0; n < 3000; ++n) {
        const std::string written = storedSale(n).dump(n % 4 == 0 ? 1 : -1);
        const auto whole = detail::readPlainJson(written);
        QVERIFY2(whole.has_value(), written.c_str());
        QCOMPARE(typed(*whole), typed(detail::parseJsonByEvents(written).value));
        std::string text = written;
        for (int change = 0, changes = 1 + int(rng() % 3); change < changes; ++change) {
            const std::size_t at = rng() % text.size();
            const char c = alphabet[rng() % alphabet.size()];
            switch (rng() % 3) {
            case 0: text[at] = c; break;
            case 1: text.insert(at, 1, c); break;
            default: text.erase(at, 1); break;
            }
        }
        const auto plain = detail::readPlainJson(text);
        const JsonParseResult events = detail::parseJsonByEvents(text);
        if (plain) {
            ++direct;
            QVERIFY2(events.ok(), text.c_str());
            QCOMPARE(typed(*plain), typed(events.value));
        }
        refused += events.ok() ? 0 : 1;
    }
    // Both kinds of text came up.
    QVERIFY(direct > 100);
    QVERIFY(refused > 100);
}

QTEST_APPLESS_MAIN(JsonParse)
#include "tst_json_parse.moc"
