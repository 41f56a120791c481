// Every member of every route, walked from the server's own tables (GET /__test/routes): each is sent
// as null, as a negative, as 1e12 and as a number written as a text, at the top of a body and in a line
// of it, on a body that is otherwise one a form would send. The door checks a member as its handler then
// reads it, so no answer is a 5xx and the server stays up; and whatever the walk stored, the books still
// agree with the documents: every voucher balances and the receivables and payables are what the
// customers and suppliers owe by their lists. A new route, or a new member, is walked without a word here.
// Beside it, the cases once measured on the server, each with what it must answer and leave behind.

#include "support/json_fields.h"
#include "support/signed_in_server.h"

#include <QDateTime>
#include <QTest>

#include <map>
#include <vector>

using kelvora::testing::listRows;
using kelvora::testing::number;
using kelvora::testing::paise;
using kelvora::testing::qtext;
using kelvora::testing::SignedInServer;
using kelvora::testing::TestServer;
using kelvora::testing::text;
using json = nlohmann::ordered_json;

namespace {

// Sends the server bodies built from its own route table, with one member at a time spoiled, and
// then a list of fixed cases with exact answers. For the walk, sampleBody builds a plausible body
// from a route's rule, pathOf fills the path with ids of existing records, and each probe replaces
// one place in that body. The fixed cases start from a good sale, purchase or record and change
// what the case is about. Both share one running server, the cached ids and the running number, so
// what one test stores is still there for the next. Both end by comparing the gaps between books
// and lists with those taken at the start.
QString now()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

// Where a member naming a record finds one: the list of that record's route.
const std::map<std::string, QString> kIdSources = {
    {"medicineId", "/api/medicine"},
    {"customerId", "/api/customer?pageSize=5"},
    {"supplierId", "/api/supplier?pageSize=5"},
    {"categoryId", "/api/category"},
    {"manufacturerId", "/api/manufacturer"},
    {"originalInvoiceId", "/api/invoice"},
    {"originalPurchaseId", "/api/purchase"},
    {"patientId", "/api/hms/opd/patients"},
    {"doctorId", "/api/hms/staff/doctors"},
    {"primarySurgeonId", "/api/hms/staff/doctors"},
    {"orderingDoctorId", "/api/hms/staff/doctors"},
    {"attendingDoctorId", "/api/hms/staff/doctors"},
    {"headDoctorId", "/api/hms/staff/doctors"},
    {"departmentId", "/api/hms/departments"},
    {"insuranceCompanyId", "/api/hms/insurance/companies"},
    {"patientInvoiceId", "/api/hms/billing/invoices"},
    {"appointmentId", "/api/hms/opd/appointments/today"},
    {"accountId", "/api/v1/accounting/chart-of-accounts"},
    {"fromAccountId", "/api/v1/accounting/chart-of-accounts"},
    {"toAccountId", "/api/v1/accounting/chart-of-accounts"},
    {"parentAccountId", "/api/v1/accounting/chart-of-accounts"},
};

// What a form writes into a text member of that name, where any text would not do.
const std::map<std::string, std::string> kTextDefaults = {
    {"paymentMode", "Credit"}, {"documentType", "Final Bill"}, {"role", "Pharmacist"}, {"entryType", "Dr"},
    {"voucherType", "Journal"}, {"accountType", "Asset"}, {"transMode", "1"}, {"gender", "Male"},
    {"saleUnit", "Strip"}, {"unit", "Strip"}, {"password", "Walk@12345"}, {"newPassword", "Walk@12345"},
    {"currentPassword", "not-the-password"}, {"code", "W-1"},
};

// Where a form sends more than any one member's sample says: a voucher's two sides on two accounts
// ("$account:1001" is that account's id), a payment by a mode the counter offers. Merged over the
// sample, member by member.
const std::map<std::string, json> kSampleOverrides = {
    {"POST /api/v1/accounting/journal-entries",
     json{{"lines", json::array({json{{"entryType", "Dr"}, {"accountId", "$account:1001"}, {"amount", 1}},
                                 json{{"entryType", "Cr"}, {"accountId", "$account:1002"}, {"amount", 1}}})}}},
    {"POST /api/v1/accounting/contra", json{{"fromAccountId", "$account:1001"}, {"toAccountId", "$account:1002"}}},
    {"POST /api/hms/payments", json{{"paymentMode", "Cash"}}},
    {"POST /api/hms/insurance/claims", json{{"claimNumber", "CLM-WALK"}}},
};

// The probes of a member: what a hostile or careless client sends.
const json kProbes[] = {json(nullptr), json(-1), json(1e12), json("6")};

// The length is compared first because the subtraction is unsigned and would wrap for a text
// shorter than the tail. For "invoiceDate" and "Date" the comparison starts at 11 - 4 = 7. Upper
// and lower case count as different.
bool endsWith(const std::string& text, const char* tail)
{
    const std::string t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// The cases once measured on the server, each sent as a counter, a form or a careless client sent it.
enum class Measured {
    // A new case needs a row in the data function and a branch in one of the two switches of the
    // test. Without a branch it falls to the defaults and posts an ordinary sale.
    saleUnitPriceAsText,
    saleFreeQuantityBelowZero,
    saleAmountReceivedBelowZero,
    saleBillDiscountBelowZero,
    saleBillDiscountPast100,
    saleDiscountAmountBelowZero,
    saleLineDiscountAmountBelowZero,
    saleLineGstBelowZero,
    editedSaleLineGstBelowZero,
    challanLineGstBelowZero,
    purchaseLineGstBelowZero,
    medicineAlertDaysPastTheirRange,
    editedMedicineAlertDaysPastTheirRange,
    purchaseLineAlertDaysPastTheirRange,
    // This case and those after it put null where a flag belongs and expect the request to be
    // accepted. Those before it expect a 400, apart from the price sent as text.
    saleEstimateNull,
    saleZeroGstNull,
    doctorActiveNull,
    departmentActiveNull,
    serviceChargeActiveNull,
    einvoiceEnabledNull,
    ewaybillEnabledNull,
};

}  // namespace

// Lets addColumn and QFETCH carry a Measured inside a QVariant. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Measured)

class ServerMemberWalk : public QObject {
    Q_OBJECT

private:
    SignedInServer server;
    QString hospitalToken;
    int made = 0;  // a running number, so that names, e-mails and offline ids are each new
    std::map<std::pair<QString, QString>, std::string> ids;  // (list, token) -> its first record's id

    // The routes under /api/hms are called as the hospital's administrator and the rest as the
    // user who signed in at the start. A path sent with the wrong token would test the access
    // check and not the member.
    QString tokenFor(const QString& pattern) const
    {
        return pattern.startsWith(QLatin1String("/api/hms")) ? hospitalToken : server.token();
    }

    TestServer::Reply send(const QByteArray& method, const QString& path, const json& body, const QString& token)
    {
        return server->send(method, path, QByteArray::fromStdString(body.dump()), token);
    }

    // Any status but 200 gives a null value, so callers that need a record check is_object()
    // before they use it.
    json get(const QString& path, const QString& token)
    {
        const TestServer::Reply reply = server->send("GET", path, {}, token);
        return reply.status == 200 ? reply.json() : json();
    }

    // The first record of a list that is not a signed-in user (whom an edit could lock out).
    std::string firstId(const QString& listPath, const QString& token)
    {
        // The placeholder goes in before the list is read and stays if no row fits, so an empty
        // list is also asked for only once. Records added later are not noticed: the same list and
        // token give the same id for the whole run.
        auto [at, added] = ids.try_emplace({listPath, token}, "walk-unknown-id");
        if (added)
            for (const json& item : listRows(get(listPath, token)))
                if (item.is_object() && item.contains("id") && item["id"].is_string() &&
                    qtext(item, "email") != TestServer::kAdminEmail && qtext(item, "email") != TestServer::kHospitalAdminEmail) {
                    at->second = text(item, "id");
                    break;
                }
        return at->second;
    }

    // A value of `rule` as a form would write it, for the route `pattern`.
    json sample(const json& rule, const QString& pattern, const QString& token)
    {
        // Works by recursion: a record asks for a sample of each nested member, and the leaves are
        // chosen first by kind and then, for texts, by member name. The route pattern is passed
        // down because one name can mean different records on different routes.
        const std::string kind = text(rule, "kind");
        const std::string member = text(rule, "member");
        const double least = number(rule, "least"), most = number(rule, "most");
        // Takes 1 where the range allows it and otherwise the nearest bound: 0 to 100 gives 1,
        // while a least of 5 gives 5. std::clamp needs least to be no greater than most.
        if (kind == "Number" || kind == "Whole")
            return json(std::clamp(1.0, least, most));
        if (kind == "Flag")
            return false;
        if (kind == "Scalar")
            return "Walk";
        if (kind == "Json")
            return 1;
        if (kind == "Texts") {
            // These two lists must name real lab tests. Other lists of texts are left empty.
            if (member == "testIds" || member == "testMasterIds")
                return json::array({firstId("/api/hms/lab/tests", token)});
            return json::array();
        }
        if (kind == "Record" || kind == "Records") {
            json record = json::object();
            for (const json& nested : rule["members"])
                record[text(nested, "member")] = sample(nested, pattern, token);
            // A list gets exactly one line, which is what the walk relies on when it writes a
            // probe into element 0.
            return kind == "Record" ? record : json::array({record});
        }
        // A text.
        if (member == "offlineId" || member == "id")
            return "walk-" + std::to_string(++made);
        // Has to come before the lookup in kIdSources, which would answer categoryId with a
        // medicine category even on the accounting routes.
        if (member == "categoryId" && pattern.startsWith(QLatin1String("/api/v1/accounting")))
            return firstId("/api/v1/accounting/expense-categories", token);
        if (const auto source = kIdSources.find(member); source != kIdSources.end())
            return firstId(source->second, token);
        // These values are the same in every body, unlike the numbered texts below. The lookup
        // stands before the rules on e-mails, dates and plain text, so an entry in the table wins
        // over them.
        if (const auto fixed = kTextDefaults.find(member); fixed != kTextDefaults.end())
            return fixed->second;
        if (member == "email")
            return "walk" + std::to_string(++made) + "@example.test";
        // Dates are recognised by the end of the name, with its capital: "invoiceDate" gets the
        // present time, but a member called just "date" falls through to the numbered text.
        if (endsWith(member, "Date") || endsWith(member, "Time") || endsWith(member, "At") || member == "now")
            return now().toStdString();
        return "Walk " + std::to_string(++made);
    }

    // A sample's "$account:CODE" texts as the ids of those accounts of the tenant.
    json resolved(json value, const QString& token)
    {
        // Walks objects and arrays alike, as iterating a json object yields its values. Each
        // nested value is moved out, resolved and put back in its place, so the shape stays the
        // same.
        if (value.is_object() || value.is_array()) {
            for (json& nested : value)
                nested = resolved(std::move(nested), token);
        } else if (value.is_string() && value.get<std::string>().rfind("$account:", 0) == 0) {
            // "$account:" is 9 characters long, so "$account:1001" leaves the code "1001".
            const std::string code = value.get<std::string>().substr(9);
            for (const json& account : listRows(get(QStringLiteral("/api/v1/accounting/chart-of-accounts"), token)))
                if (text(account, "code") == code)
                    return account["id"];
        }
        // A text with an unknown account code is returned unchanged, so the request then carries
        // the "$account:" text itself.
        return value;
    }

    // The body a form would send to `route`, before one member is probed.
    json sampleBody(const json& rule, const QByteArray& method, const QString& pattern, const QString& token)
    {
        json body = sample(rule, pattern, token);
        const auto more = kSampleOverrides.find(method.toStdString() + " " + pattern.toStdString());
        // Only a body that is an object can be merged; a bare list or value keeps its sample.
        if (more != kSampleOverrides.end() && body.is_object()) {
            const json given = resolved(more->second, token);
            // A member is replaced whole and not merged deeper. The journal entry's single sample
            // line therefore gives way to both override lines, one Dr and one Cr of 1, which
            // balance until a probe changes one.
            for (const auto& [member, value] : given.items())
                body[member] = value;
        }
        return body;
    }

    // The route's path with each parameter a record of its list (the path up to the parameter).
    QString pathOf(const QString& pattern, const QString& token)
    {
        QStringList out;
        // The pattern starts with a slash, so the first segment is empty and the join puts the
        // slash back. For "/api/invoice/{id}" the parts gathered before the parameter give
        // "/api/invoice", the list its id is taken from. A second parameter is looked up under a
        // path that already holds the first id.
        for (const QString& segment : pattern.split(QLatin1Char('/'))) {
            if (segment.startsWith(QLatin1Char('{')))
                out << QString::fromStdString(firstId(out.join(QLatin1Char('/')), token));
            else
                out << segment;
        }
        return out.join(QLatin1Char('/'));
    }

    // How many a list holds.
    qint64 countOf(const QString& path, const QString& token)
    {
        const json reply = get(path, token);
        // A paged list is counted by its totalCount, so asking with pageSize=1 still gives the
        // full number. A list without that member is counted by its rows.
        return reply.is_object() && reply.contains("totalCount") ? qint64(number(reply, "totalCount")) : qint64(listRows(reply).size());
    }

    // A sale of `quantity` strips of `medicine` at 10.00 and 12 % GST, as the counter sends it.
    static json saleOf(const json& medicine, double quantity = 1)
    {
        return json{{"paymentMode", "Cash"}, {"invoiceDate", now().toStdString()},
                    {"items", json::array({json{{"medicineId", medicine["id"]}, {"medicineName", medicine["name"]},
                                                {"saleUnit", "Strip"}, {"quantity", quantity}, {"freeQuantity", 0},
                                                {"unitPrice", 10.0}, {"gstPercent", 12.0}}})}};
    }

    // Needs the object, unlike saleOf, because the supplier's id is looked up through firstId. The
    // line carries the medicine's own batch number, so it describes the batch the test has just
    // made.
    json purchaseOf(const json& medicine)
    {
        return json{{"supplierId", firstId(QStringLiteral("/api/supplier?pageSize=5"), server.token())},
                    {"documentType", "Final Bill"}, {"purchaseDate", now().toStdString()}, {"paymentMode", "Cash"},
                    {"items", json::array({json{{"medicineId", medicine["id"]}, {"itemName", medicine["name"]},
                                                {"batchNumber", medicine["batchNumber"]}, {"quantity", 5},
                                                {"unitCost", 8.0}, {"gstPercent", 12.0}}})}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.problem()));
        // The hospital token is asked for after start(), as it comes from the running server. The
        // check below stops the run early, since an empty token would turn the hospital probes
        // into refused requests.
        hospitalToken = server->accessToken(TestServer::kHospitalAdminEmail);
        QVERIFY(!hospitalToken.isEmpty());
    }

    // For each route with a body it lists the places to spoil, then sends one request for each
    // place and probe. A 2xx and a 4xx both pass here; what counts as a failure is a 5xx or no
    // answer. Whether wrong values got through is judged at the end, from the gaps.
    void everyMemberOfEveryRouteIsReadAsItWasChecked()
    {
        const TestServer::Reply listed = server->send("GET", QStringLiteral("/__test/routes"));
        QCOMPARE(listed.status, 200);
        using Gaps = SignedInServer::Gaps;
        const Gaps pharmacyBefore = server.gaps(), hospitalBefore = server.gaps(hospitalToken);
        // The gaps must be zero at the start. The comparison at the end is with these values, so
        // books that were already wrong would otherwise count as unchanged.
        QVERIFY(pharmacyBefore == Gaps{});
        QVERIFY(hospitalBefore == Gaps{});

        QStringList failures;
        int probes = 0, routes = 0;
        for (const json& route : listed.json()) {
            const QString pattern = qtext(route, "pattern");
            const json& rule = route["body"];
            // Left out are the test routes themselves, routes without a body rule and uploads,
            // whose body is not built from members.
            if (pattern.startsWith(QLatin1String("/__test")) || !rule.is_object() || text(rule, "kind") == "Upload")
                continue;
            ++routes;
            const QByteArray method = QByteArray::fromStdString(text(route, "method"));
            const QString token = tokenFor(pattern);
            // Worked out once for a route, so its probes all go to the same record and may act on
            // what an earlier one stored.
            const QString path = pathOf(pattern, token);
            // Where each probe goes: the body itself (a bare value), a member, or a member of its first line.
            struct Place {
                QString name;
                std::vector<std::string> at;  // member, or line member then nested member
            };
            // Places go two levels deep: a member, and a member of a line or nested record.
            // Anything deeper is still sent, but with its sample value.
            std::vector<Place> places;
            const std::string kind = text(rule, "kind");
            if (kind == "Record" || kind == "Records") {
                for (const json& member : rule["members"]) {
                    const std::string name = text(member, "member");
                    places.push_back({QString::fromStdString(name), {name}});
                    if (member.contains("members"))
                        for (const json& nested : member["members"])
                            places.push_back({QString::fromStdString(name + "." + text(nested, "member")),
                                              {name, text(nested, "member")}});
                }
            } else {
                places.push_back({QStringLiteral("body"), {}});
            }
            // The requests for a route are its places times four probes. A body with two plain
            // members and a list whose lines have three has 3 + 3 = 6 places, so 24 requests.
            for (const Place& place : places) {
                for (const json& probe : kProbes) {
                    // Built anew for each probe, so that only one place is spoiled at a time and
                    // the numbered names, e-mails and offline ids are fresh. A body used twice
                    // could be refused for its repeated id before the probed member mattered.
                    json body = sampleBody(rule, method, pattern, token);
                    // A route that takes a bare list is probed in its first record, so the pointer
                    // hides the difference between the two kinds from the code below.
                    json* record = kind == "Records" ? &body[0] : &body;
                    if (place.at.empty()) {
                        body = probe;
                    } else if (place.at.size() == 1) {
                        (*record)[place.at[0]] = probe;
                    } else {
                        // The holder is either a list of lines, where the first is probed, or a
                        // single nested record. The sample has already made it one of the two.
                        json& holder = (*record)[place.at[0]];
                        (holder.is_array() ? holder[0] : holder)[place.at[1]] = probe;
                    }
                    ++probes;
                    const TestServer::Reply reply = send(method, path, body, token);
                    // Failures are gathered and not raised at once, so one run shows the faulty
                    // members of all routes. Status 0 means that no answer came.
                    if (reply.status == 0 || reply.status >= 500)
                        failures << QStringLiteral("%1 %2 %3 = %4: %5 %6")
                                        .arg(QString::fromLatin1(method), pattern, place.name,
                                             QString::fromStdString(probe.dump()), QString::number(reply.status),
                                             QString::fromUtf8(reply.body.left(200)) + reply.error);
                    // Once the server is silent the remaining probes would fail as well, so the
                    // walk stops here. The entry just added names the probe, and the end of the
                    // server's log goes with it.
                    if (reply.status == 0)
                        QFAIL(qPrintable(QStringLiteral("the server stopped answering: %1\n%2")
                                             .arg(failures.last(), server->log().right(2000))));
                }
            }
        }
        qInfo("%d probes over %d routes", probes, routes);
        // Guards against a pass with nothing tested: if the route table came back short or its
        // form changed, the loop would send little and find no failure.
        QVERIFY(routes > 100);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 40).join(QLatin1Char('\n'))));
        QVERIFY(server->isRunning());
        // A value can be accepted and still break a later read, so the medicine list is fetched
        // once more after the walk.
        QCOMPARE(server->send("GET", QStringLiteral("/api/medicine"), {}, server.token()).status, 200);
        QVERIFY(server.gaps() == pharmacyBefore);
        QVERIFY(server.gaps(hospitalToken) == hospitalBefore);
    }

    void theMeasuredCasesAnswerAsTheyMust_data()
    {
        QTest::addColumn<Measured>("measured");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");  // of a refusal

        // Saves repeating the status: each refusal is a 400 with its exact message. That message
        // names the member by its path, as in items[0].gstPercent, so a refusal for some other
        // reason fails the row.
        const auto refused = [](const char* name, Measured measured, const char* message) {
            QTest::newRow(name) << measured << 400 << QString::fromUtf8(message);
        };
        QTest::newRow("a sale's price written as a text is that price") << Measured::saleUnitPriceAsText << 201 << QString();
        refused("free units below 0 on a sale", Measured::saleFreeQuantityBelowZero, "items[0].freeQuantity must be 0 or more");
        refused("received below 0 on a credit sale", Measured::saleAmountReceivedBelowZero, "amountReceived must be 0 or more");
        refused("a bill discount below 0", Measured::saleBillDiscountBelowZero, "billDiscountPercent must be between 0 and 100");
        refused("a bill discount past 100", Measured::saleBillDiscountPast100, "billDiscountPercent must be between 0 and 100");
        refused("a sale's discount below 0", Measured::saleDiscountAmountBelowZero, "discountAmount must be 0 or more");
        refused("a line's discount below 0", Measured::saleLineDiscountAmountBelowZero,
                "items[0].discountAmount must be 0 or more");
        refused("a sale's GST rate below 0", Measured::saleLineGstBelowZero, "items[0].gstPercent must be between 0 and 100");
        refused("an edited sale's GST rate below 0", Measured::editedSaleLineGstBelowZero,
                "items[0].gstPercent must be between 0 and 100");
        refused("a challan's GST rate below 0", Measured::challanLineGstBelowZero,
                "items[0].gstPercent must be between 0 and 100");
        refused("a purchase's GST rate below 0", Measured::purchaseLineGstBelowZero,
                "items[0].gstPercent must be between 0 and 100");
        refused("a medicine's alert days past their range", Measured::medicineAlertDaysPastTheirRange,
                "expiryAlertDays must be between 0 and 3,650");
        refused("an edited medicine's alert days past their range", Measured::editedMedicineAlertDaysPastTheirRange,
                "expiryAlertDays must be between 0 and 3,650");
        refused("a purchase line's alert days past their range", Measured::purchaseLineAlertDaysPastTheirRange,
                "items[0].expiryAlertDays must be between 0 and 3,650");
        // The rows from here on have no message to compare. They expect the status of an ordinary
        // success: 201 for a new sale, 200 for an update.
        QTest::newRow("a sale whose estimate flag is null is a sale") << Measured::saleEstimateNull << 201 << QString();
        QTest::newRow("a sale whose zero GST flag is null") << Measured::saleZeroGstNull << 201 << QString();
        QTest::newRow("a doctor's active flag null") << Measured::doctorActiveNull << 200 << QString();
        QTest::newRow("a department's active flag null") << Measured::departmentActiveNull << 200 << QString();
        QTest::newRow("a service's active flag null") << Measured::serviceChargeActiveNull << 200 << QString();
        QTest::newRow("the e-invoice settings' switch null") << Measured::einvoiceEnabledNull << 200 << QString();
        QTest::newRow("the e-way bill settings' switch null") << Measured::ewaybillEnabledNull << 200 << QString();
    }

    // Each answers as it must, a refusal stores nothing and moves no stock, and the books still agree.
    void theMeasuredCasesAnswerAsTheyMust()
    {
        QFETCH(Measured, measured);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString pharmacy = server.token();
        const int n = ++made;
        // Every row gets a batch of its own with 5 in stock, named by the running number. The
        // stock checks at the end therefore do not depend on what other rows sold.
        const json batch = server.stripBatch(QStringLiteral("Measured Tablet %1").arg(n), QStringLiteral("MT%1").arg(n), 5);
        QVERIFY(batch.is_object());
        const QString batchPath = QStringLiteral("/api/medicine/") + qtext(batch, "id");
        // The gaps and counts are taken after the batch is made, so the batch itself is not seen
        // as a change.
        const SignedInServer::Gaps gapsBefore = server.gaps();
        const qint64 sales = countOf(QStringLiteral("/api/invoice"), pharmacy);
        const qint64 bills = countOf(QStringLiteral("/api/purchase"), pharmacy);
        const qint64 challans = countOf(QStringLiteral("/api/challan"), pharmacy);
        const qint64 medicines = countOf(QStringLiteral("/api/medicine?pageSize=1"), pharmacy);

        json sale = saleOf(batch);
        // This refers into sale, and ordered_json keeps an object's members in a vector, so adding
        // a member to sale may leave it dangling. The cases that add one do not use line
        // afterwards.
        json& line = sale["items"][0];
        TestServer::Reply reply;
        QString token = pharmacy;
        QString then;  // a route of no body that must answer 200 afterwards
        // The first switch only shapes the sale. The second one sends: cases about other routes
        // build their own request there, and the rest reach its default, which posts the sale.
        switch (measured) {
        case Measured::saleUnitPriceAsText:
            line["unitPrice"] = "6";
            break;
        case Measured::saleFreeQuantityBelowZero:
            line["freeQuantity"] = -3;
            break;
        case Measured::saleAmountReceivedBelowZero:
            // The case is about money received on a credit sale, so the mode is changed from the
            // Cash of saleOf and a customer is named to owe the rest.
            sale["paymentMode"] = "Credit";
            sale["customerId"] = firstId(QStringLiteral("/api/customer?pageSize=5"), pharmacy);
            sale["amountReceived"] = -100;
            break;
        case Measured::saleBillDiscountBelowZero:
            sale["billDiscountPercent"] = -50;
            break;
        case Measured::saleBillDiscountPast100:
            sale["billDiscountPercent"] = 150;
            break;
        case Measured::saleDiscountAmountBelowZero:
            sale["discountAmount"] = -100;
            break;
        case Measured::saleLineDiscountAmountBelowZero:
            line["discountAmount"] = -100;
            break;
        case Measured::saleLineGstBelowZero:
            line["gstPercent"] = -12;
            break;
        case Measured::saleEstimateNull:
            sale["isEstimate"] = nullptr;
            break;
        case Measured::saleZeroGstNull:
            sale["isZeroGst"] = nullptr;
            break;
        default:
            break;
        }
        switch (measured) {
        case Measured::editedSaleLineGstBelowZero: {
            // A good sale is stored first, which takes 1 strip and leaves 4. The same body is then
            // sent back with a rate of -12, and the stored invoice must read exactly as before.
            const json sold = server.ok("POST", "/api/invoice", sale);
            QVERIFY(sold.is_object());
            line["gstPercent"] = -12;
            const QString path = QStringLiteral("/api/invoice/") + qtext(sold, "id");
            const json stored = get(path, token);
            reply = send("PUT", path, sale, token);
            QVERIFY(get(path, token) == stored);
            break;
        }
        case Measured::challanLineGstBelowZero:
            reply = send("POST", QStringLiteral("/api/challan"),
                         json{{"recipientName", "Ravi Medicals"}, {"challanDate", now().toStdString()},
                              {"items", json::array({json{{"medicineId", batch["id"]}, {"medicineName", batch["name"]},
                                                          {"quantity", 1}, {"unitPrice", 10.0}, {"gstPercent", -12}}})}},
                         token);
            break;
        case Measured::purchaseLineGstBelowZero:
        case Measured::purchaseLineAlertDaysPastTheirRange: {
            json bill = purchaseOf(batch);
            if (measured == Measured::purchaseLineGstBelowZero)
                bill["items"][0]["gstPercent"] = -12;
            else
                bill["items"][0]["expiryAlertDays"] = 1e12;
            reply = send("POST", QStringLiteral("/api/purchase"), bill, token);
            break;
        }
        case Measured::medicineAlertDaysPastTheirRange:
            reply = send("POST", QStringLiteral("/api/medicine"),
                         json{{"name", "Measured Syrup"}, {"mrpPrice", 50.0}, {"purchasePrice", 30.0},
                              {"stockQuantity", 4}, {"expiryAlertDays", 1e12}},
                         token);
            break;
        case Measured::editedMedicineAlertDaysPastTheirRange:
            reply = send("PUT", batchPath, json{{"expiryAlertDays", 1e12}}, token);
            break;
        case Measured::doctorActiveNull:
        case Measured::departmentActiveNull:
        case Measured::serviceChargeActiveNull: {
            // Changed for the rest of the test, because the follow-up requests below use the same
            // token.
            token = hospitalToken;
            const QString list = measured == Measured::doctorActiveNull       ? QStringLiteral("/api/hms/staff/doctors")
                                 : measured == Measured::departmentActiveNull ? QStringLiteral("/api/hms/departments")
                                                                               : QStringLiteral("/api/hms/service-charges");
            const QString path = list + QLatin1Char('/') + QString::fromStdString(firstId(list, token));
            // The record goes back as it was read, with only the flag set to null, so the answer
            // cannot turn on some other member being absent.
            json record = get(path, token);
            QVERIFY(record.is_object());
            record["isActive"] = nullptr;
            reply = send("PUT", path, record, token);
            // Activating or toggling has to work on the record just saved. This shows that the
            // null did not leave a flag the server can no longer handle.
            then = path + (measured == Measured::doctorActiveNull ? QStringLiteral("/activate") : QStringLiteral("/toggle-status"));
            break;
        }
        case Measured::einvoiceEnabledNull:
            reply = send("PUT", QStringLiteral("/api/einvoice/settings"),
                         json{{"enabled", nullptr}, {"sandbox", true}, {"username", "gst-user"}}, token);
            then = QStringLiteral("/api/einvoice/settings");
            break;
        case Measured::ewaybillEnabledNull:
            reply = send("PUT", QStringLiteral("/api/ewaybill/settings"),
                         json{{"enabled", nullptr}, {"username", "ewb-user"}, {"defaultDistanceKm", 10}}, token);
            then = QStringLiteral("/api/ewaybill/settings");
            break;
        default:
            reply = send("POST", QStringLiteral("/api/invoice"), sale, token);
            break;
        }
        QVERIFY2(reply.status == status, reply.body.constData());
        if (!message.isEmpty())
            QCOMPARE(qtext(reply.json(), "message"), message);
        if (!then.isEmpty()) {
            // The settings are just read again. The other follow-ups are actions without a body,
            // sent as PUT.
            const QByteArray method = then.endsWith(QLatin1String("settings")) ? "GET" : "PUT";
            const TestServer::Reply after = server->send(method, then, {}, token);
            QVERIFY2(after.status == 200, after.body.constData());
            if (measured == Measured::doctorActiveNull) {
                // Cutting the 8 letters of "activate" leaves the path with its slash, and
                // "deactivate" goes on the end. The doctor is then activated again, so later rows
                // find the record active.
                const QString deactivate = then.chopped(int(qstrlen("activate"))) + QStringLiteral("deactivate");
                QCOMPARE(server->send("PUT", deactivate, {}, token).status, 200);
                QCOMPARE(server->send("PUT", then, {}, token).status, 200);
            }
        }
        if (measured == Measured::saleUnitPriceAsText) {
            // The text "6" must count as 6.00: with 12 % GST added the total is 6.00 + 0.72 =
            // 6.72. The line must also return the price as a number.
            QCOMPARE(paise(number(reply.json(), "totalAmount")), paise(6.72));
            QCOMPARE(number(reply.json()["items"][0], "unitPrice"), 6.0);
        }
        // A null estimate flag must not turn the sale into an estimate: the invoice list grows by
        // one and the receivables still agree.
        if (measured == Measured::saleEstimateNull)
            QVERIFY(server.gaps().receivables == gapsBefore.receivables && countOf(QStringLiteral("/api/invoice"), pharmacy) == sales + 1);
        if (status == 400) {
            // A refusal leaves the 5 strips alone. The edited sale is the exception, as its first,
            // valid sale stands: 4 strips remain and there is one invoice more.
            QCOMPARE(number(get(batchPath, pharmacy), "stockQuantity"), measured == Measured::editedSaleLineGstBelowZero ? 4.0 : 5.0);
            QCOMPARE(countOf(QStringLiteral("/api/invoice"), pharmacy),
                     sales + (measured == Measured::editedSaleLineGstBelowZero ? 1 : 0));
            QCOMPARE(countOf(QStringLiteral("/api/purchase"), pharmacy), bills);
            QCOMPARE(countOf(QStringLiteral("/api/challan"), pharmacy), challans);
            QCOMPARE(countOf(QStringLiteral("/api/medicine?pageSize=1"), pharmacy), medicines);
        }
        // The medicine lists still read every batch's verdicts, and the books agree with the lists.
        QCOMPARE(server->send("GET", QStringLiteral("/api/medicine"), {}, pharmacy).status, 200);
        // Holds for accepted and refused cases alike. Gaps measure the difference between books
        // and lists, so a sale that is stored properly moves both and leaves them as they were.
        QVERIFY(server.gaps() == gapsBefore);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// declared in this .cpp, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(ServerMemberWalk)
#include "tst_server_member_walk.moc"
