// The customer master's records: what a request body leaves out and how it writes dates, how a customer
// and a history are read from the server's loose JSON, and the initials of a customer's avatar.

#include "core/name_initials.h"
#include "features/customers/models/customer_models.h"
#include "support/mock_clock.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

// Feeds literal values to toJson and literal JSON to the fromJson readers, then compares single
// fields, without a window or a server. A slot whose name ends in _data fills a table, and the
// slot of the same name runs once per row and picks up its columns with QFETCH, so column names
// and types have to match on both sides. Where a reader falls back to the present time, a
// MockClock set up before the call supplies that time.
class TestCustomerRecords : public QObject {
    Q_OBJECT

private slots:
    void requestBodyLeavesOutWhatIsEmpty()
    {
        AddCustomerRequest r;
        r.name = QStringLiteral("Asha");
        r.creditDays = 0;
        r.city = QString(); // empty texts: never sent, except the phone
        const json body = r.toJson();
        // The whole text is compared, so the order of the keys counts as well as their presence. A
        // credit of 0 days was set and is sent; the credit limit was never set and has no key. The
        // phone was not set either, yet goes out as an empty text.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"name":"Asha","phoneNumber":"","isWholesale":false,"creditDays":0})"));

        r.email = QStringLiteral("a@b.in");
        r.gstNumber = QStringLiteral("07ABCDE1234F1Z5");
        r.creditLimit = 1500.5;
        r.bankName = QStringLiteral("SBI");
        r.isWholesale = true;
        const json full = r.toJson();
        std::vector<std::string> keys;
        for (const auto& [key, value] : full.items())
            keys.push_back(key);
        // The keys come in the record's own order, not in that of the assignments above: bankName
        // was set before isWholesale but is written last. The city is still empty and still
        // missing.
        QCOMPARE(keys, (std::vector<std::string>{"name", "phoneNumber", "email", "isWholesale", "gstNumber",
                                                 "creditDays", "creditLimit", "bankName"}));
        QCOMPARE(full["creditLimit"].get<double>(), 1500.5);
    }

    void requestDates_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("sent");
        // A QDateTime built without a zone is local time and is written without any offset. Both
        // rows expect three digits of milliseconds, even when they are zero.
        QTest::newRow("local midnight, no zone") << QDateTime(QDate(2027, 3, 31), QTime(0, 0))
                                                 << QStringLiteral("2027-03-31T00:00:00.000");
        QTest::newRow("utc keeps its Z") << QDateTime(QDate(2027, 3, 31), QTime(18, 30, 0, 250), Qt::UTC)
                                         << QStringLiteral("2027-03-31T18:30:00.250Z");
    }
    void requestDates()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, sent);
        AddCustomerRequest r;
        r.name = QStringLiteral("X");
        r.foodLicenceExpiry = date;
        QCOMPARE(QString::fromStdString(r.toJson()["foodLicenceExpiry"].get<std::string>()), sent);
        // A date that was never set leaves its key out altogether; it is not sent as null.
        QVERIFY(!r.toJson().contains("drugLicenceExpiry1"));
    }

    void customerReading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("wholesale");
        QTest::addColumn<QVariant>("creditDays"); // invalid: none
        QTest::addColumn<qint64>("invoices");
        // The two flags have opposite defaults: a customer is active unless the server says
        // otherwise, and wholesale only if it says so.
        QTest::newRow("nothing sent") << QByteArray("{}") << true << false << QVariant() << qint64(0);
        // A text is not a boolean, so each flag falls back to its default. Reading "false" as a
        // boolean would make this customer inactive.
        QTest::newRow("only booleans count") << QByteArray(R"({"isActive":"false","isWholesale":"true"})") << true
                                             << false << QVariant() << qint64(0);
        QTest::newRow("boolean false and true") << QByteArray(R"({"isActive":false,"isWholesale":true})") << false
                                                << true << QVariant() << qint64(0);
        QTest::newRow("null active is active") << QByteArray(R"({"isActive":null})") << true << false << QVariant()
                                               << qint64(0);
        QTest::newRow("numeric texts") << QByteArray(R"({"creditDays":"30","totalInvoices":"7"})") << true << false
                                       << QVariant(30) << qint64(7);
        // Unreadable numbers differ by field: the optional credit days become none, while the
        // invoice count "x" becomes 0.
        QTest::newRow("null credit days") << QByteArray(R"({"creditDays":null,"totalInvoices":"x"})") << true << false
                                          << QVariant() << qint64(0);
        // Zero credit days are a value and must not be read as none. The count 2.9 is cut to 2,
        // not rounded to 3.
        QTest::newRow("credit days 0") << QByteArray(R"({"creditDays":0,"totalInvoices":2.9})") << true << false
                                       << QVariant(0) << qint64(2);
    }
    void customerReading()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, active);
        QFETCH(bool, wholesale);
        QFETCH(QVariant, creditDays);
        QFETCH(qint64, invoices);
        const Customer c = Customer::fromJson(json::parse(body.toStdString()));
        QCOMPARE(c.isActive, active);
        QCOMPARE(c.isWholesale, wholesale);
        // Presence is compared first. A failed QCOMPARE leaves the slot, so the optional
        // dereferenced below is known to hold a value.
        QCOMPARE(c.creditDays.has_value(), creditDays.isValid());
        if (creditDays.isValid())
            QCOMPARE(*c.creditDays, creditDays.toLongLong());
        QCOMPARE(c.totalInvoices, invoices);
    }

    void readingDatesAndTexts()
    {
        // Created before the JSON is read, because an unreadable createdAt takes the current time;
        // with a running clock the comparison below could miss by some milliseconds.
        MockClock clock(QDateTime(QDate(2026, 5, 4), QTime(10, 15)));
        const Customer bare = Customer::fromJson(json::parse(R"({"createdAt":"not a date","email":null})"));
        QCOMPARE(bare.createdAt, clock.now());
        QCOMPARE(bare.email, QString());
        QVERIFY(!bare.drugLicenceExpiry1);

        const Customer c = Customer::fromJson(json::parse(
            R"({"createdAt":"2025-03-05T14:30:00Z","drugLicenceExpiry1":"2027-03-31","totalPurchasesAmount":"1250.5",
                "phone2":98100,"msmeNumber":"UDYAM-1"})"));
        // The Z is honoured: 14:30 is compared as UTC, whatever zone the test runs in.
        QCOMPARE(c.createdAt, QDateTime(QDate(2025, 3, 5), QTime(14, 30), Qt::UTC));
        QCOMPARE(c.drugLicenceExpiry1->date(), QDate(2027, 3, 31));
        // A date without a time is taken as local, so the licence still expires on 31 March for
        // the user and does not slip to a neighbouring day through a zone conversion.
        QCOMPARE(c.drugLicenceExpiry1->timeSpec(), Qt::LocalTime);
        QCOMPARE(c.totalPurchasesAmount, 1250.5);
        // The server sent the number 98100, and a text field keeps its digits as text.
        QCOMPARE(*c.phone2, QStringLiteral("98100"));
        QCOMPARE(*c.msmeNumber, QStringLiteral("UDYAM-1"));
    }

    void pageAndHistoryReading()
    {
        const auto page = CustomerListResponse::fromJson(json::parse(R"({"items":[{"id":"c1"}],"total":"120"})"));
        QCOMPARE(page.items.size(), size_t(1));
        QCOMPARE(page.total, 120);
        QCOMPARE(page.page, 0); // a reply without page or totalPages reads both as 0
        QCOMPARE(page.totalPages, 0);
        // A null list reads as an empty one, while an object in the same place throws, as
        // wrongShapesThrow checks.
        QCOMPARE(CustomerListResponse::fromJson(json::parse(R"({"items":null})")).items.size(), size_t(0));

        MockClock clock;
        const auto history = CustomerHistoryResponse::fromJson(json::parse(
            R"({"name":"Asha","totalSpent":"12500","invoices":[{"invoiceNumber":"INV/1","itemCount":1}],
                "prescriptions":[{"doctorName":null,"isDispensed":"true"}]})"));
        QCOMPARE(history.totalSpent, 12500.0);
        QCOMPARE(history.invoices.at(0).itemCount, 1);
        // The invoice carries no createdAt, so it gets the clock's time, just as a customer does.
        QCOMPARE(history.invoices.at(0).createdAt, clock.now());
        QCOMPARE(history.prescriptions.at(0).doctorName, QString());
        QVERIFY(!history.prescriptions.at(0).isDispensed);
    }

    void wrongShapesThrow_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("history");
        QTest::newRow("page is a list") << QByteArray("[]") << false;
        QTest::newRow("items is an object") << QByteArray(R"({"items":{}})") << false;
        QTest::newRow("an item is a number") << QByteArray(R"({"items":[1]})") << false;
        // The inner quotes belong to the body: it must be valid JSON, a text, so that parsing
        // succeeds and the reader is what refuses it.
        QTest::newRow("history is text") << QByteArray(R"("x")") << true;
        QTest::newRow("invoices is a number") << QByteArray(R"({"invoices":3})") << true;
        QTest::newRow("prescriptions is text") << QByteArray(R"({"prescriptions":"none"})") << true;
    }
    void wrongShapesThrow()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, history);
        // Parsed outside the checks below, so only fromJson can satisfy them. They accept
        // std::runtime_error and what derives from it; the JSON library's own exceptions derive
        // from std::exception directly and would fail the row.
        const json j = json::parse(body.toStdString());
        if (history)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, CustomerHistoryResponse::fromJson(j));
        else
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, CustomerListResponse::fromJson(j));
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // Only the first two words count, and their letters are made capitals: "sharma" adds
        // nothing.
        QTest::newRow("three words") << QStringLiteral("ravi kumar sharma") << QStringLiteral("RK");
        QTest::newRow("one word") << QStringLiteral("  asha ") << QStringLiteral("A");
        // A name without any word gives the fallback that the caller passes in, here "?".
        QTest::newRow("blanks") << QStringLiteral(" \t ") << QStringLiteral("?");
        QTest::newRow("empty") << QString() << QStringLiteral("?");
        // A newline followed by a tab is one gap; split at each character, it would leave an empty
        // word between the two names.
        QTest::newRow("tabs and newlines between") << QStringLiteral("kiran\n\trao") << QStringLiteral("KR");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(nameInitials(name, QStringLiteral("?")), initials);
    }
};

QTEST_GUILESS_MAIN(TestCustomerRecords)
#include "tst_customer_records.moc"
