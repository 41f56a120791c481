// The generic collection routes, on a server built in this process with one collection of its own:
// tenant scoping, paging, search and filters, and the create/read/update/delete cycle.

#include "core/collection_routes.h"
#include "core/server_app.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvora::server;

namespace {

// Runs a ServerApp inside the test process, gives it the generic routes for one collection of
// notes, and drives them with real HTTP requests over loopback. initTestCase starts the server,
// signs in three users and posts 25 notes; the later slots send their requests through call() and
// check the status and JSON that come back. QtTest runs the slots in declaration order against the
// same database, so what one slot leaves behind is there for the next. The paging rows need
// exactly 25 notes in the greenlife tenant, so a slot that adds one there must run later or delete
// it.
constexpr MemberRule kAuthorMembers[] = {{"name"}};
// createdAt is not listed here, yet a created note carries it, so the server adds it itself.
constexpr MemberRule kNoteMembers[] = {
    {"id", MemberKind::Text, kIdLimit}, {"title"}, {"status"}, {"pinned", MemberKind::Flag},
    {"qty", MemberKind::Number},        record("author", kAuthorMembers),
};

// A request that gets no HTTP answer leaves status at 0, and a body that is not JSON becomes a
// discarded value.
struct Reply {
    int status = 0;
    json body;
};

}  // namespace

class ServerCollections : public QObject {
    Q_OBJECT

private:
    // Declared before app, so it is destroyed after it: the server is gone before the directory
    // holding its database is removed.
    QTemporaryDir dir;
    std::unique_ptr<ServerApp> app;
    quint16 port = 0;
    QNetworkAccessManager network;
    // The first two belong to one tenant and the third to another, which lets the tests tell
    // sharing within a tenant from leaking between tenants.
    QString greenlifeAdmin, greenlifePharmacist, carewellAdmin;

    // Sends one request and waits in a nested event loop until it finishes, so tests read as
    // straight-line code. A null body sends no bytes, and an empty token sends no Authorization
    // header. The wait sets no time limit of its own.
    Reply call(const QByteArray& method, const QString& path, const QString& token, const json& body = nullptr)
    {
        // QUrl keeps valid percent escapes as they are, so %25 in a test row reaches the server as
        // an escaped percent sign and is not encoded twice.
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)).resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        const QByteArray data = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
        QNetworkReply* reply = network.sendCustomRequest(request, method, data);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray bytes = reply->readAll();
        // The last argument turns parse exceptions off, so an empty or non-JSON answer can still
        // be checked by its status.
        Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false)};
        reply->deleteLater();
        return result;
    }

    // An answer object without accessToken gives an empty string, which initTestCase rejects.
    QString signIn(const char* email)
    {
        const Reply reply = call("POST", "/api/auth/login", {},
                                 json{{"email", email}, {"password", "Demo@1234"}, {"subdomain", ""}});
        return QString::fromStdString(reply.body.value("accessToken", ""));
    }

    QStringList titles(const json& items)
    {
        QStringList out;
        for (const json& item : items)
            out << QString::fromStdString(item.value("title", ""));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The database is new and no accounts are created here, so the three users signed in below
        // have to come with the demo data.
        app = std::make_unique<ServerApp>(dir.filePath("server.db"), ServerOptions{.demo = true});
        CollectionOptions notes;
        notes.collection = "notes";
        notes.members = kNoteMembers;
        notes.searchFields = {"title", "author.name"};
        notes.filters = {{"status", "status"}, {"pinned", "pinned"}};
        notes.maxPageSize = 20;
        // Returning nullopt accepts the document. On update, doc has to be the stored note with
        // the changes merged in: a PUT of status alone succeeds later, though this demands a
        // title.
        notes.validate = [](Request&, json& doc, const json*) -> std::optional<Response> {
            if (!doc.contains("title") || !doc["title"].is_string())
                return Response::error(400, "title is required");
            return std::nullopt;
        };
        addCollectionRoutes(app->context(), "/api/test-notes", notes);
        // Port 0 lets the system pick a free port, so parallel runs do not collide; a returned 0
        // means listening failed.
        port = app->listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        greenlifeAdmin = signIn("admin@greenlife.test");
        greenlifePharmacist = signIn("pharmacist@greenlife.test");
        carewellAdmin = signIn("admin@carewell.test");
        QVERIFY(!greenlifeAdmin.isEmpty() && !greenlifePharmacist.isEmpty() && !carewellAdmin.isEmpty());

        // Five notes are closed (5, 10, 15, 20, 25), only 7 is pinned and only 3 has an author
        // other than Staff. The paging rows depend on these numbers, and on the notes being
        // created one after another in title order.
        for (int i = 1; i <= 25; ++i) {
            const json note{{"title", QStringLiteral("Note %1").arg(i, 2, 10, QChar('0')).toStdString()},
                            {"status", i % 5 == 0 ? "closed" : "open"},
                            {"pinned", i == 7},
                            {"author", {{"name", i == 3 ? "Anita O'Brien" : "Staff"}}}};
            QCOMPARE(call("POST", "/api/test-notes", greenlifeAdmin, note).status, 200);
        }
    }

    void needsAToken()
    {
        QCOMPARE(call("GET", "/api/test-notes", {}).status, 401);
        // The body is valid, so the 401 can only come from the token.
        QCOMPARE(call("POST", "/api/test-notes", "not.a.token", json{{"title", "x"}}).status, 401);
    }

    void tenantsSeeOnlyTheirOwn()
    {
        // The admin wrote these notes and the pharmacist reads them: the tenant decides what is
        // visible, not the author.
        const Reply mine = call("GET", "/api/test-notes", greenlifePharmacist);
        QCOMPARE(mine.status, 200);
        QCOMPARE(mine.body["totalCount"].get<int>(), 25);
        const std::string id = mine.body["items"][0]["id"];

        const Reply theirs = call("GET", "/api/test-notes", carewellAdmin);
        QCOMPARE(theirs.body["totalCount"].get<int>(), 0);
        const QString path = QStringLiteral("/api/test-notes/") + QString::fromStdString(id);
        // With 404 rather than 403, another tenant's id looks the same as one that does not exist.
        QCOMPARE(call("GET", path, carewellAdmin).status, 404);
        QCOMPARE(call("PUT", path, carewellAdmin, json{{"title", "taken over"}}).status, 404);
        QCOMPARE(call("DELETE", path, carewellAdmin).status, 404);
        // An id of another tenant's document given on create makes a new document, not an overwrite.
        const Reply created = call("POST", "/api/test-notes", carewellAdmin, json{{"id", id}, {"title", "Ward round"}});
        QCOMPARE(created.status, 200);
        // Shows that neither the PUT nor the POST above touched the original. It also relies on
        // the list starting with Note 01.
        QCOMPARE(call("GET", path, greenlifeAdmin).body["title"].dump(), json("Note 01").dump());
        QCOMPARE(call("GET", "/api/test-notes", carewellAdmin).body["totalCount"].get<int>(), 1);
    }

    void paging_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("totalPages");
        QTest::addColumn<QStringList>("titles");  // of the page, in order

        QStringList firstTwenty;
        for (int i = 1; i <= 20; ++i)
            firstTwenty << QStringLiteral("Note %1").arg(i, 2, 10, QChar('0'));
        QTest::newRow("default page size") << "" << 25 << 2 << firstTwenty;
        QTest::newRow("page 3 of 10s") << "?page=3&pageSize=10" << 25 << 3 << QStringList{"Note 21", "Note 22", "Note 23", "Note 24", "Note 25"};
        // A page past the end is still a 200 with the true totals, only without items.
        QTest::newRow("past the end") << "?page=9&pageSize=10" << 25 << 3 << QStringList{};
        // 1000 is cut to maxPageSize, 20, so page 2 starts at Note 21.
        QTest::newRow("page size capped") << "?page=2&pageSize=1000" << 25 << 2
                                          << QStringList{"Note 21", "Note 22", "Note 23", "Note 24", "Note 25"};
        QTest::newRow("nonsense paging falls back") << "?page=-2&pageSize=abc" << 25 << 2 << firstTwenty;
        QTest::newRow("filter") << "?status=closed" << 5 << 1 << QStringList{"Note 05", "Note 10", "Note 15", "Note 20", "Note 25"};
        QTest::newRow("boolean filter") << "?pinned=true" << 1 << 1 << QStringList{"Note 07"};
        // Totals count the filtered notes: 5 at 2 a page make 3 pages, and page 2 skips Note 05
        // and Note 10.
        QTest::newRow("filter and page") << "?status=closed&pageSize=2&page=2" << 5 << 3 << QStringList{"Note 15", "Note 20"};
        // Matches 20 to 25 but not Note 02, whose zero separates the space from the 2.
        QTest::newRow("search, any case") << "?search=note%202" << 6 << 1
                                          << QStringList{"Note 20", "Note 21", "Note 22", "Note 23", "Note 24", "Note 25"};
        QTest::newRow("search a nested field, quote in text") << "?search=o'brien" << 1 << 1 << QStringList{"Note 03"};
        // No match gives 0 pages, not 1. A percent sign acting as a wildcard would find all 25.
        QTest::newRow("search wildcard is literal") << "?search=%25" << 0 << 0 << QStringList{};
        QTest::newRow("filter value that looks like SQL") << "?status=x'%20OR%20'1'='1" << 0 << 0 << QStringList{};
        QTest::newRow("unknown query keys ignored") << "?colour=red&pageSize=5&page=5" << 25 << 5
                                                    << QStringList{"Note 21", "Note 22", "Note 23", "Note 24", "Note 25"};
    }

    void paging()
    {
        QFETCH(QString, query);
        QFETCH(int, total);
        QFETCH(int, totalPages);
        QFETCH(QStringList, titles);
        const Reply reply = call("GET", "/api/test-notes" + query, greenlifeAdmin);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body["totalCount"].get<int>(), total);
        QCOMPARE(reply.body["totalPages"].get<int>(), totalPages);
        // The fetched titles variable hides the method of the same name, hence this->.
        QCOMPARE(this->titles(reply.body["items"]), titles);
    }

    void createReadUpdateDelete()
    {
        QCOMPARE(call("POST", "/api/test-notes", greenlifeAdmin, json{{"status", "open"}}).status, 400);
        QCOMPARE(call("POST", "/api/test-notes", greenlifeAdmin, json::array({1, 2})).status, 400);

        const Reply created = call("POST", "/api/test-notes", greenlifeAdmin,
                                   json{{"title", "Reorder paracetamol"}, {"status", "open"}, {"qty", 12.0}});
        QCOMPARE(created.status, 200);
        const QString id = QString::fromStdString(created.body.value("id", ""));
        QVERIFY(!id.isEmpty());
        QVERIFY(created.body.contains("createdAt"));
        const QString path = "/api/test-notes/" + id;

        // The id in the body is ignored; the one in the path decides which note changes and stays
        // its id.
        const Reply updated = call("PUT", path, greenlifePharmacist, json{{"status", "closed"}, {"id", "hijack"}});
        QCOMPARE(updated.status, 200);
        QCOMPARE(updated.body["status"].dump(), json("closed").dump());
        QCOMPARE(updated.body["title"].dump(), json("Reorder paracetamol").dump());  // untouched keys stay
        QCOMPARE(updated.body["id"].dump(), json(id.toStdString()).dump());
        // Comparing the dumped text shows the number is still a floating-point one; an integer
        // would print as 12.
        QCOMPARE(call("GET", path, greenlifeAdmin).body["qty"].dump(), std::string("12.0"));
        QCOMPARE(call("PUT", path, greenlifeAdmin, json{{"title", 5}}).status, 400);  // validation runs on update

        // Also brings the greenlife tenant back to its 25 notes.
        QCOMPARE(call("DELETE", path, greenlifeAdmin).status, 200);
        QCOMPARE(call("GET", path, greenlifeAdmin).status, 404);
        QCOMPARE(call("DELETE", path, greenlifeAdmin).status, 404);
        // The note is already deleted, yet the answer is 405 and not 404: the method is refused
        // whatever the id.
        QCOMPARE(call("PATCH", path, greenlifeAdmin, json::object()).status, 405);
    }
};

QTEST_GUILESS_MAIN(ServerCollections)
#include "tst_server_collections.moc"
