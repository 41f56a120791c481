// The rules a route holds its body to: a record's table drops what the record does not have, at every
// depth, and refuses a member not of its kind or outside its range with a text naming where it is; what
// it keeps reaches the handler in one form (a number written as a text as its number, a whole number as
// an integer, a null of any kind but a text as absent); a body not of the rule's form reaches the handler
// as no JSON at all.

#include "core/record_shape.h"

#include <QTest>

using namespace kelvora::server;

namespace {

// Serves twice: as the record nested in each line of kLine, and as the named fields of the upload
// form. A change of its limit of 5 therefore moves the rows on nested batches and the form field
// checks at the end alike.
constexpr MemberRule kBatch[] = {
    {"batchNumber", MemberKind::Text, 5},
    {"expiry"},
};

// Held both as the elements of a sale's items and as a whole body that is a bare list. The tables
// refer to each other by name, so kBatch must come before this one and this one before kSale.
constexpr MemberRule kLine[] = {
    {"medicineName", MemberKind::Text, 8},
    amount("quantity"),
    whole("freeQuantity", 0, 50),
    percent("gstPercent"),
    signedNumber("stock"),
    amount("price").saying("The price cannot be negative"),
    record("batch", kBatch),
};

// billTotal and isEstimate differ in what a null does to them: orNull() keeps it in the body,
// while the plain flag is dropped as absent.
constexpr MemberRule kSale[] = {
    {"customerName", MemberKind::Text, 10},
    flag("isEstimate"),
    amount("billTotal").orNull(),
    {"reference", MemberKind::Scalar, 6},
    {"tags", MemberKind::Texts, 4},
    {"extra", MemberKind::Json, 20},
    records("items", kLine),
};

// Parsing throws on malformed JSON, so a mistyped expected value stops the row instead of being
// compared.
json parsed(const char* text)
{
    return json::parse(text);
}

}  // namespace

// Lets std::string be a column of the test tables, for addColumn to declare and QFETCH to read
// back.
Q_DECLARE_METATYPE(std::string)

class ServerRecordShape : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before the slot of the same name and then runs that slot once for each row.
    // The values of a row must follow the order and types of the columns.
    void recordsAreHeldAtEveryDepth_data()
    {
        QTest::addColumn<std::string>("body");
        QTest::addColumn<std::string>("kept");     // the body as the handler sees it; empty when refused
        QTest::addColumn<QString>("refusal");

        QTest::newRow("unknown members dropped at every depth")
            << std::string(R"({"customerName":"Asha","junk":"x","items":[{"medicineName":"Dolo","quantity":2,"junk":[1,2],)"
                           R"("batch":{"batchNumber":"B1","junk":{"a":1}}}],"more":{"deep":[{}]}})")
            << std::string(R"({"customerName":"Asha","items":[{"medicineName":"Dolo","quantity":2,"batch":{"batchNumber":"B1"}}]})")
            << QString();
        // Only customerName and medicineName are of kind Text, so only their nulls stay. The line
        // itself is kept even though every other member of it went.
        QTest::newRow("a null text is unset, a null of another kind absent")
            << std::string(R"({"customerName":null,"isEstimate":null,"tags":null,"reference":null,"extra":null,)"
                           R"("items":[{"batch":null,"quantity":null,"freeQuantity":null,"medicineName":null}]})")
            << std::string(R"({"customerName":null,"items":[{"medicineName":null}]})") << QString();
        QTest::newRow("null lines are absent") << std::string(R"({"items":null})") << std::string("{}") << QString();
        QTest::newRow("a null kept where it unsets the member")
            << std::string(R"({"billTotal":null,"isEstimate":null})") << std::string(R"({"billTotal":null})") << QString();
        // " 2 " and 2.0 both become the integer 2, because freeQuantity is a whole number; "12"
        // becomes 12.0, because a percentage need not be whole. A number sent as a number to such
        // a member stays as it came, like the 100. The stock of -1e12 lies on its bound, which is
        // still allowed.
        QTest::newRow("numbers written as texts arrive as numbers, whole ones as integers")
            << std::string(R"({"reference":12,"items":[{"quantity":"3.5","freeQuantity":" 2 ","gstPercent":"12","stock":"-4"},)"
                           R"({"quantity":6,"freeQuantity":2.0,"gstPercent":100,"stock":-1e12}]})")
            << std::string(R"({"reference":12,"items":[{"quantity":3.5,"freeQuantity":2,"gstPercent":12.0,"stock":-4.0},)"
                           R"({"quantity":6,"freeQuantity":2,"gstPercent":100,"stock":-1e12}]})")
            << QString();
        // Thirty bytes that make ten characters, exactly the limit of customerName; a count of
        // bytes would refuse this row.
        QTest::newRow("characters counted as the client counts them")
            << std::string("{\"customerName\":\"\xe0\xa4\x85\xe0\xa4\x86\xe0\xa4\x87\xe0\xa4\x88\xe0\xa4\x89"
                           "\xe0\xa4\x8a\xe0\xa4\x8b\xe0\xa4\x8f\xe0\xa4\x90\xe0\xa4\x93\"}")
            << std::string("{\"customerName\":\"\xe0\xa4\x85\xe0\xa4\x86\xe0\xa4\x87\xe0\xa4\x88\xe0\xa4\x89"
                           "\xe0\xa4\x8a\xe0\xa4\x8b\xe0\xa4\x8f\xe0\xa4\x90\xe0\xa4\x93\"}")
            << QString();

        // Leaves the kept column empty, since the test does not compare the document once a
        // refusal is expected.
        const auto refused = [](const char* name, const char* body, const char* why) {
            QTest::newRow(name) << std::string(body) << std::string() << QString::fromUtf8(why);
        };
        // "Asha Kumari" has 11 characters, one past the limit.
        refused("a text past its limit", R"({"customerName":"Asha Kumari"})",
                "customerName must be at most 10 characters");
        // Indexes count from 0, so the second line is items[1]. The empty first line passes, as no
        // member of a line is required.
        refused("a nested text past its limit", R"({"items":[{},{"batch":{"batchNumber":"B12345"}}]})",
                "items[1].batch.batchNumber must be at most 5 characters");
        refused("a line's text past its limit", R"({"items":[{"medicineName":"Paracetamol"}]})",
                "items[0].medicineName must be at most 8 characters");
        refused("a number that is no number", R"({"items":[{"quantity":"two"}]})", "items[0].quantity must be a number");
        // An amount below 0 gets this shorter text; one past the upper bound gets the full range,
        // as in the row for 1e13. A percentage names its range on both sides.
        refused("a quantity below 0", R"({"items":[{"quantity":-3}]})", "items[0].quantity must be 0 or more");
        refused("a quantity below 0 as a text", R"({"items":[{"quantity":"-0.5"}]})", "items[0].quantity must be 0 or more");
        refused("a quantity past the bound", R"({"items":[{"quantity":1e13}]})",
                "items[0].quantity must be between 0 and 1,000,000,000,000");
        refused("a percentage below 0", R"({"items":[{"gstPercent":-12}]})", "items[0].gstPercent must be between 0 and 100");
        refused("a percentage past 100", R"({"items":[{"gstPercent":"150"}]})", "items[0].gstPercent must be between 0 and 100");
        refused("a signed number past the bound", R"({"items":[{"stock":-1e13}]})",
                "items[0].stock must be between -1,000,000,000,000 and 1,000,000,000,000");
        refused("a whole number past its range", R"({"items":[{"freeQuantity":1e12}]})",
                "items[0].freeQuantity must be between 0 and 50");
        // The text is turned into a number first and then held to the same range as a number would
        // be.
        refused("a whole number past its range as a text", R"({"items":[{"freeQuantity":"51"}]})",
                "items[0].freeQuantity must be between 0 and 50");
        // 1.5 lies inside 0 to 50, so it is the fraction alone that refuses it; 2.0 passes above.
        refused("a whole number with a fraction", R"({"items":[{"freeQuantity":1.5}]})",
                "items[0].freeQuantity must be a whole number");
        // Common number parsers read "inf" as infinity, so reading the text is not enough: the
        // result must be finite too.
        refused("a number text that is no finite number", R"({"items":[{"quantity":"inf"}]})",
                "items[0].quantity must be a number");
        // The route's own words replace the whole text, path included, but only below the range.
        // Past the upper bound the usual text returns, as the next row shows.
        refused("below its range in the route's own words", R"({"items":[{"price":-1}]})", "The price cannot be negative");
        refused("past its range, named", R"({"items":[{"price":2e12}]})",
                "items[0].price must be between 0 and 1,000,000,000,000");
        // The text "null" is not a JSON null: the latter would be dropped without a refusal.
        refused("a flag that is null in a text", R"({"isEstimate":"null"})", "isEstimate must be true or false");
        refused("a flag that is a text", R"({"isEstimate":"yes"})", "isEstimate must be true or false");
        refused("lines that are no list", R"({"items":{"medicineName":"Dolo"}})", "items must be a list of records");
        refused("a line that is no record", R"({"items":[{},"Dolo"]})", "items[1] must be a record");
        // An empty list is not taken for an empty record.
        refused("a nested record that is a list", R"({"items":[{"batch":[]}]})", "items[0].batch must be a record");
        refused("texts holding a number", R"({"tags":["a",3]})", "tags[1] must be a text");
        // A null is dropped as absent only where it is a member's value; as an element of a list
        // it is refused.
        refused("texts holding a null", R"({"tags":[null]})", "tags[0] must be a text");
        // The limit of 4 holds for each text, not for the list: "vip" passes and "wholesale" does
        // not.
        refused("texts past their limit", R"({"tags":["vip","wholesale"]})", "tags[1] must be at most 4 characters");
        refused("texts that are one text", R"({"tags":"vip"})", "tags must be a list of texts");
        refused("a scalar that is a record", R"({"reference":{}})", "reference must be a text, a number or true or false");
        refused("a scalar text past its limit", R"({"reference":"REF-1234"})", "reference must be at most 6 characters");
        // The value takes 24 bytes as JSON: 16 digits and 8 bytes of key, quotes, colon and
        // braces. The digits alone would fit in 20, so it is the written form that is measured.
        refused("open JSON past its bytes", R"({"extra":{"a":"0123456789012345"}})", "extra must take at most 20 bytes");
    }

    void recordsAreHeldAtEveryDepth()
    {
        QFETCH(std::string, body);
        QFETCH(std::string, kept);
        QFETCH(QString, refusal);
        // Not const, because hold() changes the document in place and the result is read from it
        // afterwards.
        json doc = json::parse(body);
        // No value means the body was accepted; value_or turns that into the empty text that such
        // rows expect.
        const std::optional<QString> why = BodyRule::record(kSale).hold(doc);
        QCOMPARE(why.value_or(QString()), refusal);
        // The dumped texts are compared, not the values, since 2 and 2.0 are equal as JSON numbers
        // but are written differently. This is what proves that whole numbers arrive as integers.
        if (refusal.isEmpty())
            QCOMPARE(doc.dump(), json::parse(kept).dump());
    }

    // A body not of its rule's form is no JSON to the handler, which answers as it does for any body
    // that is not JSON; a route of no body sees none, whatever came.
    void bodiesNotOfTheirRulesFormAreNotRead_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<std::string>("body");
        QTest::addColumn<std::string>("kept");  // "discarded" when the handler sees no JSON
        QTest::addColumn<QString>("refusal");

        // These are indexes into the rules array of the test below, so both must keep the same
        // order: Ids is 3 and picks rules[3], the texts of at most 4 characters.
        enum { Record, Records, Number, Ids, None, Upload };
        // The wrong form of the whole body gives no refusal text, unlike a member of the wrong
        // form inside a record.
        QTest::newRow("a list for a record") << int(Record) << std::string(R"([{"customerName":"Asha"}])")
                                             << std::string("discarded") << QString();
        QTest::newRow("a text for a record") << int(Record) << std::string(R"("Asha")") << std::string("discarded")
                                             << QString();
        QTest::newRow("a record for a list") << int(Records) << std::string(R"({"medicineName":"Dolo"})")
                                             << std::string("discarded") << QString();
        QTest::newRow("a list of records held")
            << int(Records) << std::string(R"([{"medicineName":"Dolo","x":1},{}])")
            << std::string(R"([{"medicineName":"Dolo"},{}])") << QString();
        // The body is a list, so its form is right and the bad element is refused by name. The
        // path starts at the index, with nothing before it.
        QTest::newRow("a list of records with one that is not")
            << int(Records) << std::string(R"([{},7])") << std::string() << QStringLiteral("[1] must be a record");
        QTest::newRow("a list's record past its limit")
            << int(Records) << std::string(R"([{"medicineName":"Paracetamol"}])") << std::string()
            << QStringLiteral("[0].medicineName must be at most 8 characters");
        QTest::newRow("a bare number") << int(Number) << std::string("3") << std::string("3") << QString();
        // The text becomes 3.0, while the bare 3 above stays an integer; the comparison of dumps
        // tells them apart.
        QTest::newRow("a bare number written as a text") << int(Number) << std::string(R"("3")") << std::string("3.0")
                                                         << QString();
        QTest::newRow("a bare null") << int(Number) << std::string("null") << std::string("discarded") << QString();
        // A text is tried as a number and so refused when it is none, whereas a record is not
        // tried at all and is discarded. The refusal says "body", not the rule's own name "n".
        QTest::newRow("a bare number that is a text") << int(Number) << std::string(R"("x")") << std::string()
                                                      << QStringLiteral("body must be a number");
        QTest::newRow("a bare number that is a record")
            << int(Number) << std::string(R"({"status":3})") << std::string("discarded") << QString();
        QTest::newRow("a list of ids") << int(Ids) << std::string(R"(["a","b"])") << std::string(R"(["a","b"])")
                                       << QString();
        QTest::newRow("a list of ids, one too long")
            << int(Ids) << std::string(R"(["a","bcdef"])") << std::string() << QStringLiteral("body[1] must be at most 4 characters");
        QTest::newRow("a body where none is taken") << int(None) << std::string(R"({"customerName":"Asha"})")
                                                    << std::string("discarded") << QString();
        QTest::newRow("JSON where a form is taken") << int(Upload) << std::string(R"({"notes":"x"})")
                                                    << std::string("discarded") << QString();
    }

    void bodiesNotOfTheirRulesFormAreNotRead()
    {
        QFETCH(int, rule);
        QFETCH(std::string, body);
        QFETCH(std::string, kept);
        QFETCH(QString, refusal);
        const BodyRule rules[] = {BodyRule::record(kSale), BodyRule::records(kLine), BodyRule::value({"n", MemberKind::Number}),
                                  BodyRule::value({"ids", MemberKind::Texts, 4}), BodyRule::none(), BodyRule::upload(kBatch)};
        // Every body in the table is valid JSON, so a document found discarded afterwards was made
        // so by hold().
        json doc = json::parse(body);
        const std::optional<QString> why = rules[rule].hold(doc);
        QCOMPARE(why.value_or(QString()), refusal);
        // Both sides need the word "discarded" handled apart: a discarded document has no JSON
        // text to compare, and the word itself would not parse.
        if (refusal.isEmpty())
            QCOMPARE(doc.is_discarded() ? std::string("discarded") : doc.dump(), kept == "discarded" ? kept : parsed(kept.c_str()).dump());
    }

    void formFieldsAreHeldToTheirLimits()
    {
        const BodyRule rule = BodyRule::upload(kBatch);
        // Five characters are exactly the limit, and the next check is one past it.
        QCOMPARE(rule.holdFormField(QStringLiteral("batchNumber"), "B1234").value_or(QString()), QString());
        QCOMPARE(rule.holdFormField(QStringLiteral("batchNumber"), "B12345").value_or(QString()),
                 QStringLiteral("batchNumber must be at most 5 characters"));
        // A part the form does not name (the file) is the route's to read.
        QCOMPARE(rule.holdFormField(QStringLiteral("file"), QByteArray(100000, 'x')).value_or(QString()), QString());
        // The value refused by the upload rule passes here: kSale has no batchNumber of its own,
        // only one deep inside its items.
        QCOMPARE(BodyRule::record(kSale).holdFormField(QStringLiteral("batchNumber"), "B12345").value_or(QString()), QString());
    }
};

// Runs the slots without a GUI application. The .moc include after it is needed because the class
// with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(ServerRecordShape)
#include "tst_server_record_shape.moc"
