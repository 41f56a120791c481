#include <QTest>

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

    void parserErrorTellsWhere()
    {
        const JsonParseResult result = parseJson(R"({"a": tru})");
        QVERIFY(QByteArray::fromStdString(result.message).contains("syntax error"));
    }
};

QTEST_APPLESS_MAIN(JsonParse)
#include "tst_json_parse.moc"
