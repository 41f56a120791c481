// A general ledger read straight from the reply's text, against the same text parsed into a document
// and read from it: the same record, or the same refusal, over a table of replies with missing, null,
// repeated, unknown and ill-kinded members, and texts that are not JSON or nest too deeply.

#include "features/accounting/models/accounting_records.h"
#include "core/json_parse.h"
#include "support/mock_clock.h"

#include <QTest>

using namespace kelvora;

namespace {

// What the document read gives for a text, in the terms of the text reading.
GeneralLedgerText readThroughDocument(const QByteArray& text)
{
    // A text that does not parse returns early with only the error set, so the ledger and the
    // refusal keep their initial state.
    GeneralLedgerText out;
    const JsonParseResult parsed = parseJson(text);
    out.error = parsed.error;
    if (!parsed.ok())
        return out;
    // Noted before the record is read, because fromJson may throw; the flag then still tells "not
    // an object" from "an object with a bad member".
    out.isObject = parsed.value.is_object();
    // An exception skips the assignment to the ledger, so a refused text has the reason and no
    // record. The what() text is compared word for word with the direct reading's refusal.
    try {
        out.ledger = GeneralLedgerDto::fromJson(parsed.value);
    } catch (const std::exception& e) {
        out.refusal = e.what();
    }
    return out;
}

// Puts a whole result into one string, so that a single QCOMPARE covers error, refusal and record
// and prints both sides when they differ.
QString described(const GeneralLedgerText& t)
{
    QStringList out;
    out << QStringLiteral("error %1, object %2").arg(int(t.error)).arg(t.isObject);
    if (!t.refusal.empty())
        out << QStringLiteral("refused: ") + QString::fromStdString(t.refusal);
    if (t.ledger) {
        out << QStringLiteral("%1 %2 %3").arg(t.ledger->accountName).arg(t.ledger->openingBalance).arg(t.ledger->closingBalance);
        // The time spec is written beside the date, so two dates with the same clock reading but
        // different zone handling do not pass as equal. Seventeen significant digits tell apart
        // any two unequal doubles.
        for (const GeneralLedgerEntryDto& e : t.ledger->entries)
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(e.date.toString(Qt::ISODateWithMs), QString::number(e.date.timeSpec()), e.description,
                            e.voucherNumber)
                       .arg(e.debit, 0, 'g', 17)
                       .arg(e.credit, 0, 'g', 17)
                   + QStringLiteral("|") + QString::number(e.balance, 'g', 17);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test calls the _data slot first and then runs sameAsTheDocument once for each row it adds.
class LedgerTextReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsTheDocument_data()
    {
        // Bytes, not QString: one row holds a byte that is not UTF-8, which a QString could not
        // carry unchanged.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("outcome"); // "read", "refused: ...", "not an object", "malformed", "too deep"

        const QByteArray posting = R"({"date":"2025-01-05T10:30:00.000Z","description":"Rent","voucherNumber":"PV-1","debit":1500.5,"credit":0,"balance":-1500.5})";
        QTest::newRow("a ledger") << R"({"accountId":"a-1","accountName":"Bank","openingBalance":100,"closingBalance":-1400.5,"entries":[)" + posting + "," + posting + "]}"
                                  << "read";
        // A missing member and a null one are both accepted, in the ledger as well as in a
        // posting.
        QTest::newRow("members missing or null")
            << QByteArray(R"({"accountName":null,"entries":[{},{"date":null,"description":null,"debit":null}]})") << "read";
        QTest::newRow("no entries") << QByteArray(R"({"entries":null})") << "read";
        QTest::newRow("empty object") << QByteArray("{}") << "read";
        // Known names are planted inside unknown members ("entries":5 within x, "date":5 within
        // z). A reading that matched names without minding the level would refuse them or take
        // their values.
        QTest::newRow("unknown members of every kind, nested")
            << QByteArray(R"({"x":{"entries":5,"a":[1,{"b":[{}]}]},"accountName":"Cash","y":[[],{}],"entries":[{"z":{"date":5},"debit":2,"w":[true,null,"t"]}],"q":false})")
            << "read";
        // The 5 and the "x" are of the wrong kind but are replaced later, so a bad value cannot be
        // refused at the moment it is met. The second list replaces the first whole, leaving one
        // posting with credit 4.
        QTest::newRow("a repeated member: the last wins")
            << QByteArray(R"({"accountName":5,"accountName":"Cash","entries":[{"debit":"x","debit":3}],"entries":[{"credit":4}]})") << "read";
        QTest::newRow("a repeated list: the last wins, refusal and all")
            << QByteArray(R"({"entries":[{"debit":"x"}],"entries":[]})") << "read";
        QTest::newRow("dates with and without a zone, date only")
            << QByteArray(R"({"entries":[{"date":"2025-03-01T09:00:00"},{"date":"2025-03-01"},{"date":"2025-03-01T09:00:00+05:30"}]})") << "read";
        // The two balances are the largest unsigned and the smallest signed 64-bit integers; both
        // readings must turn them into the same double.
        QTest::newRow("numbers: integers, large, exponent, negative zero")
            << QByteArray(R"({"openingBalance":18446744073709551615,"closingBalance":-9223372036854775808,"entries":[{"debit":1e3,"credit":-0.0,"balance":-2.5e-3}]})")
            << "read";
        // 1e999 lies beyond what a double holds (about 1.8e308). It counts as a broken text, not
        // as a refused member.
        QTest::newRow("a number out of range") << QByteArray(R"({"entries":[{"balance":1e999}]})") << "malformed";
        QTest::newRow("escaped text") << QByteArray("{\"accountName\":\"Caf\\u00e9 \\\"A\\\"\\n\",\"entries\":[{\"description\":\"\\ud83d\\ude00 ₹\"}]}") << "read";

        QTest::newRow("accountId not a text") << QByteArray(R"({"accountId":7})") << "refused: accountId is not a text";
        QTest::newRow("accountName an object") << QByteArray(R"({"accountName":{"a":1}})") << "refused: accountName is not a text";
        QTest::newRow("a balance as text") << QByteArray(R"({"openingBalance":"120"})") << "refused: openingBalance is not a number";
        QTest::newRow("entries an object") << QByteArray(R"({"entries":{"date":"x"}})") << "refused: entries is not a list";
        QTest::newRow("entries a text") << QByteArray(R"({"entries":"none"})") << "refused: entries is not a list";
        // The second element is already no object, so the list is refused and the bad debit in the
        // third is not what gets reported.
        QTest::newRow("an entry not an object") << QByteArray(R"({"entries":[{},1,{"debit":"x"}]})") << "refused: entries is not a list of objects";
        QTest::newRow("an entry a list") << QByteArray(R"({"entries":[[]]})") << "refused: entries is not a list of objects";
        QTest::newRow("the first bad entry counts") << QByteArray(R"({"entries":[{"credit":true},{"debit":"x"}]})") << "refused: credit is not a number";
        QTest::newRow("a date that is no date") << QByteArray(R"({"entries":[{"date":"soon"}]})") << "refused: date is not a date";
        QTest::newRow("a date as a number") << QByteArray(R"({"entries":[{"date":20250105}]})") << "refused: date is not a text";
        // The text meets the bad posting and closingBalance before accountName, yet accountName is
        // the one reported. Reading in text order therefore has to hold refusals back until the
        // whole object is known.
        QTest::newRow("members refused in the record's order, not the text's")
            << QByteArray(R"({"entries":[{"balance":[],"description":5}],"closingBalance":"x","accountName":1})") << "refused: accountName is not a text";
        // The same rule within a posting: balance comes first in the text, but voucherNumber is
        // reported.
        QTest::newRow("a posting's members in the record's order")
            << QByteArray(R"({"entries":[{"balance":[],"voucherNumber":false,"debit":{}}]})") << "refused: voucherNumber is not a text";

        QTest::newRow("a list") << QByteArray("[]") << "not an object";
        QTest::newRow("a text") << QByteArray(R"("ledger")") << "not an object";
        QTest::newRow("null") << QByteArray("null") << "not an object";
        QTest::newRow("broken") << QByteArray(R"({"entries":[{},]})") << "malformed";
        QTest::newRow("something after the object") << QByteArray(R"({} {})") << "malformed";
        QTest::newRow("not UTF-8") << QByteArray("{\"accountName\":\"\xff\"}") << "malformed";
        // accountName would be refused, but the text breaks off after it, and a syntax error
        // outranks a refusal.
        QTest::newRow("a refusal before a break") << QByteArray(R"({"accountName":1,)") << "malformed";
        // The object and 70 lists make 71 levels. The limit holds even in a member whose value is
        // not wanted.
        QTest::newRow("nested too deeply in a skipped member")
            << QByteArray(R"({"x":)") + QByteArray(70, '[') + QByteArray(70, ']') + "}" << "too deep";
        // The boundary: one object and 63 lists are exactly 64 levels, which are still read.
        QTest::newRow("64 levels are read") << QByteArray(R"({"x":)") + QByteArray(63, '[') + QByteArray(63, ']') + "}" << "read";
    }

    void sameAsTheDocument()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, outcome);
        // A posting without a date is dated now: the same now for both readings.
        testing::MockClock clock(QDateTime(QDate(2026, 12, 18), QTime(9, 30)));
        // The view does not copy; it stays valid because text lives until the end of the test.
        const GeneralLedgerText direct = readGeneralLedgerText(std::string_view(text.constData(), size_t(text.size())));
        const GeneralLedgerText document = readThroughDocument(text);
        QCOMPARE(described(direct), described(document));

        // Agreement alone would also pass if both readings were wrong in the same way, so the
        // outcome is pinned too. mid(9) drops the nine characters of "refused: " and leaves the
        // bare message.
        if (outcome == QLatin1String("read"))
            QVERIFY2(direct.ledger, direct.refusal.c_str());
        else if (outcome.startsWith(QLatin1String("refused: ")))
            QCOMPARE(QString::fromStdString(direct.refusal), outcome.mid(9));
        else if (outcome == QLatin1String("not an object"))
            QVERIFY(direct.error == JsonParseResult::Error::None && !direct.isObject);
        else
            QCOMPARE(int(direct.error), int(outcome == QLatin1String("too deep") ? JsonParseResult::Error::TooDeep
                                                                                 : JsonParseResult::Error::Malformed));
    }
};

QTEST_MAIN(LedgerTextReading)
#include "tst_general_ledger_text.moc"
