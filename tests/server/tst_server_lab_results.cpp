// The stand-in's lab result entry: a test whose reference range is numeric takes a number (perhaps after
// "<" or ">"), any other takes text; a refused value names the test and leaves the result as it was.

#include "core/lab_values.h"
#include "support/signed_in_server.h"

#include <QTest>

using kelvora::testing::SignedInServer;
using kelvora::testing::TestServer;
using json = nlohmann::ordered_json;

// Places one lab order of four tests over the server's HTTP routes, then enters values into its
// results and checks which are stored and which are refused. initTestCase has to succeed first: it
// signs in, makes the order and fills orderId and resultOf, which the value rows use to find the
// result they write to. Each value row reads the order back from the server, so it judges what was
// stored and not just the reply. The sharedRule rows need no request, as they call isNumericRange
// directly.
class ServerLabResults : public QObject {
    Q_OBJECT

    SignedInServer server;
    // Filled once in initTestCase and shared by the value rows. A lookup with [] adds an empty id
    // for a code that is not there, so a new row must use one of the four codes ordered.
    std::map<std::string, std::string> resultOf; // by test code, in one order made for these tests
    std::string orderId;

    json storedResult(const std::string& code)
    {
        const json order = server.send("GET", QStringLiteral("/api/hms/lab/orders/") + QString::fromStdString(orderId)).json();
        for (const json& r : order["results"])
            if (r.value("id", "") == resultOf[code])
                return r;
        // A null value stands for "not found". Calling value() on it throws, so a missing result
        // fails the test instead of passing as an empty one.
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start({}, TestServer::kHospitalAdminEmail), qPrintable(server.problem()));
        const json tests = server.send("GET", QStringLiteral("/api/hms/lab/tests")).json()["data"];
        std::map<std::string, std::string> idOf;
        for (const json& t : tests)
            idOf[t.value("testCode", "")] = t.value("id", "");
        json ids = json::array();
        for (const char* code : {"HEM-05", "BIO-03", "SER-01", "MIC-01"}) {
            // Checked before the lookup below, since idOf[code] would quietly add an empty id and
            // send it with the order.
            QVERIFY2(idOf.count(code), code);
            ids.push_back(idOf[code]);
        }
        const auto made = server.sendJson("POST", QStringLiteral("/api/hms/lab/orders"),
                                          json{{"patientId", "pat-4"}, {"encounterId", "00000000-0000-0000-0000-000000000000"},
                                               {"orderingDoctorId", "doc-1"}, {"testMasterIds", ids}});
        QCOMPARE(made.status, 201);
        const json order = made.json();
        orderId = order.value("id", "");
        // The results are matched to codes by the id of their test, so the order in which the
        // server lists them does not matter.
        for (const json& r : order["results"])
            for (const auto& [code, id] : idOf)
                if (id == r.value("labTestMasterId", ""))
                    resultOf[code] = r.value("id", "");
        QCOMPARE(resultOf.size(), size_t(4));
    }

    void valuesByReferenceRange_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal"); // empty: stored
        QTest::newRow("decimal range, number") << "HEM-05" << "12.4" << "";
        QTest::newRow("decimal range, word") << "HEM-05" << "clotted"
                                             << "Prothrombin Time (PT/INR) takes a number (reference 11 - 13.5 sec), not \"clotted\".";
        QTest::newRow("upper bound, below detection") << "BIO-03" << "< 20" << "";
        // The refusal quotes the value without its outer spaces: " 1 40 " is sent and "1 40" comes
        // back. The two numbers must not be joined into 140.
        QTest::newRow("upper bound, two numbers") << "BIO-03" << " 1 40 "
                                                  << "Blood Sugar (Post Prandial) takes a number (reference < 140 mg/dL), not \"1 40\".";
        // Common number parsers accept "inf", so being parsed is not enough: the value must also
        // be finite.
        QTest::newRow("upper bound, not finite") << "BIO-03" << "inf"
                                                 << "Blood Sugar (Post Prandial) takes a number (reference < 140 mg/dL), not \"inf\".";
        QTest::newRow("titre takes text") << "SER-01" << "1:160" << "";
        QTest::newRow("no range takes text") << "MIC-01" << "No growth after 48 hours" << "";
    }

    void valuesByReferenceRange()
    {
        QFETCH(QString, code);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        const std::string key = code.toStdString();
        const json before = storedResult(key);
        const auto answer = server.sendJson("PUT", QStringLiteral("/api/hms/lab/results/") + QString::fromStdString(resultOf[key]),
                                            json{{"resultValue", value.toStdString()}});
        if (refusal.isEmpty()) {
            QCOMPARE(answer.status, 200);
            // The text is compared in full, so "< 20" has to keep its sign and space and not come
            // back as 20.
            QCOMPARE(storedResult(key).value("resultValue", ""), value.toStdString());
            return;
        }
        QCOMPARE(answer.status, 400);
        QCOMPARE(QString::fromStdString(answer.json().value("message", "")), refusal);
        const json after = storedResult(key);
        // The whole record is compared, so a refusal that altered another member, such as a status
        // or a time, would fail too.
        QVERIFY2(after == before, after.dump().c_str()); // nothing of the result changed
    }

    // The rule the client's entry and this server share.
    void sharedRule_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("low - high") << "70-100" << true;
        QTest::newRow("spaced decimals") << "13.5 - 17.5" << true;
        QTest::newRow("upper bound") << "< 140" << true;
        QTest::newRow("lower bound, or equal") << ">= 60" << true;
        // It opens like an upper bound, but 1:80 is a ratio and not one number, so such a test
        // takes text.
        QTest::newRow("titre") << "< 1:80" << false;
        QTest::newRow("word") << "Negative" << false;
        QTest::newRow("none") << "" << false;
    }

    void sharedRule()
    {
        QFETCH(QString, range);
        QFETCH(bool, numeric);
        QCOMPARE(kelvora::isNumericRange(range), numeric);
    }
};

QTEST_MAIN(ServerLabResults)
#include "tst_server_lab_results.moc"
