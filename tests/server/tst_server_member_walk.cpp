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

using kelvora::testing::number;
using kelvora::testing::paise;
using kelvora::testing::qtext;
using kelvora::testing::SignedInServer;
using kelvora::testing::TestServer;
using kelvora::testing::text;
using json = nlohmann::ordered_json;

namespace {

QString now()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

// The items of a list reply: a bare list, or the "items" of a page.
json itemsOf(const json& reply)
{
    if (reply.is_array())
        return reply;
    if (reply.is_object() && reply.contains("items") && reply["items"].is_array())
        return reply["items"];
    return json::array();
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

// The probes of a member: what a hostile or careless client sends.
const json kProbes[] = {json(nullptr), json(-1), json(1e12), json("6")};

bool endsWith(const std::string& text, const char* tail)
{
    const std::string t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

class ServerMemberWalk : public QObject {
    Q_OBJECT

private:
    SignedInServer server;
    QString hospitalToken;
    int made = 0;  // a running number, so that names, e-mails and offline ids are each new
    std::map<std::pair<QString, QString>, std::string> ids;  // (list, token) -> its first record's id

    QString tokenFor(const QString& pattern) const
    {
        return pattern.startsWith(QLatin1String("/api/hms")) ? hospitalToken : server.token();
    }

    TestServer::Reply send(const QByteArray& method, const QString& path, const json& body, const QString& token)
    {
        return server->send(method, path, QByteArray::fromStdString(body.dump()), token);
    }

    json get(const QString& path, const QString& token)
    {
        const TestServer::Reply reply = server->send("GET", path, {}, token);
        return reply.status == 200 ? reply.json() : json();
    }

    // The first record of a list that is not a signed-in user (whom an edit could lock out).
    std::string firstId(const QString& listPath, const QString& token)
    {
        auto [at, added] = ids.try_emplace({listPath, token}, "walk-unknown-id");
        if (added)
            for (const json& item : itemsOf(get(listPath, token)))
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
        const std::string kind = text(rule, "kind");
        const std::string member = text(rule, "member");
        const double least = number(rule, "least"), most = number(rule, "most");
        if (kind == "Number" || kind == "Whole")
            return json(std::clamp(1.0, least, most));
        if (kind == "Flag")
            return false;
        if (kind == "Scalar")
            return "Walk";
        if (kind == "Json")
            return 1;
        if (kind == "Texts") {
            if (member == "testIds" || member == "testMasterIds")
                return json::array({firstId("/api/hms/lab/tests", token)});
            return json::array();
        }
        if (kind == "Record" || kind == "Records") {
            json record = json::object();
            for (const json& nested : rule["members"])
                record[text(nested, "member")] = sample(nested, pattern, token);
            return kind == "Record" ? record : json::array({record});
        }
        // A text.
        if (member == "offlineId" || member == "id")
            return "walk-" + std::to_string(++made);
        if (member == "categoryId" && pattern.startsWith(QLatin1String("/api/v1/accounting")))
            return firstId("/api/v1/accounting/expense-categories", token);
        if (const auto source = kIdSources.find(member); source != kIdSources.end())
            return firstId(source->second, token);
        if (const auto fixed = kTextDefaults.find(member); fixed != kTextDefaults.end())
            return fixed->second;
        if (member == "email")
            return "walk" + std::to_string(++made) + "@example.test";
        if (endsWith(member, "Date") || endsWith(member, "Time") || endsWith(member, "At") || member == "now")
            return now().toStdString();
        return "Walk " + std::to_string(++made);
    }

    // The route's path with each parameter a record of its list (the path up to the parameter).
    QString pathOf(const QString& pattern, const QString& token)
    {
        QStringList out;
        for (const QString& segment : pattern.split(QLatin1Char('/'))) {
            if (segment.startsWith(QLatin1Char('{')))
                out << QString::fromStdString(firstId(out.join(QLatin1Char('/')), token));
            else
                out << segment;
        }
        return out.join(QLatin1Char('/'));
    }

    // The books of the signed-in tenant against its lists: the trial balance's debits less its credits,
    // the receivables less what the customers owe, the payables less what the suppliers are owed.
    struct Gaps {
        qint64 unbalanced = 0, receivables = 0, payables = 0, unbalancedVouchers = 0;
        bool operator==(const Gaps&) const = default;
    };

    Gaps gaps(const QString& token)
    {
        Gaps g;
        for (const json& row : itemsOf(get(QStringLiteral("/api/v1/accounting/trial-balance"), token))) {
            const qint64 balance = paise(number(row, "debitBalance")) - paise(number(row, "creditBalance"));
            g.unbalanced += balance;
            if (text(row, "code") == "1100")
                g.receivables += balance;
            if (text(row, "code") == "2001")
                g.payables -= balance;
        }
        for (const json& c : itemsOf(get(QStringLiteral("/api/customer?page=1&pageSize=500"), token)))
            g.receivables -= paise(number(c, "outstandingAmount"));
        for (const json& s : itemsOf(get(QStringLiteral("/api/supplier?page=1&pageSize=500"), token)))
            g.payables -= paise(number(s, "outstandingAmount"));
        const json day = get(QStringLiteral("/api/v1/accounting/daybook?date=") + QDate::currentDate().toString(Qt::ISODate), token);
        for (const json& voucher : itemsOf(day.is_object() && day.contains("vouchers") ? day["vouchers"] : day))
            if (paise(number(voucher, "debitTotal")) != paise(number(voucher, "creditTotal")))
                ++g.unbalancedVouchers;
        return g;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.problem()));
        hospitalToken = server->accessToken(TestServer::kHospitalAdminEmail);
        QVERIFY(!hospitalToken.isEmpty());
    }

    void everyMemberOfEveryRouteIsReadAsItWasChecked()
    {
        const TestServer::Reply listed = server->send("GET", QStringLiteral("/__test/routes"));
        QCOMPARE(listed.status, 200);
        const Gaps pharmacyBefore = gaps(server.token()), hospitalBefore = gaps(hospitalToken);
        QCOMPARE(pharmacyBefore, Gaps{});
        QCOMPARE(hospitalBefore, Gaps{});

        QStringList failures;
        int probes = 0, routes = 0;
        for (const json& route : listed.json()) {
            const QString pattern = qtext(route, "pattern");
            const json& rule = route["body"];
            if (pattern.startsWith(QLatin1String("/__test")) || !rule.is_object() || text(rule, "kind") == "Upload")
                continue;
            ++routes;
            const QByteArray method = QByteArray::fromStdString(text(route, "method"));
            const QString token = tokenFor(pattern);
            const QString path = pathOf(pattern, token);
            // Where each probe goes: the body itself (a bare value), a member, or a member of its first line.
            struct Place {
                QString name;
                std::vector<std::string> at;  // member, or line member then nested member
            };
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
            for (const Place& place : places) {
                for (const json& probe : kProbes) {
                    json body = sample(rule, pattern, token);
                    json* record = kind == "Records" ? &body[0] : &body;
                    if (place.at.empty()) {
                        body = probe;
                    } else if (place.at.size() == 1) {
                        (*record)[place.at[0]] = probe;
                    } else {
                        json& holder = (*record)[place.at[0]];
                        (holder.is_array() ? holder[0] : holder)[place.at[1]] = probe;
                    }
                    ++probes;
                    const TestServer::Reply reply = send(method, path, body, token);
                    if (qEnvironmentVariableIsSet("WALK_STATS"))
                        qInfo("%s %s %s=%s -> %d %s", method.constData(), qPrintable(path), qPrintable(place.name), probe.dump().c_str(), reply.status, reply.body.left(120).constData());
                    if (reply.status == 0 || reply.status >= 500)
                        failures << QStringLiteral("%1 %2 %3 = %4: %5 %6")
                                        .arg(QString::fromLatin1(method), pattern, place.name,
                                             QString::fromStdString(probe.dump()), QString::number(reply.status),
                                             QString::fromUtf8(reply.body.left(200)) + reply.error);
                    if (reply.status == 0)
                        QFAIL(qPrintable(QStringLiteral("the server stopped answering: %1\n%2")
                                             .arg(failures.last(), server->log().right(2000))));
                }
            }
        }
        qInfo("%d probes over %d routes", probes, routes);
        QVERIFY(routes > 100);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 40).join(QLatin1Char('\n'))));
        QVERIFY(server->isRunning());
        QCOMPARE(server->send("GET", QStringLiteral("/api/medicine"), {}, server.token()).status, 200);
        QCOMPARE(gaps(server.token()), pharmacyBefore);
        QCOMPARE(gaps(hospitalToken), hospitalBefore);
    }
};

QTEST_GUILESS_MAIN(ServerMemberWalk)
#include "tst_server_member_walk.moc"
