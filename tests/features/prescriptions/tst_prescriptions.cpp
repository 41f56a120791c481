// The prescription record, the service and the list's holder over the stand-in server: paging by pages
// of 50 (a short page ends the list, a full last page costs one empty page, a failed page is asked again),
// a reload that overtakes a next page, uploads with and without their optional parts, and deletion.

#include "core/container/provider_container.h"
#include "features/prescriptions/models/prescription_response.h"
#include "features/prescriptions/providers/prescription_provider.h"
#include "features/prescriptions/services/prescription_service.h"
#include "support/await.h"
#include "support/settle.h"
#include "support/signed_in_api.h"
#include "support/test_server.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kelvora;
using namespace kelvora::testing;
using json = nlohmann::ordered_json;

namespace {

// A list reply of `count` prescriptions numbered from `first`.
QByteArray pageOf(int first, int count)
{
    // Starting from json::array() matters for a count of 0: the dump is then "[]", a valid empty
    // page, while a default-constructed value would dump as "null".
    json items = json::array();
    // The ids run on across pages when `first` is the number of items already served: pageOf(0,
    // 50) gives p0 to p49 and pageOf(50, 50) gives p50 to p99.
    for (int i = first; i < first + count; ++i)
        items.push_back({{"id", QStringLiteral("p%1").arg(i).toStdString()}, {"customerName", "C"}});
    return QByteArray::fromStdString(items.dump());
}

} // namespace

// One server, one container and one customer serve the whole run, so state can pass from one test
// to the next. QtTest calls the slots in the order of their declaration, with initTestCase once at
// the start and init before each test function and each data row.
class TestPrescriptions : public QObject {
    Q_OBJECT

    TestServer server;
    QString token;
    QTemporaryDir dir;
    // A pointer, because the container can be built only after the server runs and the token is
    // known. Being declared after the server, it is also destroyed before it.
    std::unique_ptr<ProviderContainer> container;
    // Given by the server when initTestCase creates the customer; the uploads below send it back.
    QString customerId;

    // Sets a canned reply for the list request. The GET filter leaves uploads and deletions alone.
    // The result is returned rather than checked here, because a failing QVERIFY leaves just the
    // function it stands in and the test would run on.
    bool answerList(const QByteArray& body, int status = 200)
    {
        return server.addFault(ServerFault::answer(QStringLiteral("/api/prescription"), status, body, QStringLiteral("GET")));
    }

    // Invalidating first makes the read build a new list with no pages, error or page number from
    // an earlier test. Creating it already starts the first page, so the canned answer must be set
    // before this call.
    PrescriptionListNotifier& freshList()
    {
        container->invalidate(prescriptionListProvider);
        return container->read(prescriptionListProvider);
    }

    // The QFile closes when it goes out of scope, so the bytes are on disk before an upload opens
    // the returned path. A name used twice overwrites the earlier file.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

private slots:
    // The order is fixed: the token comes from the running server, the container needs both, and
    // the customer needs the token. If a check fails here, QtTest runs none of the tests.
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.log()));
        token = server.accessToken(TestServer::kAdminEmail);
        QVERIFY(!token.isEmpty());
        container = std::make_unique<ProviderContainer>(std::vector<Override>{httpClientOn(server, token)});
        // Created straight through the server, not through the code under test. The uploads need
        // an existing customer, and uploadListAndDelete compares this name.
        const auto customer = server.sendJson("POST", QStringLiteral("/api/customer"),
                                              json{{"name", "Ravi Kumar"}, {"phoneNumber", "9876500000"}}, token);
        QVERIFY2(customer.status < 300, customer.body.constData());
        customerId = QString::fromStdString(customer.json()["id"].get<std::string>());
    }

    void init()
    {
        // Settling comes before the reset: a request left over from the previous test could
        // otherwise arrive later and take an answer meant for the next one.
        QVERIFY(settleNetwork());
        QVERIFY(server.resetControls());
    }

    void readsEveryMemberLeniently()
    {
        // The members are off-type or absent on purpose: numbers for id and invoiceNumber become
        // text, a null name becomes an empty string, and the missing uploadSource and uploadedAt
        // fall back to "Direct" and createdAt.
        const auto p = PrescriptionResponse::fromJson(json{{"id", 7},
                                                           {"customerName", nullptr},
                                                           {"invoiceNumber", 1001},
                                                           {"notes", "[POS]  Take after food"},
                                                           {"createdAt", "2026-03-05T10:00:00Z"}});
        QCOMPARE(p.id, QStringLiteral("7"));
        QCOMPARE(p.customerName, QString());
        QCOMPARE(p.invoiceNumber, std::optional<QString>(QStringLiteral("1001")));
        QCOMPARE(p.uploadSource, QStringLiteral("Direct"));
        // The [POS] tag in the notes does not count here; the origin comes from uploadSource.
        QVERIFY(!p.isFromPOS());
        QCOMPARE(p.uploadedAt, QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC));
        // Checked separately because QDateTime's comparison looks at the instant alone and would
        // also accept the same moment held in local time.
        QCOMPARE(p.uploadedAt.timeSpec(), Qt::UTC);
        // Both the tag and the two spaces after it are gone.
        QCOMPARE(p.notesWithoutTag(), QStringLiteral("Take after food"));
        // Only a leading tag, in its own letter case.
        PrescriptionResponse q;
        q.notes = QStringLiteral("[pos] x [POS] y");
        QCOMPARE(q.notesWithoutTag(), q.notes);
        // uploadedAt before createdAt; an unreadable one falls back.
        const auto r = PrescriptionResponse::fromJson(
            json{{"uploadedAt", "soon"}, {"createdAt", "2026-01-02T03:04:05"}, {"uploadSource", "POS"}});
        // The text has no zone, so it is read as local time, which is also what this QDateTime
        // constructor assumes.
        QCOMPARE(r.uploadedAt, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        QVERIFY(r.isFromPOS());
    }

    void pdfAndAddresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("imageUrl");
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<bool>("pdf");
        // The first three rows cover the ways a slash can stand at the joint; each must end with
        // exactly one between host and path.
        QTest::newRow("base with /, path without") << "http://h:1/" << "files/a.png" << "http://h:1/files/a.png" << false;
        QTest::newRow("base without /, path with") << "http://h:1" << "/files/a.png" << "http://h:1/files/a.png" << false;
        QTest::newRow("both with /") << "http://h:1/" << "/files/a.png" << "http://h:1/files/a.png" << false;
        QTest::newRow("absolute kept") << "http://h:1" << "https://cdn.example/x.PDF" << "https://cdn.example/x.PDF" << true;
        QTest::newRow("upper-case PDF") << "http://h:1" << "/f/scan.PDF" << "http://h:1/f/scan.PDF" << true;
        // isPdf looks at the end of the whole string in any letter case, so "scan.pdf?x=1" ends in
        // "x=1" and does not count.
        QTest::newRow("query after .pdf") << "http://h:1" << "/f/scan.pdf?x=1" << "http://h:1/f/scan.pdf?x=1" << false;
        QTest::newRow("empty") << "http://h:1" << "" << "" << false;
    }

    void pdfAndAddresses()
    {
        QFETCH(QString, base);
        QFETCH(QString, imageUrl);
        QFETCH(QString, resolved);
        QFETCH(bool, pdf);
        QCOMPARE(resolvePrescriptionImageUrl(base, imageUrl), resolved);
        PrescriptionResponse p;
        // isPdf gets the address as stored, not the resolved one, so it works without a base.
        p.imageUrl = imageUrl;
        QCOMPARE(p.isPdf(), pdf);
    }

    void paging_data()
    {
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<bool>("hasMore");
        // The two rows sit on either side of the page size: 49 items prove the end, while 50 leave
        // open whether another page follows.
        QTest::newRow("49: the end") << 49 << false;
        QTest::newRow("50: maybe more") << 50 << true;
    }

    void paging()
    {
        QFETCH(int, firstPage);
        QFETCH(bool, hasMore);
        QVERIFY(answerList(pageOf(0, firstPage)));
        auto& list = freshList();
        // The load is already under way here, and its reply cannot have been handled yet because
        // the event loop has not run since the list was created.
        QVERIFY(list.state().isLoading);
        QVERIFY(settleNetwork());
        QCOMPARE(list.state().items.size(), size_t(firstPage));
        QCOMPARE(list.state().hasMore, hasMore);
        // Drops the first page's request from the count, so that the check below sees just what
        // loadNextPage sends.
        QVERIFY(server.clearRequestCounts());
        QVERIFY(answerList(pageOf(0, 0)));
        list.loadNextPage();
        QVERIFY(settleNetwork());
        // With 49 items hasMore is false and loadNextPage must send nothing, leaving the empty
        // answer unused; with 50 it asks once.
        QCOMPARE(server.requestCount(QStringLiteral("/api/prescription"), QStringLiteral("GET")), hasMore ? 1 : 0);
        // An empty page 2 ends the list without changing it.
        QCOMPARE(list.state().items.size(), size_t(firstPage));
        QVERIFY(!list.state().hasMore);
        // An answered page counts even when it is empty, so the 50 row ends on page 2.
        QCOMPARE(list.state().currentPage, hasMore ? 2 : 1);
    }

    void failedPageIsAskedAgain()
    {
        QVERIFY(answerList(pageOf(0, 50)));
        auto& list = freshList();
        QVERIFY(settleNetwork());
        QVERIFY(answerList(pageOf(50, 50)));
        list.loadNextPage();
        QVERIFY(settleNetwork());
        // The body's "nope" must not reach the user: the list reports its own fixed text.
        QVERIFY(answerList(R"({"message":"nope"})", 400));
        list.loadNextPage();
        QVERIFY(settleNetwork());
        QCOMPARE(list.state().errorMessage, std::optional<QString>(QStringLiteral("Failed to load prescriptions")));
        // The page number moves on only with a successful page. Staying at 2 with hasMore still
        // true is what lets the next call ask for page 3 again.
        QCOMPARE(list.state().currentPage, 2);
        QVERIFY(list.state().hasMore);
        QCOMPARE(list.state().items.size(), size_t(100));
        // The same page again, and the error is cleared by a later load.
        QVERIFY(server.clearRequestCounts());
        // 20 items follow the 100 already held, so the list ends at 120 with p119 last, and 20
        // being below 50 also clears hasMore.
        QVERIFY(answerList(pageOf(100, 20)));
        list.loadNextPage();
        QVERIFY(settleNetwork());
        QCOMPARE(list.state().currentPage, 3);
        QCOMPARE(list.state().items.size(), size_t(120));
        QCOMPARE(list.state().items.back().id, QStringLiteral("p119"));
        QVERIFY(!list.state().hasMore);
        // A reply that is no list of objects fails without ending in a loading state.
        QVERIFY(answerList(R"({"items":[]})"));
        list.loadFirstPage();
        QVERIFY(settleNetwork());
        QVERIFY(!list.state().isLoading);
        QVERIFY(list.state().errorMessage);
        // A failed reload keeps the items already shown instead of emptying the list.
        QCOMPARE(list.state().items.size(), size_t(120));
    }

    void reloadDropsAnOlderNextPage()
    {
        QVERIFY(answerList(pageOf(0, 50)));
        auto& list = freshList();
        QVERIFY(settleNetwork());
        // Page 2 is slow; a reload overtakes it.
        ServerFault slow;
        slow.path = QStringLiteral("/api/prescription");
        slow.method = QStringLiteral("GET");
        slow.mode = FaultMode::Delay;
        // Long enough for the reload to be answered while page 2 is still held back.
        slow.delayMs = 400;
        QVERIFY(server.addFault(slow));
        // The first page is already in this count, so the wait below looks for a rise above it,
        // not for a fixed number.
        const int asked = server.requestCount(QStringLiteral("/api/prescription"), QStringLiteral("GET"));
        list.loadNextPage();
        // The faults change only once the stand-in holds page 2; on a busy machine the request can still be on
        // its way, and would then take the reload's answer.
        QTRY_VERIFY(server.requestCount(QStringLiteral("/api/prescription"), QStringLiteral("GET")) > asked);
        QVERIFY(server.clearFaults());
        // Ids from p500 tell the reload's answer apart from the first load's p0 to p49, and three
        // items make it a short page.
        QVERIFY(answerList(pageOf(500, 3)));
        list.loadFirstPage();
        QVERIFY(settleNetwork());
        QCOMPARE(list.state().items.size(), size_t(3));
        QCOMPARE(list.state().items.front().id, QStringLiteral("p500"));
        QCOMPARE(list.state().currentPage, 1);
        QVERIFY(!list.state().hasMore);
    }

    void localChanges()
    {
        QVERIFY(answerList(pageOf(0, 2)));
        auto& list = freshList();
        QVERIFY(settleNetwork());
        PrescriptionResponse added;
        added.id = QStringLiteral("new");
        list.addLocally(added);
        QCOMPARE(list.state().items.front().id, QStringLiteral("new"));
        // An unknown id is ignored: two loaded items plus the added one stay at three.
        list.removeLocally(QStringLiteral("absent"));
        QCOMPARE(list.state().items.size(), size_t(3));
        list.removeLocally(QStringLiteral("p0"));
        QCOMPARE(list.state().items.size(), size_t(2));
        // A reload replaces the local addition.
        QVERIFY(answerList(pageOf(0, 2)));
        list.loadFirstPage();
        QVERIFY(settleNetwork());
        QCOMPARE(list.state().items.front().id, QStringLiteral("p0"));
    }

    void uploadListAndDelete()
    {
        auto& upload = container->read(prescriptionUploadProvider);
        // The length is given explicitly: one byte from the escape, which ends at P because that
        // is no hex digit, and 14 characters make 15.
        const QString path = writeFile(QStringLiteral("rx.png"), QByteArray("\x89PNG fake bytes", 15));
        // Without doctor and notes only two parts go.
        auto created = await(upload.upload(customerId, QString(), QStringLiteral("rx.png"), path, QString()));
        QVERIFY(created);
        // The upload sends just the customer's id; the name in the reply is filled in by the
        // server.
        QCOMPARE(created->customerName, QStringLiteral("Ravi Kumar"));
        QCOMPARE(upload.state().successMessage, std::optional<QString>(QStringLiteral("Prescription uploaded successfully")));
        // The raw multipart body is searched for part headers, which shows that an empty doctor or
        // note leaves its part out altogether rather than sending it empty.
        auto bodies = server.requestBodies(QStringLiteral("/api/prescription/upload"));
        QVERIFY(bodies && bodies->size() == 1);
        QVERIFY(bodies->first().contains("name=\"customerId\""));
        QVERIFY(bodies->first().contains("filename=\"rx.png\""));
        QVERIFY(!bodies->first().contains("name=\"doctorName\""));
        QVERIFY(!bodies->first().contains("name=\"notes\""));

        // The file name is an argument of its own, separate from the path, so the same file can go
        // up again as b.png.
        auto second = await(upload.upload(customerId, QStringLiteral("Dr Mehta"), QStringLiteral("b.png"), path,
                                          QStringLiteral("twice daily")));
        QVERIFY(second);
        QCOMPARE(second->doctorName, QStringLiteral("Dr Mehta"));
        QCOMPARE(second->notes, QStringLiteral("twice daily"));

        // No canned answer is set here, so the list comes from the server's own store and holds
        // exactly the two uploads above.
        auto& list = freshList();
        QVERIFY(settleNetwork());
        QCOMPARE(list.state().items.size(), size_t(2));
        QCOMPARE(list.state().items.front().id, second->id); // newest first
        QCOMPARE(list.state().items.front().uploadSource, QStringLiteral("Direct"));

        // The server answers a deletion with 200.
        QVERIFY(await(upload.remove(second->id)));
        QCOMPARE(upload.state().successMessage, std::optional<QString>(QStringLiteral("Prescription deleted")));
        // The id is gone by now, so the server refuses and its message is passed on in place of
        // the general text.
        QVERIFY(!await(upload.remove(second->id)));
        QCOMPARE(upload.state().errorMessage, std::optional<QString>(QStringLiteral("Prescription not found")));
        await(list.loadFirstPage());
        QCOMPARE(list.state().items.size(), size_t(1));
        // Removes the remaining upload, so this test leaves none of its prescriptions in the
        // store.
        QVERIFY(await(upload.remove(created->id)));
    }

    // Only a 200 is a deletion: a 204 is the failure "Failed to delete prescription".
    void deleteAnsweredBy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("message");
        QTest::newRow("200") << 200 << QByteArray(R"({"message":"Prescription deleted"})") << true << "Prescription deleted";
        // The success text is the same without a body, so it does not depend on what the server
        // writes.
        QTest::newRow("200 without a body") << 200 << QByteArray() << true << "Prescription deleted";
        QTest::newRow("204") << 204 << QByteArray() << false << "Failed to delete prescription";
        // This body has no message member, so the general text is used, unlike the 404 row, whose
        // message is shown.
        QTest::newRow("202") << 202 << QByteArray(R"({"status":"queued"})") << false << "Failed to delete prescription";
        QTest::newRow("404 with its message") << 404 << QByteArray(R"({"message":"Prescription not found"})") << false
                                              << "Prescription not found";
    }
    void deleteAnsweredBy()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, deleted);
        QFETCH(QString, message);
        auto& upload = container->read(prescriptionUploadProvider);
        // No prescription rx-1 is ever created; the canned reply alone decides the outcome. An
        // empty body also goes out with an empty content type.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/prescription/rx-1"), status, body,
                                                    QStringLiteral("DELETE"), body.isEmpty() ? QByteArray() : "application/json")));
        QCOMPARE(await(upload.remove(QStringLiteral("rx-1"))), deleted);
        if (deleted)
            QCOMPARE(upload.state().successMessage, std::optional<QString>(message));
        else
            QCOMPARE(upload.state().errorMessage, std::optional<QString>(message));
        QVERIFY(server.clearFaults());
    }

    void uploadFailures()
    {
        auto& upload = container->read(prescriptionUploadProvider);
        // A file that cannot be read.
        auto none = await(upload.upload(customerId, {}, QStringLiteral("x.png"), dir.filePath(QStringLiteral("gone.png")), {}));
        QVERIFY(!none);
        // Just the start is compared, as the rest of the text is not fixed by this test. No canned
        // answer is needed, since the failure comes from opening the file.
        QVERIFY(upload.state().errorMessage->startsWith(QStringLiteral("Error uploading prescription: cannot open")));
        const QString path = writeFile(QStringLiteral("y.png"), QByteArray("bytes"));
        // A refusal with a title only, and one with no reason at all.
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/prescription/upload"), 400,
                                                    R"({"message":null,"title":"Bad file"})")));
        QVERIFY(!await(upload.upload(customerId, {}, QStringLiteral("y.png"), path, {})));
        // A null message counts as absent, so the title is the next choice and is shown without a
        // prefix.
        QCOMPARE(upload.state().errorMessage, std::optional<QString>(QStringLiteral("Bad file")));
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/prescription/upload"), 413, "too big",
                                                    {}, "text/plain")));
        QVERIFY(!await(upload.upload(customerId, {}, QStringLiteral("y.png"), path, {})));
        // The plain text "too big" is not shown; the status code stands in for the missing reason.
        QCOMPARE(upload.state().errorMessage, std::optional<QString>(QStringLiteral("Failed to upload prescription (413)")));
        QVERIFY(server.addFault(ServerFault::answer(QStringLiteral("/api/prescription/upload"), 503,
                                                    R"({"error":"maintenance"})")));
        QVERIFY(!await(upload.upload(customerId, {}, QStringLiteral("y.png"), path, {})));
        // A reason in the error member is shown too, but behind the same prefix as the unreadable
        // file, unlike the title above.
        QCOMPARE(upload.state().errorMessage,
                 std::optional<QString>(QStringLiteral("Error uploading prescription: maintenance")));
    }
};

// Supplies main with the application object whose event loop the network replies need. The moc
// file is included below it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestPrescriptions)
#include "tst_prescriptions.moc"
