// The supplier master's records: what the bodies of a create and of a partial update carry, how a
// refused write's message is made, and how a supplier is read leniently.

#include "features/suppliers/models/supplier_models.h"

#include <QTest>

using namespace kelvora;

namespace {

// dump() without arguments writes no whitespace. The tests compare this text, so the order of the
// keys and the difference between 0 and 0.0 count as well as the values.
QByteArray dumped(const json& body)
{
    return QByteArray::fromStdString(body.dump());
}

} // namespace

class TestSupplierRecords : public QObject {
    Q_OBJECT

private slots:
    // The kind column picks the branch in writers() that builds the request. A kind not named
    // there falls to the last branch, which builds the dates case, so a new row needs a branch of
    // its own.
    void writers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        // The name is written even when empty, while the other fields are left out when nothing
        // was set.
        QTest::newRow("an all-empty add gives only the name") << "emptyAdd" << QByteArray(R"({"name":""})");
        // A 0 that was set differs from a value never set: both credit terms appear in the body,
        // the limit still as a real number.
        QTest::newRow("an add with credit terms of 0")
            << "addZeroCredit" << QByteArray(R"({"name":"Apex","phone":"98","creditDays":0,"creditLimit":0.0})");
        QTest::newRow("an update with isActive false alone") << "deactivate" << QByteArray(R"({"isActive":false})");
        QTest::newRow("an update with creditDays 0")
            << "updateZeroDays" << QByteArray(R"({"name":"Apex","creditDays":0})");
        QTest::newRow("an emptied field of an edit is sent as empty, an untouched empty one not")
            << "updateCleared" << QByteArray(R"({"name":"Apex","phone":"","email":"a@b.in"})");
        QTest::newRow("dates with milliseconds, local without a zone, UTC with Z")
            << "dates" << QByteArray(R"({"name":"D","drugLicenceExpiry1":"2027-03-31T00:00:00.000",)"
                                     R"("foodLicenceExpiry":"2027-03-31T18:30:00.000Z"})");
    }
    void writers()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        json written;
        if (kind == QLatin1String("emptyAdd")) {
            written = AddSupplierRequest{}.toJson();
        } else if (kind == QLatin1String("addZeroCredit")) {
            AddSupplierRequest r;
            r.fields.name = QStringLiteral("Apex");
            r.fields.phone = QStringLiteral("98");
            r.fields.creditDays = 0;
            r.fields.creditLimit = 0.0;
            written = r.toJson();
        } else if (kind == QLatin1String("deactivate")) {
            // The fields stay unset here, which is why the body has no name, unlike in the two
            // update cases below.
            UpdateSupplierRequest r;
            r.isActive = false;
            written = r.toJson();
        } else if (kind == QLatin1String("updateZeroDays")) {
            UpdateSupplierRequest r;
            // The fields of an update are optional as a whole and must be given a value before ->
            // may be used on them.
            r.fields = SupplierFields{};
            r.fields->name = QStringLiteral("Apex");
            r.fields->creditDays = 0;
            written = r.toJson();
        } else if (kind == QLatin1String("updateCleared")) {
            UpdateSupplierRequest r;
            r.fields = SupplierFields{};
            r.fields->name = QStringLiteral("Apex");
            r.fields->email = QStringLiteral("a@b.in");
            // Only the entry in cleared makes the empty phone appear in the body. The other empty
            // fields are not listed there and are left out.
            r.cleared = {QStringLiteral("phone")};
            written = r.toJson();
        } else {
            AddSupplierRequest r;
            r.fields.name = QStringLiteral("D");
            // A QDateTime built without a time specification is in local time and is written
            // without a zone. The UTC one below keeps its 18:30 and gains the Z; neither is
            // converted to the other.
            r.fields.drugLicenceExpiry1 = QDateTime(QDate(2027, 3, 31), QTime(0, 0));
            r.fields.foodLicenceExpiry = QDateTime(QDate(2027, 3, 31), QTime(18, 30), Qt::UTC);
            written = r.toJson();
        }
        QCOMPARE(dumped(written), body);
    }

    void errorMessage_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("message wins") << QByteArray(R"({"message":"Taken","errors":{"a":["x"]}})") << "Taken";
        QTest::newRow("a numeric message as text") << QByteArray(R"({"message":42})") << "42";
        // Each field gives one line in the order of the body. A list contributes only its first
        // entry, so "Digits only" is dropped; a plain string is used whole, and the number 3 gives
        // no line.
        QTest::newRow("field errors, a number skipped")
            << QByteArray(R"({"errors":{"phone":["Too short","Digits only"],"email":"Invalid","age":3}})")
            << "phone: Too short\nemail: Invalid";
        QTest::newRow("an empty list skipped") << QByteArray(R"({"errors":{"phone":[],"gst":["Bad"]}})") << "gst: Bad";
        // A null message counts as absent. The empty errors object then yields no lines, which
        // leaves the fallback.
        QTest::newRow("message null and no errors") << QByteArray(R"({"message":null,"errors":{}})") << "fallback";
        QTest::newRow("errors not an object") << QByteArray(R"({"errors":["x"]})") << "fallback";
        // The inner quotes belong to the JSON, so this parses to a string value rather than an
        // object.
        QTest::newRow("plain text") << QByteArray(R"("Bad Gateway")") << "fallback";
        QTest::newRow("no body") << QByteArray("null") << "fallback";
    }
    void errorMessage()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QCOMPARE(supplierErrorMessage(json::parse(body.toStdString()), QStringLiteral("fallback")), message);
    }

    void readers_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<double>("creditLimit");
        QTest::addColumn<int>("creditDays");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("licenceDate");
        // Text holding a number is converted, and a real number of days is cut rather than
        // rounded: 30.9 gives 30, not 31.
        QTest::newRow("credit limit as text, days as a real")
            << QByteArray(R"({"creditLimit":"2500.50","creditDays":30.9})") << 2500.5 << 30 << true << false;
        // A supplier counts as active unless isActive is the boolean false; the text "false" and a
        // missing key both leave it active.
        QTest::newRow("isActive the text false reads active") << QByteArray(R"({"isActive":"false"})") << 0.0 << 0
                                                              << true << false;
        QTest::newRow("isActive false") << QByteArray(R"({"isActive":false})") << 0.0 << 0 << false << false;
        QTest::newRow("isActive absent") << QByteArray(R"({})") << 0.0 << 0 << true << false;
        // Credit values that cannot be read become 0 instead of making the whole supplier fail.
        QTest::newRow("credit values that are no numbers") << QByteArray(R"({"creditLimit":"a lot","creditDays":[]})")
                                                           << 0.0 << 0 << true << false;
        QTest::newRow("a licence date that does not read") << QByteArray(R"({"drugLicenceExpiry1":"31/03/2027"})")
                                                           << 0.0 << 0 << true << false;
        QTest::newRow("a licence date") << QByteArray(R"({"drugLicenceExpiry1":"2027-03-31T00:00:00"})") << 0.0 << 0
                                        << true << true;
    }
    void readers()
    {
        QFETCH(QByteArray, object);
        QFETCH(double, creditLimit);
        QFETCH(int, creditDays);
        QFETCH(bool, active);
        QFETCH(bool, licenceDate);
        const SupplierResponse s = SupplierResponse::fromJson(json::parse(object.toStdString()));
        QCOMPARE(s.creditLimit, creditLimit);
        // The column holds an int while the member is a qint64, and QCOMPARE needs both sides to
        // have the same type.
        QCOMPARE(s.creditDays, qint64(creditDays));
        QCOMPARE(s.isActive, active);
        // Only the presence of the date is checked: a text in another format, such as 31/03/2027,
        // leaves it unset.
        QCOMPARE(s.drugLicenceExpiry1.has_value(), licenceDate);
    }

    void textsTakeTheTextOfAnyValue()
    {
        // 9820000001 is above the largest 32-bit value, 4294967295, so the number must be read in
        // a wider type and written with all its digits, not with an exponent.
        const auto s = SupplierResponse::fromJson(json::parse(R"({"id":12,"phone":9820000001,"city":null})"));
        QCOMPARE(s.id, QStringLiteral("12"));
        QCOMPARE(s.phone, QStringLiteral("9820000001"));
        QVERIFY(!s.city);
        // A missing name becomes an empty text, whereas the null city above stays unset.
        QCOMPARE(s.name, QString());
        // The form starts from 0 and 0.0 for credit terms the server did not send.
        QCOMPARE(s.fields().creditDays, std::optional<qint64>(0));
        // Both credit terms are set to zero rather than left unset. The writers send a zero that
        // was set, so a request using these fields carries it.
        QCOMPARE(s.fields().creditLimit, std::optional<double>(0.0));
    }

    void aPageOfTheWrongShapeIsRefused()
    {
        // Reading is strict about the page's structure, though lenient about a supplier's values:
        // items must be a list, and each entry in it an object.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, SupplierListResponse::fromJson(json::parse(R"({"items":{}})")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, SupplierListResponse::fromJson(json::parse(R"({"items":[1]})")));
        const auto page = SupplierListResponse::fromJson(json::parse(R"({"items":[]})"));
        // An empty list is a valid page, and missing counters read as 0. The list holder takes 0
        // of 0 to mean that there are no more pages.
        QCOMPARE(page.page, 0);
        QCOMPARE(page.totalPages, 0);
    }
};

QTEST_GUILESS_MAIN(TestSupplierRecords)
#include "tst_supplier_records.moc"
