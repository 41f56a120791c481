// An id from outside is one segment of the path whatever it holds: the challan, return, debit-note,
// books, ledger and e-invoice services send "a/b?c#d" as a single escaped segment (never a path, a query
// or a fragment of its own), and an empty id is refused before anything is sent.

#include "features/accounting/services/accounting_service.h"
#include "features/challans/services/challan_service.h"
#include "features/gst_compliance/services/gst_compliance_service.h"
#include "features/premium_ledgers/services/ledger_service.h"
#include "features/returns/services/debit_note_service.h"
#include "features/returns/services/return_service.h"
#include "services/api_client.h"
#include "services/scripted_server.h"
#include "support/await.h"

#include <QTest>

#include <functional>

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Calls one service with an id; true when the call failed.
using IdCall = std::function<bool(ApiClient&, const QString&)>;

template <class T>
bool failed(QCoro::Task<Result<T>> task)
{
    return await(std::move(task)).isFailure();
}

} // namespace

Q_DECLARE_METATYPE(IdCall)

class IdPathsTest : public QObject {
    Q_OBJECT

    ScriptedServer server;
    std::unique_ptr<ApiClient> api;

private Q_SLOTS:
    void initTestCase()
    {
        ApiClient::Options options;
        options.baseUrl = server.baseUrl();
        api = std::make_unique<ApiClient>(options, ApiClient::Session{});
        server.handler = [](const ScriptedRequest&) { return ScriptedReply::json(200, "{}"); };
    }

    void init() { server.requests.clear(); }

    void oneEscapedSegment_data()
    {
        QTest::addColumn<IdCall>("call");
        QTest::addColumn<QByteArray>("path"); // with the id "a/b?c#d"

        QTest::newRow("challan") << IdCall([](ApiClient& a, const QString& id) {
            return failed(ChallanRepository(a).getChallanById(id));
        }) << QByteArray("/api/challan/a%2Fb%3Fc%23d");
        QTest::newRow("incoming challan") << IdCall([](ApiClient& a, const QString& id) {
            return failed(ChallanRepository(a).getIncomingChallanById(id));
        }) << QByteArray("/api/challan/incoming/a%2Fb%3Fc%23d");
        QTest::newRow("invoice to return") << IdCall([](ApiClient& a, const QString& id) {
            return failed(ReturnService(a).getInvoiceDetail(id));
        }) << QByteArray("/api/invoice/a%2Fb%3Fc%23d");
        QTest::newRow("purchase to return") << IdCall([](ApiClient& a, const QString& id) {
            return failed(DebitNoteService(a).getPurchaseDetail(id));
        }) << QByteArray("/api/purchase/a%2Fb%3Fc%23d");
        QTest::newRow("voucher reversal") << IdCall([](ApiClient& a, const QString& id) {
            AccountingService books(a);
            return failed(books.reverseVoucher(id));
        }) << QByteArray("/api/v1/accounting/journal-entries/a%2Fb%3Fc%23d/reverse");
        QTest::newRow("customer ledger") << IdCall([](ApiClient& a, const QString& id) {
            return failed(LedgerService(a).customer(id, {}));
        }) << QByteArray("/api/v1/ledgers/customer/a%2Fb%3Fc%23d");
        QTest::newRow("e-invoice") << IdCall([](ApiClient& a, const QString& id) {
            return failed(GstComplianceService(a).generateIrn(id));
        }) << QByteArray("/api/einvoice/a%2Fb%3Fc%23d/generate");
    }

    void oneEscapedSegment()
    {
        QFETCH(IdCall, call);
        QFETCH(QByteArray, path);
        call(*api, QStringLiteral("a/b?c#d"));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests.first().path(), path);
        QVERIFY(!server.requests.first().target.contains('?'));

        // An empty id would name the list or another resource: refused, nothing sent.
        server.requests.clear();
        QVERIFY(call(*api, QString()));
        QCOMPARE(server.requests.size(), 0);
    }
};

QTEST_MAIN(IdPathsTest)
#include "tst_id_paths.moc"
