// The store's own records, its books and its settings hold only their members, each within its bound:
// staff, catalogues and their lines, the orders placed from the public catalogue, accounts, vouchers and
// their lines, contra vouchers, expense categories, expenses, fixed assets, the store's settings and the
// e-invoice and e-way bill settings. A megabyte riding on a create or an edit (at the top or inside a
// line) is dropped and never sent with a list, a text past its form's length is refused with 400 naming
// it and nothing is stored, and edits that bring a megabyte each leave the record as small as it was.

#include "support/signed_in_server.h"

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QTime>

#include <map>
#include <string>

using kelvora::testing::SignedInServer;
using json = nlohmann::ordered_json;

namespace {

// The member the client never sends, and what it carries: a megabyte of text (an order, placed without
// a token, takes a body of 64 KiB at most, so it carries less).
const std::string kJunk = "junkMember";
// One character is one byte here, so junk that was kept or echoed would be a hundred times the
// 10'000 bytes that unknownMembersAreDropped allows a reply or a list's growth.
constexpr size_t kMegabyte = 1'000'000;
// 64 KiB is 65,536 bytes, so this leaves 5,536 for the rest of the order. It is still six times
// the 10'000-byte bound, so an order that kept its junk would fail the size checks.
constexpr size_t kOrderJunk = 60'000;

// A record's route and the list that shows it, as the rows below name them: {user}, {catalog}, ...
// stand for ids the case made or found, {tag} for a text of the row's own, {today} for the day.
struct Route {
    QByteArray method;
    QString path;
    QString list;
    // JSON text with placeholders, or exactly "{store}", which bodyOf answers with the settings it
    // reads from the server.
    QByteArray body;
    // Empty means the top of the body. The junk's pointer is this plus "/junkMember", so
    // "/lines/1" gives "/lines/1/junkMember" and the empty default gives "/junkMember".
    QString line = {}; // a line of the body (a pointer into it), where a line's member is meant
};

} // namespace

// Lets QTest::addColumn and QFETCH carry a Route through QVariant. The macro belongs at global
// scope, so it stands after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Route)

class ServerStoreBounds : public QObject {
    Q_OBJECT

    SignedInServer server; // the pharmacy's administrator
    // Placeholder name, without its braces, to the text put in its place. initTestCase fills it
    // once and the cases read it through filled(); "today" is kept here too, though it is a date
    // and not an id.
    std::map<QString, QString> ids;
    int made = 0;

    // Works on its own copy of the text. A placeholder that has no entry in ids is left as it
    // stands, and so are the braces of the JSON around it, since a name has to match together with
    // both its braces.
    QString filled(QString text, const QString& tag) const
    {
        // Matching the braces too keeps a name from hitting a longer word: in "/api/users/{user}"
        // the "users" of the path stays and the last part becomes the id.
        for (const auto& [name, id] : ids)
            text.replace(QLatin1Char('{') + name + QLatin1Char('}'), id);
        return text.replace(QStringLiteral("{tag}"), tag);
    }

    // The route's body with its ids and tag filled in; the store's settings as they are stored now.
    json bodyOf(const Route& route, const QString& tag)
    {
        // The whole body is compared, so "{store}" has to stand alone. The settings are read anew
        // at each call, so an edit sends back what the edit before it left stored, including
        // anything that should have been dropped.
        if (route.body == "{store}") {
            json settings = server.send("GET", "/api/store-settings").json();
            settings.erase("subdomain");
            return settings;
        }
        // The placeholders are filled before the text is parsed, so an id or a tag must need no
        // JSON escaping. A body that is not valid JSON makes parse throw.
        return json::parse(filled(QString::fromUtf8(route.body), tag).toStdString());
    }

    // Orders are placed without a token; everything else is the administrator's.
    kelvora::testing::TestServer::Reply sendTo(const Route& route, const json& body, const QString& tag)
    {
        const QString path = filled(route.path, tag);
        // The path decides who sends, so a row needs no flag for it: the arrow form goes without
        // the administrator's token, the dot form with it.
        return path.startsWith(QLatin1String("/api/v1/public/")) ? server->sendJson(route.method, path, body)
                                                                 : server.sendJson(route.method, path, body);
    }

    // The bytes are left unparsed, so that cases can compare sizes, search for a name and compare
    // two readings exactly. The tag is empty because none of the lists' paths has {tag} in it.
    QByteArray listOf(const Route& route) { return server.send("GET", filled(route.list, {})).body; }

    // The count runs on through all the cases, so two rows do not share a tag. It only rises,
    // which matters because "zq1" is part of "zq10": a later tag cannot be found inside an earlier
    // one, as unknownMembersAreDropped needs when it checks the list beforehand.
    QString nextTag() { return QStringLiteral("zq%1").arg(++made); }

    static void putAt(json& body, const QString& pointer, json value)
    {
        // Indexing by a pointer adds the last member where it is missing and replaces it where it
        // is there. One helper therefore serves both to add junk and to spoil a valid member. The
        // pointer must begin with a slash, or json_pointer throws.
        body[json::json_pointer(pointer.toStdString())] = std::move(value);
    }

    // The routes of the records, each as the client sends it (the order's line, the voucher's lines).
    static void addRoutes()
    {
        // The caller must have added the "route" column first. Each body here puts {tag} into a
        // text its list shows, except the catalogue's line, found by its price, and the store's
        // settings, which are not searched for.
        QTest::newRow("a new member of staff")
            << Route{"POST", "/api/users", "/api/users",
                     R"({"fullName":"Staff {tag}","email":"{tag}@greenlife.test","password":"Staff@1234",)"
                     R"("phone":"98450 00000","role":"Pharmacist"})"};
        QTest::newRow("a member of staff edited")
            << Route{"PUT", "/api/users/{user}", "/api/users",
                     R"({"fullName":"Edited {tag}","phone":"98450 11111","role":"Cashier","isActive":true})"};
        QTest::newRow("a new catalogue")
            << Route{"POST", "/api/v1/catalogs", "/api/v1/catalogs",
                     R"({"name":"Catalogue {tag}","description":"Summer {tag}"})"};
        // initTestCase has already put this medicine in this catalogue, so the request meets a
        // line that is there. With no text to carry a tag, the price 11.25 is what the case looks
        // for, and a new price here must be changed there too.
        QTest::newRow("a medicine put in a catalogue")
            << Route{"POST", "/api/v1/catalogs/{catalog}/items", "/api/v1/catalogs/{catalog}/items",
                     R"({"medicineId":"{medicine}","customPrice":11.25})"};
        QTest::newRow("an order from the public catalogue")
            << Route{"POST", "/api/v1/public/catalog/greenlife/order", "/api/v1/orders",
                     R"({"customerName":"Asha {tag}","customerPhone":"9876543210","notes":null,)"
                     R"("items":[{"medicineId":"{medicine}","quantity":2}]})"};
        QTest::newRow("a new account")
            << Route{"POST", "/api/v1/accounting/accounts", "/api/v1/accounting/chart-of-accounts",
                     R"({"accountGroupId":"operating-expenses","parentAccountId":null,"code":"{tag}",)"
                     R"("name":"Account {tag}","accountType":"Expense"})"};
        // The two sides are equal, 150 debit and 150 credit, as a double-entry voucher must be, so
        // the junk is the one thing out of place in the request.
        QTest::newRow("a journal voucher")
            << Route{"POST", "/api/v1/accounting/journal-entries", "/api/v1/accounting/daybook?date={today}",
                     R"({"voucherType":"Journal","voucherDate":"{today}T10:00:00","narration":"Voucher {tag}",)"
                     R"("lines":[{"accountId":"{rent}","entryType":"Dr","amount":150.0},)"
                     R"({"accountId":"{cash}","entryType":"Cr","amount":150.0}]})"};
        // The body carries no date, so the day it falls on is the server's own. initTestCase sets
        // that clock to the same day that {today} asks the daybook for.
        QTest::newRow("a contra voucher")
            << Route{"POST", "/api/v1/accounting/contra", "/api/v1/accounting/daybook?date={today}",
                     R"({"fromAccountId":"{cash}","toAccountId":"{bank}","amount":500.0,"narration":"Contra {tag}"})"};
        QTest::newRow("a new expense category")
            << Route{"POST", "/api/v1/accounting/expense-categories", "/api/v1/accounting/expense-categories",
                     R"({"name":"Category {tag}","description":"Tea and snacks","accountId":"{rent}"})"};
        QTest::newRow("an expense")
            << Route{"POST", "/api/v1/accounting/expenses", "/api/v1/accounting/daybook?date={today}",
                     R"({"categoryId":"{category}","amount":80.0,"description":"Expense {tag}",)"
                     R"("expenseDate":"{today}T11:00:00.000","paymentMode":"Cheque","chequeNo":"000123",)"
                     R"("chequeDate":"{today}"})"};
        QTest::newRow("a new fixed asset")
            << Route{"POST", "/api/v1/accounting/advanced/fixed-assets", "/api/v1/accounting/advanced/fixed-assets",
                     R"({"assetCode":"FA-{tag}","name":"Asset {tag}","category":"Equipment",)"
                     R"("purchaseDate":"{today}T09:00:00","purchaseCost":24000.0,"salvageValue":0.0,)"
                     R"("usefulLifeYears":2,"depreciationMethod":"StraightLine"})"};
        // The tag goes into the user name, the text of these settings that the case then looks for
        // when it reads them back from the same path.
        QTest::newRow("the e-invoice settings")
            << Route{"PUT", "/api/einvoice/settings", "/api/einvoice/settings",
                     R"({"enabled":true,"sandbox":true,"username":"gl-{tag}","password":"s3cret"})"};
        QTest::newRow("the e-way bill settings")
            << Route{"PUT", "/api/ewaybill/settings", "/api/ewaybill/settings",
                     R"({"enabled":true,"username":"ewb-{tag}","password":"s3cret","defaultDistanceKm":40.0,)"
                     R"("defaultTransportMode":"Road"})"};
        // bodyOf takes this body before filled() sees it, so "{store}" needs no entry in ids.
        QTest::newRow("the store's settings")
            << Route{"PUT", "/api/store-settings", "/api/store-settings", "{store}"};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs this slot once before the cases, and a failed check here skips them all, so
        // they can rely on the server and on each id below.
        QVERIFY2(server.start(), qPrintable(server.problem()));
        // Midday on the server's clock: the vouchers the cases post fall on the day their daybook shows.
        const QDate today = QDate::currentDate();
        // The times written in the rows run from 09:00 to 11:00, so at noon they are all already
        // past on the server's clock, and noon is far from midnight on either side.
        QVERIFY(server->setClock(QDateTime(today, QTime(12, 0))));
        // The ISO form is what lets a body write "{today}T10:00:00" and get a valid date and time.
        // It is taken once, so a run that passes midnight keeps to one day.
        ids["today"] = today.toString(Qt::ISODate);

        ids["medicine"] = QString::fromStdString(
            server.ok("GET", "/api/medicine?pageSize=1", nullptr, 200)["items"][0].value("id", ""));
        ids["catalog"] = QString::fromStdString(
            server.ok("POST", "/api/v1/catalogs", json{{"name", "Everyday"}}).value("id", ""));
        // The line is made up front so that later posts of the same medicine reprice it;
        // editsStayBounded then measures one line and not a growing list.
        QVERIFY(!server.ok("POST", QStringLiteral("/api/v1/catalogs/%1/items").arg(ids["catalog"]),
                           json{{"medicineId", ids["medicine"].toStdString()}})
                     .is_null());
        // The one member of staff whom the edit rows change. The rows that create staff bring
        // other e-mail addresses, so they do not collide with this one.
        ids["user"] = QString::fromStdString(
            server.ok("POST", "/api/users",
                      json{{"fullName", "Kept Small"}, {"email", "kept@greenlife.test"}, {"password", "Staff@1234"},
                           {"phone", ""}, {"role", "Pharmacist"}},
                      200)
                .value("id", ""));
        // The ids are the server's to give, so the accounts are found by their codes: 1001 becomes
        // {cash}, 1002 {bank} and 5100 {rent}. Other accounts give a null name and are passed
        // over.
        for (const json& account : server.ok("GET", "/api/v1/accounting/chart-of-accounts", nullptr, 200)) {
            const std::string code = account.value("code", "");
            const char* name = code == "1001" ? "cash" : code == "1002" ? "bank" : code == "5100" ? "rent" : nullptr;
            if (name)
                ids[QLatin1String(name)] = QString::fromStdString(account.value("id", ""));
        }
        for (const json& category : server.ok("GET", "/api/v1/accounting/expense-categories", nullptr, 200))
            if (category.value("name", "") == "Rent")
                ids["category"] = QString::fromStdString(category.value("id", ""));
        // Indexing a name that was not found adds it with an empty text, so a missing account or
        // category stops the run here, by name, and not later as a request to a broken path.
        for (const char* name : {"medicine", "catalog", "user", "cash", "bank", "rent", "category"})
            QVERIFY2(!ids[QLatin1String(name)].isEmpty(), name);
    }

    // A member the record does not have is dropped, at the top and inside a line: the request is taken
    // as without it, and the list that shows the record afterwards grows by the record alone.
    void unknownMembersAreDropped_data()
    {
        QTest::addColumn<Route>("route");
        addRoutes();
        // The pointer picks the second of the two lines, the credit, so the check does not rest on
        // the first line alone. These two rows come on top of the fourteen of addRoutes.
        QTest::newRow("inside a voucher's line")
            << Route{"POST", "/api/v1/accounting/journal-entries", "/api/v1/accounting/daybook?date={today}",
                     R"({"voucherType":"Payment","voucherDate":"{today}T10:30:00","narration":"Lines {tag}",)"
                     R"("lines":[{"accountId":"{rent}","entryType":"Dr","amount":75.5},)"
                     R"({"accountId":"{bank}","entryType":"Cr","amount":75.5}]})", "/lines/1"};
        QTest::newRow("inside an order's line")
            << Route{"POST", "/api/v1/public/catalog/greenlife/order", "/api/v1/orders",
                     R"({"customerName":"Ravi {tag}","customerPhone":"9876500000","notes":"Evening",)"
                     R"("items":[{"medicineId":"{medicine}","quantity":1}]})", "/items/0"};
    }

    // Reads the list, sends the body with the junk in it, and reads the list again. The reply and
    // the list's growth must both stay under 10'000 bytes, and the record's own text must have
    // arrived, so a server that answered well but stored nothing would fail too.
    void unknownMembersAreDropped()
    {
        QFETCH(Route, route);
        const QString tag = nextTag();
        json body = bodyOf(route, tag);
        const bool order = route.path.contains(QLatin1String("/public/"));
        // The order carries 60,000 characters and everything else a million. For the voucher's
        // line the pointer comes out as "/lines/1/junkMember".
        putAt(body, route.line + QLatin1Char('/') + QString::fromStdString(kJunk),
              std::string(order ? kOrderJunk : kMegabyte, 'j'));
        const QByteArray before = listOf(route);
        const auto answer = sendTo(route, body, tag);
        // Both answers are taken because the rows mix creates and edits.
        QVERIFY2(answer.status == 200 || answer.status == 201, answer.body.left(300).constData());
        QVERIFY2(answer.body.size() < 10'000, QByteArray::number(answer.body.size()).constData());
        const QByteArray after = listOf(route);
        qInfo("%s: %lld bytes sent, the list %lld bytes before and %lld after", QTest::currentDataTag(),
              qint64(body.dump().size()), qint64(before.size()), qint64(after.size()));
        // The name is searched for as well as the size being measured, since a member kept with
        // its value cut short would pass the size check.
        QVERIFY(!after.contains(QByteArray::fromStdString(kJunk)));
        // The sizes are signed, so an edit that makes the list shorter gives a negative difference
        // and passes.
        QVERIFY2(after.size() - before.size() < 10'000, QByteArray::number(after.size() - before.size()).constData());
        // The rest of the record is taken: what it names shows in the list.
        if (route.body != "{store}") {
            // 11.25 is exact in binary, so it is written back with the same digits and can be
            // found as text.
            const QByteArray shown = route.body.contains("{tag}") ? tag.toUtf8() : QByteArray("11.25");
            // Without this, a text left by an earlier record could pass for the one just sent.
            QVERIFY(!before.contains(shown));
            QVERIFY2(after.contains(shown), after.left(300).constData());
        }
        if (order) { // the order itself, with its lines
            // The order is also read by itself, by the id in the reply, so that its lines are
            // checked whatever the list shows of them: one line sent, one line stored, no junk.
            const std::string id = answer.json().value("id", "");
            const auto stored = server.send("GET", QStringLiteral("/api/v1/orders/%1").arg(QString::fromStdString(id)));
            QCOMPARE(stored.status, 200);
            QCOMPARE(stored.json()["items"].size(), size_t(1));
            QVERIFY(!stored.body.contains(QByteArray::fromStdString(kJunk)));
            QVERIFY(stored.body.size() < 10'000);
        }
    }

    // A text past what its form takes (a member of the record, or of one of its lines) is refused with
    // 400 naming it, and nothing is stored or changed: the list is as it was.
    void membersPastTheirBoundsAreRefused_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("member"); // a pointer into the body
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("message");
        // One character past the bound of 32,767, so the bound itself is tested and not just a
        // very long text. The quotes are part of the value because it is parsed as JSON before it
        // goes into the body.
        const QByteArray tooLong = '"' + QByteArray(32'768, 'x') + '"';
        // One character past the 100 that an id may have.
        const QByteArray longId = '"' + QByteArray(101, 'x') + '"';
        // Joined to the member's name it gives the whole message, as in "fullName must be at most
        // 32,767 characters"; the case compares it exactly, comma included.
        const QString past = QStringLiteral(" must be at most 32,767 characters");
        // Builds a row from a valid body and the one member to spoil. The Route's line stays
        // empty, because here the member's pointer already leads into the line where one is meant.
        const auto row = [](const char* name, const char* method, const QString& path, const QString& list,
                            const char* body, const char* member, const QByteArray& value, const QString& message) {
            QTest::newRow(name) << Route{method, path, list, body} << QString::fromLatin1(member) << value << message;
        };
        // The bodies from here on are complete without the spoiled member, so the refusal can be
        // put down to that member alone. None has a {tag}; two rows can send the same asset code
        // because neither is to be stored.
        const char* const staff =
            R"({"fullName":"Staff","email":"long@greenlife.test","password":"Staff@1234","phone":"","role":"Pharmacist"})";
        const char* const edited = R"({"fullName":"Kept Small","phone":"","role":"Pharmacist","isActive":true})";
        const char* const catalog = R"({"name":"C","description":null})";
        const char* const voucher = R"({"voucherType":"Journal","voucherDate":"{today}T10:00:00","narration":"N",)"
                                    R"("lines":[{"accountId":"{rent}","entryType":"Dr","amount":1.0},)"
                                    R"({"accountId":"{cash}","entryType":"Cr","amount":1.0}]})";
        const char* const category = R"({"name":"E","description":"","accountId":null})";
        const char* const expense = R"({"categoryId":"{category}","amount":8.0,"description":"D",)"
                                    R"("expenseDate":"{today}T11:00:00","paymentMode":"UPI"})";
        const char* const asset = R"({"assetCode":"FA-9","name":"F","category":"","purchaseCost":10.0,)"
                                  R"("salvageValue":0.0,"usefulLifeYears":1})";
        const char* const einvoice = R"({"enabled":true,"sandbox":true,"username":"u","password":""})";
        const char* const ewaybill = R"({"enabled":true,"username":"u","password":"","defaultDistanceKm":1.0,)"
                                     R"("defaultTransportMode":"Road"})";
        const QString users = QStringLiteral("/api/users"), catalogs = QStringLiteral("/api/v1/catalogs"),
                      lines = QStringLiteral("/api/v1/catalogs/{catalog}/items"),
                      chart = QStringLiteral("/api/v1/accounting/chart-of-accounts"),
                      daybook = QStringLiteral("/api/v1/accounting/daybook?date={today}"),
                      categories = QStringLiteral("/api/v1/accounting/expense-categories"),
                      assets = QStringLiteral("/api/v1/accounting/advanced/fixed-assets");
        row("a new member of staff's name", "POST", users, users, staff, "/fullName", tooLong, "fullName" + past);
        row("a new member of staff's e-mail", "POST", users, users, staff, "/email", tooLong, "email" + past);
        row("an edited member of staff's phone", "PUT", "/api/users/{user}", users, edited, "/phone", tooLong,
            "phone" + past);
        row("an edited member of staff's switch as a text", "PUT", "/api/users/{user}", users, edited, "/isActive",
            R"("no")", "isActive must be true or false");
        row("a new catalogue's name", "POST", catalogs, catalogs, catalog, "/name", tooLong, "name" + past);
        row("a new catalogue's description", "POST", catalogs, catalogs, catalog, "/description", tooLong,
            "description" + past);
        row("a catalogue line's medicine", "POST", lines, lines, R"({"medicineId":"{medicine}"})", "/medicineId", longId,
            "medicineId must be at most 100 characters");
        row("a new account's name", "POST", "/api/v1/accounting/accounts", chart,
            R"({"accountGroupId":"capital","code":"9901","name":"A","accountType":"Equity"})", "/name", tooLong,
            "name" + past);
        row("a voucher's narration", "POST", "/api/v1/accounting/journal-entries", daybook, voucher, "/narration",
            tooLong, "narration" + past);
        // The pointer and the message write the same place differently: "/lines/1/accountId" in
        // the body is "lines[1].accountId" in the answer, counted from 0 in both.
        row("a voucher line's account", "POST", "/api/v1/accounting/journal-entries", daybook, voucher,
            "/lines/1/accountId", longId, "lines[1].accountId must be at most 100 characters");
        row("a voucher line's side", "POST", "/api/v1/accounting/journal-entries", daybook, voucher,
            "/lines/0/entryType", tooLong, "lines[0].entryType" + past);
        // A wrong type is refused and not converted or taken as 0, and the message names the line
        // as well as the member.
        row("a voucher line's amount as a text", "POST", "/api/v1/accounting/journal-entries", daybook, voucher,
            "/lines/0/amount", R"("a hundred")", "lines[0].amount must be a number");
        row("a contra's narration", "POST", "/api/v1/accounting/contra", daybook,
            R"({"fromAccountId":"{cash}","toAccountId":"{bank}","amount":5.0,"narration":"N"})", "/narration", tooLong,
            "narration" + past);
        row("a new expense category's name", "POST", categories, categories, category, "/name", tooLong, "name" + past);
        row("a new expense category's description", "POST", categories, categories, category, "/description",
            tooLong, "description" + past);
        row("an expense's description", "POST", "/api/v1/accounting/expenses", daybook, expense, "/description",
            tooLong, "description" + past);
        // The expense body has no transactionRef, so this row adds the member where the others
        // here replace one: a member the record knows is refused for its length, not dropped.
        row("an expense's transaction reference", "POST", "/api/v1/accounting/expenses", daybook, expense,
            "/transactionRef", tooLong, "transactionRef" + past);
        row("a new fixed asset's name", "POST", assets, assets, asset, "/name", tooLong, "name" + past);
        row("a new fixed asset's category", "POST", assets, assets, asset, "/category", tooLong, "category" + past);
        row("the e-invoice user name", "PUT", "/api/einvoice/settings", "/api/einvoice/settings", einvoice,
            "/username", tooLong, "username" + past);
        row("the e-invoice password", "PUT", "/api/einvoice/settings", "/api/einvoice/settings", einvoice,
            "/password", tooLong, "password" + past);
        row("the e-way bill transport mode", "PUT", "/api/ewaybill/settings", "/api/ewaybill/settings", ewaybill,
            "/defaultTransportMode", tooLong, "defaultTransportMode" + past);
        // Eleven characters against a bound of ten. The rest of the body is the settings as they
        // are stored, so the state code is the one change.
        row("the store's state code", "PUT", "/api/store-settings", "/api/store-settings", "{store}", "/stateCode",
            R"("12345678901")", "stateCode must be at most 10 characters");
    }

    void membersPastTheirBoundsAreRefused()
    {
        QFETCH(Route, route);
        QFETCH(QString, member);
        QFETCH(QByteArray, value);
        QFETCH(QString, message);
        const QString tag = nextTag();
        json body = bodyOf(route, tag);
        // The value is parsed by itself first, so a column can hold a JSON value of any type; "no"
        // with its quotes becomes a text where a switch is expected.
        putAt(body, member, json::parse(value.toStdString()));
        const QByteArray before = listOf(route);
        const auto answer = sendTo(route, body, tag);
        QCOMPARE(answer.status, 400);
        QCOMPARE(QString::fromStdString(answer.json().value("message", "")), message);
        // The lists are compared byte for byte, so this catches a changed record as well as an
        // added one.
        QCOMPARE(listOf(route), before);
    }

    // Three edits, each with a megabyte of members of its own, leave the record as small as it was.
    void editsStayBounded_data()
    {
        // These rows are requests that can be repeated on one record with the same result. A
        // create would add a record at each pass and the lists could not be equal.
        QTest::addColumn<Route>("route");
        QTest::newRow("a member of staff")
            << Route{"PUT", "/api/users/{user}", "/api/users",
                     R"({"fullName":"Kept Small","phone":"98450 22222","role":"Pharmacist","isActive":true})"};
        // The same medicine goes to the same catalogue at each pass, so the case also needs a
        // repeated post to keep to one line.
        QTest::newRow("a catalogue's line priced again")
            << Route{"POST", "/api/v1/catalogs/{catalog}/items", "/api/v1/catalogs/{catalog}/items",
                     R"({"medicineId":"{medicine}","customPrice":9.5})"};
        QTest::newRow("the store's settings") << Route{"PUT", "/api/store-settings", "/api/store-settings", "{store}"};
        QTest::newRow("the e-invoice settings")
            << Route{"PUT", "/api/einvoice/settings", "/api/einvoice/settings",
                     R"({"enabled":false,"sandbox":true,"username":"gl-api","password":""})"};
        QTest::newRow("the e-way bill settings")
            << Route{"PUT", "/api/ewaybill/settings", "/api/ewaybill/settings",
                     R"({"enabled":false,"username":"gl-ewb","password":"","defaultDistanceKm":12.0,)"
                     R"("defaultTransportMode":"Rail"})"};
    }

    void editsStayBounded()
    {
        QFETCH(Route, route);
        const QString tag = nextTag();
        // The first edit goes without junk and brings the record to the values the later ones
        // repeat. Measured before it, the list could differ merely because the edit changed
        // something. Any 2xx answer is taken.
        QVERIFY(sendTo(route, bodyOf(route, tag), tag).status / 100 == 2);
        const QByteArray first = listOf(route);
        for (int edit = 1; edit <= 3; ++edit) {
            // Built anew each time, so for the store's settings a member that was wrongly kept
            // would be read back and sent again with the next one.
            json body = bodyOf(route, tag);
            // Each pass uses a name of its own, junkMember1 to junkMember3. Under one name a later
            // value would replace the earlier one, and growth from edit to edit would not show.
            body[kJunk + std::to_string(edit)] = std::string(kMegabyte, 'j');
            const auto answer = sendTo(route, body, tag);
            QVERIFY2(answer.status / 100 == 2, answer.body.left(300).constData());
        }
        const QByteArray last = listOf(route);
        qInfo("%s: %lld bytes after one edit, %lld after three more with a megabyte each", QTest::currentDataTag(),
              qint64(first.size()), qint64(last.size()));
        // Stricter than a size check: the list must come back byte for byte the same, so a time of
        // last edit shown in it would fail this case.
        QCOMPARE(last, first);
    }
};

// Runs the cases under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ServerStoreBounds)
#include "tst_server_store_bounds.moc"
