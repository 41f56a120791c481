// The manufacturer and category masters: the request bodies and the reading of entries and pages, and
// the list holders over stand-in services (the page a reply names, a delete's total, a superseded
// search, saves and what they reload).

#include "features/master_data/providers/master_list_provider.h"
#include "support/await.h"
#include "support/gate.h"
#include "support/settle.h"

#include <QTest>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Bodies are compared as text, so the order of the keys is part of what the tests check.
QByteArray dumped(const json& body)
{
    return QByteArray::fromStdString(body.dump());
}

CategoryResponse category(const char* id, const char* name = "C")
{
    CategoryResponse c;
    c.id = QString::fromLatin1(id);
    c.name = QString::fromLatin1(name);
    return c;
}

// The arguments are ordered differently from the fields they fill: page(items, 3, 4, 80) gives
// page 3 of 4 with a total of 80.
PaginatedResult<CategoryResponse> page(std::vector<CategoryResponse> items, int number, int totalPages, int total)
{
    return {std::move(items), total, number, totalPages};
}

// The category master's server: each list request waits for the test; the saves answer at once.
struct FakeMaster {
    // Made from the page and search alone; the gate and the reply take their defaults, so each
    // request waits on a gate of its own.
    struct Call {
        int page;
        QString search;
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
        Result<PaginatedResult<CategoryResponse>> reply = Failure(QStringLiteral("unanswered"));
    };
    // In the order the requests were made, number 0 being the one the notifier sends when it is
    // constructed. The pointers are shared with the waiting coroutines, so a growing vector does
    // not move a call from under them.
    std::vector<std::shared_ptr<Call>> calls;
    // Serves creates and updates alike; a test replaces it before the save that should fail.
    Result<CategoryResponse> saveReply = Success{category("new")};
    Result<void> deleteReply = Success();

    // The lambdas hold a pointer to this object, so it must stay in place and outlive the
    // notifier. Each test therefore declares the server before the list.
    CategoryListNotifier::Sources sources()
    {
        CategoryListNotifier::Sources s;
        s.list = [this](int number, QString search) -> QCoro::Task<Result<PaginatedResult<CategoryResponse>>> {
            auto call = std::make_shared<Call>(Call{number, search});
            calls.push_back(call);
            // Suspends until answer() opens the gate. After that only the local call is read,
            // which lives in the coroutine's own frame.
            co_await call->gate->pass();
            co_return call->reply;
        };
        s.create = [this](AddCategoryRequest) -> QCoro::Task<Result<CategoryResponse>> { co_return saveReply; };
        s.update = [this](QString, UpdateCategoryRequest) -> QCoro::Task<Result<CategoryResponse>> { co_return saveReply; };
        s.remove = [this](QString) -> QCoro::Task<Result<void>> { co_return deleteReply; };
        return s;
    }
    void answer(size_t index, Result<PaginatedResult<CategoryResponse>> reply)
    {
        // The reply goes in before the gate opens, since the coroutine reads it on resuming. The
        // events are then settled so the notifier has taken it in when this returns. An index not
        // yet requested makes at() throw.
        calls.at(index)->reply = std::move(reply);
        calls.at(index)->gate->open();
        settleEvents();
    }
};

QStringList ids(const CategoryListState& s)
{
    QStringList list;
    for (const auto& c : s.items)
        list << c.id;
    return list;
}

} // namespace

class TestMasterLists : public QObject {
    Q_OBJECT

private slots:
    // "kind" picks the request that writers() builds, and "body" is the exact text it must write.
    void writers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("manufacturer add leaves out empty texts") << "addM" << QByteArray(R"({"name":"Cipla","phone":"98"})");
        QTest::newRow("manufacturer update sends empty texts")
            << "updateM" << QByteArray(R"({"name":"Cipla","contactPerson":"","phone":"98","email":"","address":""})");
        QTest::newRow("update with isActive alone") << "activate" << QByteArray(R"({"isActive":true})");
        QTest::newRow("category add without description") << "addC" << QByteArray(R"({"name":"Syrups"})");
        QTest::newRow("category update with an emptied description")
            << "updateC" << QByteArray(R"({"name":"Syrups","description":""})");
    }
    void writers()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        json written;
        if (kind == QLatin1String("addM")) {
            written = AddManufacturerRequest{QStringLiteral("Cipla"), {}, QStringLiteral("98"), {}, {}}.toJson();
        } else if (kind == QLatin1String("updateM")) {
            UpdateManufacturerRequest r;
            r.name = QStringLiteral("Cipla");
            // An assigned empty text counts as given and is written as "". Fields never assigned,
            // such as isActive here, are left out, which is how an update can carry isActive
            // alone.
            r.contactPerson = r.email = r.address = QString();
            r.phone = QStringLiteral("98");
            written = r.toJson();
        } else if (kind == QLatin1String("activate")) {
            UpdateCategoryRequest r;
            r.isActive = true;
            written = r.toJson();
        } else if (kind == QLatin1String("addC")) {
            // An add has no such difference: an empty description is simply dropped.
            written = AddCategoryRequest{QStringLiteral("Syrups"), QString()}.toJson();
        } else {
            UpdateCategoryRequest r;
            r.name = QStringLiteral("Syrups");
            r.description = QString();
            written = r.toJson();
        }
        QCOMPARE(dumped(written), body);
    }

    void readers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("total");
        // The 2 is the page number readers() passes to fromJson, used when the reply names none; a
        // missing total reads as 0.
        QTest::newRow("a page without page, total or totalPages") << QByteArray(R"({"items":[{"id":"c1"}]})") << true << 2 << 0;
        QTest::newRow("a page that names its page") << QByteArray(R"({"items":[],"page":3,"total":51})") << true << 3 << 51;
        // In the rows that must not read, page and total are fillers: the parse throws before they
        // are compared.
        QTest::newRow("isActive as text") << QByteArray(R"({"items":[{"id":"c1","isActive":"true"}]})") << false << 0 << 0;
        QTest::newRow("medicineCount a real") << QByteArray(R"({"items":[{"medicineCount":2.5}]})") << false << 0 << 0;
        QTest::newRow("items not a list") << QByteArray(R"({"items":{}})") << false << 0 << 0;
    }
    void readers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, reads);
        QFETCH(int, page);
        QFETCH(int, total);
        try {
            // Bad input is expected to throw. If it reads after all, the next check fails the row;
            // if good input throws, the catch fails it with the reason.
            const auto read = PaginatedResult<CategoryResponse>::fromJson(json::parse(body.toStdString()), 2);
            QVERIFY(reads);
            QCOMPARE(read.page, qint64(page));
            QCOMPARE(read.total, qint64(total));
        } catch (const std::exception& e) {
            QVERIFY2(!reads, e.what());
        }
        // The same for each row: a numeric id becomes text, a null name reads as empty, and an
        // entry without isActive counts as active.
        const auto entry = CategoryResponse::fromJson(json::parse(R"({"id":7,"name":null})"));
        QCOMPARE(entry.id, QStringLiteral("7"));
        QCOMPARE(entry.name, QString());
        QVERIFY(entry.isActive);
    }

    void aReplyNamesThePageShown()
    {
        FakeMaster server;
        CategoryListNotifier list(server.sources());
        // Constructing the notifier is enough to ask for page 1 with no search, and the request is
        // out before any events are processed.
        QCOMPARE(server.calls.at(0)->page, 1);
        QVERIFY(server.calls.at(0)->search.isEmpty());
        QVERIFY(list.state().isLoading);
        server.answer(0, Success{page({category("a")}, 1, 4, 80)});
        list.loadCategories(2);
        // Page 2 was asked for, but the reply says 3, and the state follows the reply.
        server.answer(1, Success{page({category("c")}, 3, 4, 80)});
        QCOMPARE(list.state().currentPage, 3);
        QVERIFY(!list.state().isLoading);
    }

    void deleteShortensThePageAndTheTotal()
    {
        FakeMaster server;
        CategoryListNotifier list(server.sources());
        // The total of 1 is lower than the two items on purpose: the first delete takes it to 0
        // and the second would take it to -1 if it were not held at 0.
        server.answer(0, Success{page({category("a"), category("b")}, 1, 2, 1)});
        QVERIFY(await(list.deleteCategory(QStringLiteral("a"))));
        QCOMPARE(ids(list.state()), QStringList({"b"}));
        QCOMPARE(list.state().total, 0);
        QVERIFY(await(list.deleteCategory(QStringLiteral("b"))));
        QCOMPARE(list.state().total, 0); // not below 0
        QVERIFY(list.state().items.empty());
        QCOMPARE(list.state().totalPages, 2); // nothing reloaded
        // The one request is the constructor's, so both deletes changed the list in place.
        QCOMPARE(server.calls.size(), size_t(1));

        server.deleteReply = Failure(QStringLiteral("In use"), 409);
        // A refused delete returns false, leaves the server's message in the state and ends the
        // saving state.
        QVERIFY(!await(list.deleteCategory(QStringLiteral("x"))));
        QCOMPARE(*list.state().errorMessage, QStringLiteral("In use"));
        QVERIFY(!list.state().isSaving);
    }

    void savesReloadTheirPage()
    {
        FakeMaster server;
        CategoryListNotifier list(server.sources());
        server.answer(0, Success{page({category("a")}, 1, 3, 60)});
        // Requests are counted from here on: 0 came from the constructor, 1 is this search, 2 is
        // page 2, 3 the reload after the update and 4 the reload after the create.
        list.setSearchQuery(QStringLiteral("sy"));
        server.answer(1, Success{page({category("a")}, 1, 3, 60)});
        list.loadCategories(2);
        server.answer(2, Success{page({category("b")}, 2, 3, 60)});

        // The save is done while its reload still waits at the gate, so the result does not depend
        // on the reload. An update reloads the page shown with the search kept; a create goes back
        // to page 1.
        QVERIFY(await(list.updateCategory(QStringLiteral("b"), UpdateCategoryRequest{})));
        QCOMPARE(server.calls.back()->page, 2);
        QCOMPARE(server.calls.back()->search, QStringLiteral("sy"));
        server.answer(3, Success{page({category("b")}, 2, 3, 60)});
        QVERIFY(await(list.createCategory(AddCategoryRequest{QStringLiteral("Syrups"), {}})));
        QCOMPARE(server.calls.back()->page, 1);
        server.answer(4, Success{page({category("a")}, 1, 3, 61)});

        server.saveReply = Failure(QStringLiteral("Category with this name already exists"), 409);
        QVERIFY(!await(list.createCategory(AddCategoryRequest{QStringLiteral("Syrups"), {}})));
        QCOMPARE(*list.state().errorMessage, QStringLiteral("Category with this name already exists"));
        QCOMPARE(ids(list.state()), QStringList({"a"}));
        // Still five, so the failed create reloaded nothing and the items stayed as they were.
        QCOMPARE(server.calls.size(), size_t(5));
    }

    void anOlderSearchAnsweredLastChangesNothing()
    {
        FakeMaster server;
        CategoryListNotifier list(server.sources());
        // Each change of the text sends its own request at once, so three are open: 0 without a
        // search, 1 for "a" and 2 for "ab". They are answered newest first.
        list.setSearchQuery(QStringLiteral("a"));
        list.setSearchQuery(QStringLiteral("ab"));
        server.answer(2, Success{page({category("ab")}, 1, 1, 1)});
        server.answer(1, Success{page({category("a1"), category("a2")}, 1, 1, 2)});
        // A late failure must be dropped like a late page, or its message would appear over good
        // results.
        server.answer(0, Failure(QStringLiteral("late")));
        QCOMPARE(ids(list.state()), QStringList({"ab"}));
        QCOMPARE(list.state().total, 1);
        QVERIFY(!list.state().errorMessage);
        QVERIFY(!list.state().isLoading);
    }
};

// No widgets are used here, so a core application with its event loop is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestMasterLists)
#include "tst_master_lists.moc"
