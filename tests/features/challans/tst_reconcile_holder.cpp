// The holder behind the reconcile page of one challan, over stand-in services and the test's clock: the
// staged progress of a scan and what its answers do to the rows, posting the reconciliation, and a fresh
// start for every opening (what was started for an earlier one changes nothing).

#include "recognised_bill.h"

#include "features/challans/providers/reconcile_provider.h"

#include "core/clock.h"
#include "support/await.h"
#include "support/gate.h"
#include "support/mock_clock.h"

#include <QTest>

#include <map>

using namespace kelvora;
using namespace kelvora::testing;
using namespace std::chrono_literals;

namespace {

// Three lines read with 92.3 % confidence from bill B-77.
OcrExtractResponse threeLinesRead()
{
    return recognised(json::array({json{{"medicine_name", "PARACETAMOL 500MG TAB"}, {"quantity", 10}, {"rate", 12.6}, {"gst_pct", 12}},
                                   json{{"medicine_name", "Cetirizine 10"}, {"quantity", 20}, {"rate", 2.5}, {"gst_pct", 12}},
                                   json{{"medicine_name", "Azithral 500"}, {"quantity", 2}, {"rate", 85}, {"gst_pct", 12}}}),
                      0.923, "B-77");
}

struct Line {
    QString name;
    double qty;
    double rate;
};

ChallanDetail challanOf(const QString& id, const std::vector<Line>& lines)
{
    ChallanDetail c;
    c.id = id;
    c.challanNumber = QStringLiteral("IC/") + id;
    for (const Line& line : lines) {
        ChallanItem item;
        item.medicineName = line.name;
        item.quantity = line.qty;
        item.unitPrice = line.rate;
        item.gstPercent = 12;
        item.totalPrice = line.qty * line.rate * 1.12;
        c.items.push_back(item);
        c.totalValue += item.totalPrice;
    }
    return c;
}

struct Fakes {
    std::map<QString, ChallanDetail> challans;
    std::map<QString, std::shared_ptr<Gate>> loadGates;
    Result<OcrExtractResponse> scanReply = Failure(QStringLiteral("not set"));
    std::chrono::milliseconds scanTakes{0};
    bool scanThrows = false;
    int scans = 0;
    Result<ReconcileResponse> reconcileReply = Success{ReconcileResponse{}};
    std::vector<std::pair<QString, json>> posted;
    int refreshes = 0;

    static QCoro::Task<Result<ChallanDetail>> load(Fakes* f, QString id)
    {
        if (auto gate = f->loadGates[id])
            co_await gate->pass();
        const auto found = f->challans.find(id);
        if (found == f->challans.end())
            co_return Failure(QStringLiteral("Challan not found"));
        co_return Success{found->second};
    }
    static QCoro::Task<Result<OcrExtractResponse>> scan(Fakes* f)
    {
        ++f->scans;
        if (f->scanTakes.count() > 0)
            co_await Clock::sleep(f->scanTakes);
        if (f->scanThrows)
            throw std::runtime_error("disk on fire");
        co_return f->scanReply;
    }
    static QCoro::Task<Result<ReconcileResponse>> reconcile(Fakes* f, QString id, json body)
    {
        f->posted.emplace_back(id, body);
        co_return f->reconcileReply;
    }

    ReconcileNotifier::Sources sources()
    {
        ReconcileNotifier::Sources s;
        s.load = [this](QString id) { return load(this, std::move(id)); };
        s.scan = [this](QString) { return scan(this); };
        s.reconcile = [this](QString id, json body) { return reconcile(this, std::move(id), std::move(body)); };
        s.refreshInventory = [this] { ++refreshes; };
        return s;
    }
};

// Runs a scan on the clock until it has ended (an answer within `takes` of the upload).
void runScan(MockClock& clock, ReconcileNotifier& holder, const QString& path = QStringLiteral("bill.pdf"))
{
    holder.scanBill(path);
    for (int i = 0; i < 400 && holder.state().isScanningBill; ++i)
        clock.advance(100ms);
}

} // namespace

class TestReconcileHolder : public QObject {
    Q_OBJECT

    Fakes fakes;
    std::unique_ptr<MockClock> clock;
    std::unique_ptr<ReconcileNotifier> holder;

private slots:
    void init()
    {
        fakes = Fakes{};
        fakes.challans[QStringLiteral("a")] = challanOf(QStringLiteral("a"), {{QStringLiteral("Paracetamol 500"), 10, 12.5},
                                                                             {QStringLiteral("Cetirizine 10"), 20, 2.5},
                                                                             {QStringLiteral("Dolo"), 5, 30}});
        fakes.challans[QStringLiteral("b")] = challanOf(QStringLiteral("b"), {{QStringLiteral("Azithral 500"), 2, 85}});
        clock = std::make_unique<MockClock>(QDateTime(QDate(2027, 3, 10), QTime(10, 0)));
        holder = std::make_unique<ReconcileNotifier>(fakes.sources());
        holder->loadChallan(QStringLiteral("a"));
        QVERIFY(holder->state().challan);
    }
    void cleanup()
    {
        holder.reset();
        clock.reset();
    }

    // The bill goes up only after the 0.6 s of preparing and uploading; the stage moves on at polls 5, 9,
    // 15, 22 and 31, and a reply is taken at the next poll.
    void scanStagesOnTheClock()
    {
        fakes.scanReply = Success{threeLinesRead()};
        fakes.scanTakes = 16200ms;
        holder->scanBill(QStringLiteral("bill.pdf"));
        QCOMPARE(holder->state().scanStage, QStringLiteral("Preparing file..."));
        clock->advance(300ms);
        QCOMPARE(holder->state().scanStage, QStringLiteral("Preparing file..."));
        QCOMPARE(holder->state().scanProgress, 0.05);
        clock->advance(60ms);
        QCOMPARE(holder->state().scanStage, QStringLiteral("Uploading bill..."));
        clock->advance(239ms);
        QCOMPARE(fakes.scans, 0);
        clock->advance(1ms);
        QCOMPARE(fakes.scans, 1);
        QCOMPARE(holder->state().scanStage, QStringLiteral("AI is analyzing your bill..."));
        QCOMPARE(holder->state().scanProgress, 0.15);

        QStringList stages;
        std::vector<int> changedAt;
        for (int poll = 0; poll < 32; ++poll) {
            clock->advance(500ms);
            if (holder->state().scanStage != stages.value(stages.size() - 1, QStringLiteral("AI is analyzing your bill..."))) {
                stages << holder->state().scanStage;
                changedAt.push_back(poll);
            }
            if (!holder->state().isScanningBill)
                break;
        }
        QCOMPARE(changedAt, (std::vector<int>{5, 9, 15, 22, 31}));
        QCOMPARE(stages, QStringList({"Reading line items...", "Extracting prices & quantities...", "Identifying batch numbers...",
                                      "Processing GST & discounts...", "Almost done..."}));
        QVERIFY(holder->state().isScanningBill); // the reply came at 16.2 s, during poll 32's wait
        clock->advance(500ms);
        const ReconcileState& s = holder->state();
        QVERIFY(!s.isScanningBill);
        QVERIFY(s.scanCompleted);
        QCOMPARE(s.scanProgress, 1.0);
        QCOMPARE(s.scanStage, QStringLiteral("✅ Extracted 3 items (92% confidence)"));
        QCOMPARE(s.extractedItemCount, 3);
        QCOMPARE(s.bill.billNumber, QStringLiteral("B-77"));
        // Paracetamol pairs with its bill line, Cetirizine matches, Dolo is missing, Azithral is new.
        QCOMPARE(s.comparisonItems.size(), size_t(4));
        const ComparisonFigures f = s.figures();
        QCOMPARE(f.match, 1);
        QCOMPARE(f.mismatch, 1);
        QCOMPARE(f.missing, 1);
        QCOMPARE(f.newItems, 1);
    }

    // What a scan that does not give rows leaves: its text, the rows of an earlier scan, no busy flag.
    void scanThatGivesNoRows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << 0 << QStringLiteral("OCR scan failed (500)");
        QTest::newRow("no lines") << 1 << QStringLiteral("No items found in the scanned document");
        QTest::newRow("no bill") << 2 << QStringLiteral("No items found in the scanned document");
        QTest::newRow("reader throws") << 3 << QStringLiteral("Scan failed: disk on fire");
    }
    void scanThatGivesNoRows()
    {
        QFETCH(int, kind);
        QFETCH(QString, error);
        fakes.scanReply = Success{threeLinesRead()};
        runScan(*clock, *holder);
        const ComparisonRows before = holder->state().comparisonItems;
        QCOMPARE(before.size(), size_t(4));

        fakes.scanReply = kind == 0   ? Result<OcrExtractResponse>(Failure(QStringLiteral("OCR scan failed (500)"), 500))
                          : kind == 1 ? Result<OcrExtractResponse>(Success{recognised(json::array(), 0.923, "B-77")})
                                      : Result<OcrExtractResponse>(Success{OcrExtractResponse::fromJson(json{{"confidence", 0.9}})});
        fakes.scanThrows = kind == 3;
        runScan(*clock, *holder);
        const ReconcileState& s = holder->state();
        QVERIFY(!s.isScanningBill);
        QCOMPARE(s.scanProgress, 0.0);
        QCOMPARE(s.errorMessage.value_or(QString()), error);
        QVERIFY(s.comparisonItems == before);
        QCOMPARE(s.bill.billNumber, QStringLiteral("B-77"));
    }

    // A scan or a load started for an earlier opening lands in nothing once a newer one has begun.
    void staleWorkChangesNothing()
    {
        fakes.scanReply = Success{threeLinesRead()};
        fakes.scanTakes = 2s;
        holder->scanBill(QStringLiteral("bill.pdf"));
        clock->advance(1s);
        holder->loadChallan(QStringLiteral("b"));
        for (int i = 0; i < 50; ++i)
            clock->advance(100ms);
        QCOMPARE(fakes.scans, 1);
        ReconcileState s = holder->state();
        QVERIFY(!s.isScanningBill);
        QVERIFY(s.comparisonItems.empty());
        QVERIFY(s.scanStage.isEmpty());
        QCOMPARE(s.challan->id, QStringLiteral("b"));

        // A late load of an earlier opening.
        fakes.loadGates[QStringLiteral("a")] = std::make_shared<Gate>();
        holder->loadChallan(QStringLiteral("a"));
        holder->loadChallan(QStringLiteral("b"));
        fakes.loadGates[QStringLiteral("a")]->open();
        QCOMPARE(holder->state().challan->id, QStringLiteral("b"));
        QVERIFY(!holder->state().isLoading);

        // Re-upload drops a scan still running.
        holder->scanBill(QStringLiteral("bill.pdf"));
        clock->advance(1s);
        holder->reuploadBill();
        for (int i = 0; i < 50; ++i)
            clock->advance(100ms);
        QVERIFY(holder->state().comparisonItems.empty());
        QVERIFY(!holder->state().scanCompleted);
    }

    void acceptPostsTheBill()
    {
        fakes.scanReply = Success{threeLinesRead()};
        runScan(*clock, *holder);
        // The bill's Paracetamol rate brought to the challan's: that row matches.
        holder->updateBillItemField(0, QStringLiteral("billRate"), 12.5);
        QCOMPARE(holder->state().comparisonItems[0]->status, ComparisonStatus::match);
        holder->setBillNumber(QStringLiteral("INV-9"));
        holder->setDueDate(QDateTime(QDate(2027, 4, 30), QTime(0, 0)));
        holder->setPaymentMode(QStringLiteral("Cash"));

        QVERIFY(await(holder->acceptAndReconcile()));
        QCOMPARE(fakes.posted.size(), size_t(1));
        const auto& [id, body] = fakes.posted.front();
        QCOMPARE(id, QStringLiteral("a"));
        QStringList keys;
        for (const auto& [key, value] : body.items())
            keys << QString::fromStdString(key);
        QCOMPARE(keys, QStringList({"billNumber", "billTotal", "billDate", "paymentMode", "dueDate", "items"}));
        QCOMPARE(text(body["billNumber"]), QStringLiteral("INV-9"));
        QVERIFY(body["dueDate"].is_null()); // a due date chosen earlier goes only with "Credit"
        // No bill date picked: now, as UTC.
        QCOMPARE(text(body["billDate"]), Clock::nowUtc().toString(Qt::ISODateWithMs));
        // The missing Dolo line is neither sent nor counted.
        QCOMPARE(body["items"].size(), size_t(3));
        QCOMPARE(text(body["items"][0]["itemName"]), QStringLiteral("Paracetamol 500"));
        QCOMPARE(body["billTotal"].get<double>(), 140.0 + 56.0 + 190.4);
        QCOMPARE(fakes.refreshes, 1);
        QVERIFY(!holder->state().isReconciling);

        // A fresh opening: "Credit" without a due date is due 30 days on; a picked day goes as its UTC moment.
        holder->loadChallan(QStringLiteral("a"));
        runScan(*clock, *holder);
        holder->setPaymentMode(QStringLiteral("Credit"));
        holder->setBillDate(QDateTime(QDate(2027, 3, 9), QTime(0, 0)));
        fakes.reconcileReply = Failure(QStringLiteral("This challan is already reconciled"), 400);
        QVERIFY(!await(holder->acceptAndReconcile()));
        const json& again = fakes.posted.back().second;
        QCOMPARE(text(again["billDate"]), QDateTime(QDate(2027, 3, 9), QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs));
        QCOMPARE(text(again["dueDate"]), Clock::nowUtc().addDays(30).toString(Qt::ISODateWithMs));
        QCOMPARE(holder->state().errorMessage.value_or(QString()), QStringLiteral("This challan is already reconciled"));
        QVERIFY(!holder->state().isReconciling);
        QCOMPARE(fakes.refreshes, 1);
    }

    // A new opening starts afresh: no rows, no scan result, no bill number, "Cash", no dates.
    void openingStartsAfresh()
    {
        fakes.scanReply = Success{threeLinesRead()};
        runScan(*clock, *holder);
        holder->setPaymentMode(QStringLiteral("Credit"));
        holder->setBillDate(Clock::now());
        holder->setDueDate(Clock::now().addDays(10));
        holder->reuploadBill(); // keeps the header but the number
        QCOMPARE(holder->state().bill.paymentMode, QStringLiteral("Credit"));
        QVERIFY(holder->state().bill.billDate && holder->state().bill.dueDate);
        QVERIFY(holder->state().bill.billNumber.isEmpty());
        QVERIFY(holder->state().comparisonItems.empty());

        runScan(*clock, *holder);
        holder->loadChallan(QStringLiteral("b"));
        const ReconcileState& s = holder->state();
        QVERIFY(s.comparisonItems.empty());
        QVERIFY(!s.scanCompleted);
        QVERIFY(s.bill.billNumber.isEmpty());
        QCOMPARE(s.bill.paymentMode, QStringLiteral("Cash"));
        QVERIFY(!s.bill.billDate && !s.bill.dueDate);
    }

    void editsOutsideTheRowsPublishNothing()
    {
        fakes.scanReply = Success{threeLinesRead()};
        runScan(*clock, *holder);
        int published = 0;
        connect(holder.get(), &StateNotifierBase::changed, this, [&] { ++published; });
        const int rows = int(holder->state().comparisonItems.size());
        holder->updateBillItemField(-1, QStringLiteral("billQty"), 3.0);
        holder->updateBillItemField(rows, QStringLiteral("billQty"), 3.0);
        holder->toggleItemEditing(rows);
        QCOMPARE(published, 0);
        holder->updateBillItemField(0, QStringLiteral("noSuchField"), 3.0);
        QCOMPARE(published, 1);
        // A new row edited to 0 units is a match and is still sent.
        const int newRow = rows - 1;
        QCOMPARE(holder->state().comparisonItems[size_t(newRow)]->status, ComparisonStatus::newItem);
        holder->updateBillItemField(newRow, QStringLiteral("billQty"), 0.0);
        QCOMPARE(holder->state().comparisonItems[size_t(newRow)]->status, ComparisonStatus::match);
    }
};

QTEST_GUILESS_MAIN(TestReconcileHolder)
#include "tst_reconcile_holder.moc"
