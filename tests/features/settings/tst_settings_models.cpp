// The settings records: lenient numbers, optional members that stay absent, the staff account's
// defaults, and the request JSON (member order, absent members left out, reals kept real).

#include "features/settings/models/settings_models.h"

#include <QTest>

using namespace kelvora;

// Registers the type with Qt's meta-type system for the sequenceStart column, which stores its
// values as variants. The macro has to stand at global scope, ahead of the code that uses the
// column.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestSettingsModels : public QObject {
    Q_OBJECT

private slots:
    // Each row gives one JSON value and what both readers make of it. Quotes inside the raw
    // strings matter: with them the value is JSON text, without them a JSON number.
    void lenientReaders_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<double>("asReal");
        QTest::addColumn<qint64>("asInteger");
        QTest::newRow("integer text") << R"("42")" << 42.0 << qint64(42);
        QTest::newRow("real") << "42.7" << 42.7 << qint64(42);
        // Rounding down would give -13; cutting off the fraction gives -12.
        QTest::newRow("negative real truncates toward zero") << "-12.9" << -12.9 << qint64(-12);
        // The integer reader cuts the fraction off a JSON number but does not do so for text: 42.7
        // gives 42, while "42.7" is no whole number and gives 0.
        QTest::newRow("real text") << R"("42.7")" << 42.7 << qint64(0);
        QTest::newRow("blanks around a number") << R"("  7.5 ")" << 7.5 << qint64(0);
        // From here on nothing can be read as a number, and both readers answer 0 without an
        // error. A caller therefore cannot tell such a value from a real zero, and a list is not
        // unwrapped to its single element.
        QTest::newRow("null") << "null" << 0.0 << qint64(0);
        QTest::newRow("boolean") << "true" << 0.0 << qint64(0);
        QTest::newRow("not a number") << R"("abc")" << 0.0 << qint64(0);
        QTest::newRow("list") << "[1]" << 0.0 << qint64(0);
    }

    void lenientReaders()
    {
        QFETCH(QString, wire);
        QFETCH(double, asReal);
        QFETCH(qint64, asInteger);
        const json value = json::parse(wire.toStdString());
        // For doubles QCOMPARE allows a tiny relative difference, which is why 42.7 can be
        // compared directly; where 0.0 is expected, the tolerance shrinks to nothing.
        QCOMPARE(jsonDouble(value), asReal);
        QCOMPARE(jsonInt(value), asInteger);
    }

    // The two members fall back differently: an unreadable or missing discount becomes 0, while an
    // unreadable or missing sequence start stays absent, so it cannot be mistaken for a start at
    // 0.
    void storeSettingsNumbers_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<double>("discount");
        QTest::addColumn<std::optional<qint64>>("sequenceStart");
        QTest::newRow("integers") << R"({"defaultDiscountPercent": 5, "invoiceSequenceStart": 1001})" << 5.0
                                  << std::optional<qint64>(1001);
        QTest::newRow("texts") << R"({"defaultDiscountPercent": "7.5", "invoiceSequenceStart": "1001"})" << 7.5
                               << std::optional<qint64>(1001);
        // Stricter than jsonInt, which would cut 1001.5 down to 1001. Here any JSON real is
        // refused, even one without a fraction, and the member stays absent.
        QTest::newRow("1001.0 is no whole number") << R"({"invoiceSequenceStart": 1001.0})" << 0.0
                                                   << std::optional<qint64>();
        QTest::newRow("1001.5") << R"({"invoiceSequenceStart": 1001.5})" << 0.0 << std::optional<qint64>();
        QTest::newRow("abc") << R"({"invoiceSequenceStart": "abc"})" << 0.0 << std::optional<qint64>();
        // True does not count as 1: the discount becomes 0.
        QTest::newRow("boolean discount") << R"({"defaultDiscountPercent": true})" << 0.0 << std::optional<qint64>();
        QTest::newRow("null") << R"({"defaultDiscountPercent": null, "invoiceSequenceStart": null})" << 0.0
                              << std::optional<qint64>();
    }

    void storeSettingsNumbers()
    {
        QFETCH(QString, body);
        QFETCH(double, discount);
        QFETCH(std::optional<qint64>, sequenceStart);
        const auto s = StoreSettingsResponse::fromJson(json::parse(body.toStdString()));
        QCOMPARE(s.defaultDiscountPercent, discount);
        QCOMPARE(s.invoiceSequenceStart, sequenceStart);
    }

    void storeSettingsWithOnlyAName()
    {
        const auto s = StoreSettingsResponse::fromJson(json{{"name", "GreenLife"}, {"subdomain", "greenlife"}});
        // Starting from a default record makes the comparison cover the members the reply left
        // out, and the extra subdomain must not make the two differ.
        StoreSettingsResponse expected;
        expected.name = QStringLiteral("GreenLife");
        QVERIFY(s == expected);
        // These stay absent instead of becoming empty strings or zero, so "not sent" remains
        // distinct from "sent empty".
        QVERIFY(!s.storeLogo && !s.storeSignatureType && !s.invoicePrefix && !s.invoiceSequenceStart);
        // A number in a text member is kept in its JSON form.
        QCOMPARE(StoreSettingsResponse::fromJson(json{{"stateCode", 29}}).stateCode, QStringLiteral("29"));
    }

    void updateRequestJson()
    {
        UpdateStoreSettingsRequest r;
        r.name = QStringLiteral("GreenLife");
        r.defaultDiscountPercent = 5;
        r.storeSignatureType = QStringLiteral("typed");
        // Assigning even a null string makes the member present, so it is sent as "". The logo and
        // the invoice prefix are never assigned at this point and are left out.
        r.storeSignatureText = QString();
        r.invoiceSequenceStart = 1001;
        // Comparing the dumped text also checks the member order and number form: the discount set
        // as 5 appears as 5.0, the sequence start as 1001.
        const json j = r.toJson();
        // Every always-present member, in field order, with the absent ones left out (not null).
        QCOMPARE(QString::fromStdString(j.dump()),
                 QStringLiteral(R"({"name":"GreenLife","email":"","phone":"","address":"","gstNumber":"",)"
                                R"("licenseNumber":"","foodLicenceNumber":"","termsAndConditions":"",)"
                                R"("defaultDiscountPercent":5.0,"state":"","stateCode":"",)"
                                R"("storeSignatureType":"typed","storeSignatureText":"",)"
                                R"("invoiceSequenceStart":1001})"));
        r.storeLogo = QStringLiteral("iVBO");
        r.invoicePrefix = QStringLiteral("INV/");
        const json full = r.toJson();
        QVERIFY(full["storeLogo"] == "iVBO");
        QVERIFY(full.contains("invoicePrefix"));
    }

    // Only a JSON false makes an account inactive; a missing, null or numeric value, even 0,
    // leaves it active.
    void staffAccount_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("hasLastLogin");
        QTest::newRow("no isActive") << R"({"id":"u1","createdAt":"2026-01-05T10:00:00Z"})" << true << false;
        QTest::newRow("isActive false") << R"({"isActive":false})" << false << false;
        QTest::newRow("isActive null") << R"({"isActive":null})" << true << false;
        QTest::newRow("isActive 0 still active") << R"({"isActive":0})" << true << false;
        QTest::newRow("last login") << R"({"lastLoginAt":"2026-03-01T09:30:00"})" << true << true;
        // Text that is not a date leaves the last login absent, so no invalid date is stored.
        QTest::newRow("last login not a date") << R"({"lastLoginAt":"yesterday"})" << true << false;
    }

    void staffAccount()
    {
        QFETCH(QString, body);
        QFETCH(bool, active);
        QFETCH(bool, hasLastLogin);
        // The second of slack leaves room for a creation time with coarser precision than this
        // clock: read at 10:00:00.600 but stored as 10:00:00, it would otherwise seem too early.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const auto s = StaffResponse::fromJson(json::parse(body.toStdString()));
        QCOMPARE(s.isActive, active);
        QCOMPARE(s.lastLoginAt.has_value(), hasLastLogin);
        // Decided from the raw body text: only the first row names a creation time, and the others
        // must fall back to the moment of reading.
        if (!body.contains(QLatin1String("createdAt")))
            QVERIFY(s.createdAt >= before);  // the time of reading
        else
            QCOMPARE(s.createdAt.date(), QDate(2026, 1, 5));
    }

    void staffRequests()
    {
        // The values are matched to fields by position, so reordering the fields would change
        // their meaning. The empty fourth one is the phone, which is still sent as "".
        const CreateStaffRequest create{"Asha", "asha@x.test", "secret123", "", "Cashier"};
        QCOMPARE(QString::fromStdString(create.toJson().dump()),
                 QStringLiteral(R"({"fullName":"Asha","email":"asha@x.test","password":"secret123","phone":"",)"
                                R"("role":"Cashier"})"));
        // An update carries no email or password, and isActive is written out even when false.
        const UpdateStaffRequest update{"Asha K", "98", "Pharmacist", false};
        QCOMPARE(QString::fromStdString(update.toJson().dump()),
                 QStringLiteral(R"({"fullName":"Asha K","phone":"98","role":"Pharmacist","isActive":false})"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsModels)
#include "tst_settings_models.moc"
