// The holder behind the bulk reconcile page, over stand-in services and the test's clock: details loaded
// one after another (a failure said, not swallowed), the selection rules, one bill or several read into
// one comparison, a run that goes on past a failure and, run again, posts only what is left; and a fresh
// start for every opening.

#include "recognised_bill.h"

#include "features/challans/providers/bulk_reconcile_provider.h"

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

// Every bill line has 12 percent tax, the same as the challan items below, so the totals can be
// worked out by hand: 10 at a rate of 10 come to 112.
json line(const char* name, double qty, double rate)
{
    return json{{"medicine_name", name}, {"quantity", qty}, {"rate", rate}, {"gst_pct", 12}};
}

IncomingChallanListItem listItem(const QString& id, double value)
{
    IncomingChallanListItem c;
    c.id = id;
    c.challanNumber = QStringLiteral("IC/") + id;
    c.supplierName = QStringLiteral("Alpha Pharma");
    c.totalValue = value;
    c.itemsCount = 1;
    return c;
}

// The item has a rate of 10 and 12 percent tax, which fits the list values used below: quantities
// 10, 20 and 30 give 112, 224 and 336.
ChallanDetail challanDetail(const QString& id, const QString& medicine, double qty)
{
    ChallanDetail d;
    d.id = id;
    d.challanNumber = QStringLiteral("IC/") + id;
    ChallanItem item;
    item.medicineName = medicine;
    item.quantity = qty;
    item.unitPrice = 10;
    item.gstPercent = 12;
    d.items.push_back(item);
    return d;
}

// Stands in for the three services the holder calls. A test fills the maps to choose the answers
// and reads `scanned` and `posted` to see what was asked, in order.
struct Fakes {
    std::map<QString, ChallanDetail> details;
    // A challan without an entry here is answered without waiting; one with a gate waits until the
    // test opens it.
    std::map<QString, std::shared_ptr<Gate>> loadGates;
    std::map<QString, Result<OcrExtractResponse>> scans; // by path
    QString throwsFor;                                   // the path whose reading throws
    // Time on the test's clock, so it passes only when a test advances it.
    std::chrono::milliseconds scanTakes{1200};
    QStringList scanned;
    std::map<QString, QString> refusals; // challan id -> the server's message
    std::vector<std::pair<QString, json>> posted;

    // A static coroutine with its arguments by value: they are copied into the coroutine's frame
    // and outlive a wait, which the captures of a temporary lambda would not.
    static QCoro::Task<Result<ChallanDetail>> load(Fakes* f, QString id)
    {
        // Looking up an unknown id inserts a null gate, which reads as no gate.
        if (auto gate = f->loadGates[id])
            co_await gate->pass();
        // Looked up after the gate, so the answer is what the map holds when the gate opens, not
        // when the load began.
        const auto found = f->details.find(id);
        if (found == f->details.end())
            co_return Failure(QStringLiteral("Challan not found"), 404);
        co_return Success{found->second};
    }
    static QCoro::Task<Result<OcrExtractResponse>> scan(Fakes* f, QString path)
    {
        // Noted before the wait, so a reading that later fails or throws is still in the list.
        f->scanned << path;
        co_await Clock::sleep(f->scanTakes);
        // Throwing and returning a failure are two different cases for the holder: after a failure
        // it goes on to the next file, after an exception it ends the whole scan.
        if (path == f->throwsFor)
            throw std::runtime_error("reply cannot be read");
        const auto found = f->scans.find(path);
        co_return found == f->scans.end() ? Result<OcrExtractResponse>(Failure(QStringLiteral("OCR scan failed (500)"), 500)) : found->second;
    }
    static QCoro::Task<Result<ReconcileResponse>> reconcile(Fakes* f, QString id, json body)
    {
        // Noted before the refusal is looked up, so refused posts count too; a run over three
        // challans with one refused still shows three.
        f->posted.emplace_back(id, body);
        const auto refused = f->refusals.find(id);
        if (refused != f->refusals.end())
            co_return Failure(refused->second, 500);
        co_return Success{ReconcileResponse{}};
    }

    // The functions keep a pointer to this object, so it must stay where it is for as long as the
    // holder lives. They are plain functions that pass on to the static coroutines, so nothing of
    // theirs is needed after the call.
    BulkReconcileNotifier::Sources sources()
    {
        BulkReconcileNotifier::Sources s;
        s.load = [this](QString id) { return load(this, std::move(id)); };
        s.scan = [this](QString path) { return scan(this, std::move(path)); };
        s.reconcile = [this](QString id, json body) { return reconcile(this, std::move(id), std::move(body)); };
        return s;
    }
};

} // namespace

// Each test gets fresh services, a fresh clock and a fresh holder. Loads without a gate finish
// inside initialize(), so their results can be checked on the next line; scans finish only as the
// clock is advanced.
class TestBulkReconcileHolder : public QObject {
    Q_OBJECT

    Fakes fakes;
    std::unique_ptr<MockClock> clock;
    std::unique_ptr<BulkReconcileNotifier> holder;
    const std::vector<IncomingChallanListItem> three{listItem(QStringLiteral("a"), 112), listItem(QStringLiteral("b"), 224),
                                                     listItem(QStringLiteral("c"), 336)};

    // Starts a scan and moves the clock in steps of 100 ms until the busy flag falls. One file
    // takes 1200 ms, so 12 steps; the limit of 2000 steps, 200 seconds of test time, keeps a scan
    // that never ends from hanging the run.
    void runScan(const QStringList& paths)
    {
        holder->scanMultipleBills(paths);
        for (int i = 0; i < 2000 && holder->state().isScanningBill; ++i)
            clock->advance(100ms);
        QVERIFY(!holder->state().isScanningBill);
    }

private slots:
    void init()
    {
        fakes = Fakes{};
        fakes.details[QStringLiteral("a")] = challanDetail(QStringLiteral("a"), QStringLiteral("Dolo 650"), 10);
        fakes.details[QStringLiteral("b")] = challanDetail(QStringLiteral("b"), QStringLiteral("Dolo 650"), 20);
        fakes.details[QStringLiteral("c")] = challanDetail(QStringLiteral("c"), QStringLiteral("Azithral 500"), 30);
        clock = std::make_unique<MockClock>(QDateTime(QDate(2027, 3, 10), QTime(10, 0)));
        // Made last, after the services are filled and the clock exists; cleanup() takes them down
        // the other way round, the holder before the clock.
        holder = std::make_unique<BulkReconcileNotifier>(fakes.sources());
    }
    void cleanup()
    {
        holder.reset();
        clock.reset();
    }

    void selectionKeepsOneChallan()
    {
        holder->initialize(QStringLiteral("Alpha Pharma"), three);
        QVERIFY(holder->state().allDetailsLoaded());
        QCOMPARE(holder->state().aggregatedItems.size(), size_t(2)); // Dolo of a and b, Azithral of c
        // At least one challan stays selected: deselecting all leaves the first of the list, and
        // toggling the only selected one changes nothing.
        holder->deselectAll();
        QCOMPARE(holder->state().selectedChallanIds, std::vector<QString>({"a"}));
        holder->toggleChallanSelection(QStringLiteral("a"));
        QCOMPARE(holder->state().selectedChallanIds, std::vector<QString>({"a"}));
        // With c added, a is no longer the only one, so now it can be toggled off.
        holder->toggleChallanSelection(QStringLiteral("c"));
        holder->toggleChallanSelection(QStringLiteral("a"));
        QCOMPARE(holder->state().selectedChallanIds, std::vector<QString>({"c"}));
        holder->deselectAll(); // the list's first, whether or not it was selected
        QCOMPARE(holder->state().selectedChallanIds, std::vector<QString>({"a"}));
        holder->selectAll();
        QVERIFY(holder->state().allSelected());
    }

    // A detail that cannot be loaded is said, with the challan's number, while that challan is selected.
    void failedDetailIsSaid()
    {
        // With its entry gone, the load of b is answered with a 404 and the message expected
        // below.
        fakes.details.erase(QStringLiteral("b"));
        holder->initialize(QStringLiteral("Alpha Pharma"), three);
        const BulkReconcileState& s = holder->state();
        QVERIFY(!s.isLoadingDetails);
        QVERIFY(!s.allDetailsLoaded());
        QCOMPARE(s.selectedDetailFailures(), QStringLiteral("Could not load challan IC/b: Challan not found"));
        // All challans start out selected, so this takes b out. Only selected challans count for
        // the loaded check and the failure text, and a and c did load.
        holder->toggleChallanSelection(QStringLiteral("b"));
        QVERIFY(holder->state().allDetailsLoaded());
        QVERIFY(holder->state().selectedDetailFailures().isEmpty());
    }

    // Three files: 4 lines at 0.9 with a number, a failure, 2 lines at 0.6 without: one comparison of 6
    // lines, the first number alone, a mean confidence over all three files.
    void severalBills()
    {
        holder->initialize(QStringLiteral("Alpha Pharma"), three);
        fakes.scans[QStringLiteral("one.pdf")] = Success{recognised(json::array({line("Dolo 650", 30, 10), line("Crocin", 1, 5), line("Pan 40", 1, 5),
                                                                                 line("Zinc", 1, 5)}),
                                                                    0.9, "B-1", 100.0)};
        fakes.scans[QStringLiteral("three.pdf")] = Success{recognised(json::array({line("Azithral 500", 30, 10), line("Limcee", 2, 3)}), 0.6)};
        QStringList stages;
        // Keeps each stage text once as it changes, because the texts for the single files are
        // gone from the state by the time the scan ends.
        connect(holder.get(), &StateNotifierBase::changed, this, [&] {
            if (stages.isEmpty() || stages.last() != holder->state().scanStage)
                stages << holder->state().scanStage;
        });
        runScan({QStringLiteral("one.pdf"), QStringLiteral("two.pdf"), QStringLiteral("three.pdf")});
        const BulkReconcileState& s = holder->state();
        QCOMPARE(fakes.scanned, QStringList({"one.pdf", "two.pdf", "three.pdf"}));
        QVERIFY(s.scanCompleted);
        // 4 + 0 + 2 lines, the failed file giving none.
        QCOMPARE(s.extractedItemCount, 6);
        // (0.9 + 0 + 0.6) / 3 = 0.5: the failed file counts as 0 and is not left out of the mean.
        QCOMPARE(s.scanConfidence, 0.5);
        QCOMPARE(s.bill.billNumber, QStringLiteral("B-1"));
        // Only the first bill states a total, so the sum is its 100 alone.
        QCOMPARE(s.billTotal.value_or(-1), 100.0);
        QCOMPARE(s.scanStage, QStringLiteral("✅ Extracted 6 items from 3 bills (50% avg confidence)"));
        QCOMPARE(s.comparisonItems.size(), size_t(6)); // Dolo and Azithral matched, four new
        QVERIFY(stages.contains(QStringLiteral("Preparing 3 files...")));
        QVERIFY(stages.contains(QStringLiteral("File 2/3: Failed - OCR scan failed (500). Continuing...")));
        QVERIFY(stages.contains(QStringLiteral("File 3/3: Done ✓")));

        // Two numbers are joined; a reading that throws ends the whole scan with no busy flag left.
        fakes.scans[QStringLiteral("two.pdf")] = Success{recognised(json::array({line("Dolo 650", 1, 1)}), 0.8, "B-2", 20.0)};
        runScan({QStringLiteral("one.pdf"), QStringLiteral("two.pdf")});
        QCOMPARE(holder->state().bill.billNumber, QStringLiteral("B-1, B-2"));
        // 100 + 20 = 120. The 100 of the scan before is not carried over, so each scan starts its
        // sum and its numbers anew.
        QCOMPARE(holder->state().billTotal.value_or(-1), 120.0);
        fakes.throwsFor = QStringLiteral("two.pdf");
        fakes.scanned.clear();
        // The throwing file comes first, so its being the only one in `scanned` proves that the
        // second was never tried.
        runScan({QStringLiteral("two.pdf"), QStringLiteral("one.pdf")});
        QCOMPARE(fakes.scanned, QStringList({"two.pdf"}));
        QCOMPARE(holder->state().errorMessage.value_or(QString()), QStringLiteral("Scan failed: reply cannot be read"));
        QCOMPARE(holder->state().scanProgress, 0.0);
        fakes.throwsFor.clear();
        // Neither path has a recorded answer, so both readings fail. With no file left to use, the
        // scan reports an error of its own instead of an empty comparison.
        runScan({QStringLiteral("nothing.pdf"), QStringLiteral("gone.pdf")});
        QCOMPARE(holder->state().errorMessage.value_or(QString()), QStringLiteral("No items found in any of the scanned documents"));
    }

    // What was started for an earlier opening changes nothing in the next one.
    void staleWorkChangesNothing()
    {
        holder->initialize(QStringLiteral("Alpha Pharma"), three);
        fakes.scans[QStringLiteral("one.pdf")] = Success{recognised(json::array({line("Dolo 650", 30, 10)}), 0.9, "B-1")};
        holder->scanMultipleBills({QStringLiteral("one.pdf")});
        // 700 of the 1200 ms have passed, so the reading is still under way when the next opening
        // begins.
        clock->advance(700ms);
        fakes.loadGates[QStringLiteral("x")] = std::make_shared<Gate>();
        fakes.details[QStringLiteral("x")] = challanDetail(QStringLiteral("x"), QStringLiteral("Pan 40"), 5);
        holder->initialize(QStringLiteral("Beta Traders"), {listItem(QStringLiteral("x"), 56)});
        // Four seconds, far more than the 500 ms the old reading still needed: it has certainly
        // come back, and its lines must not show up.
        for (int i = 0; i < 40; ++i)
            clock->advance(100ms);
        QVERIFY(holder->state().comparisonItems.empty());
        QVERIFY(!holder->state().isScanningBill);
        QVERIFY(holder->state().bill.billNumber.isEmpty());

        // Late details of the earlier supplier.
        fakes.loadGates[QStringLiteral("a")] = std::make_shared<Gate>();
        holder->initialize(QStringLiteral("Alpha Pharma"), three);
        // Replaces the opening for the first supplier while that one is still waiting at the gate
        // of a.
        holder->initialize(QStringLiteral("Beta Traders"), {listItem(QStringLiteral("x"), 56)});
        // The old load is let through first, while the new one still waits, which is the order in
        // which late details could get into the new state.
        fakes.loadGates[QStringLiteral("a")]->open();
        fakes.loadGates[QStringLiteral("x")]->open();
        QCOMPARE(holder->state().supplierName, QStringLiteral("Beta Traders"));
        QCOMPARE(holder->state().challanDetails.keys(), QList<QString>({"x"}));
    }

    // The second of three fails: the run goes on, says which, and running again posts that one alone.
    void failedRunRunsAgainForTheRest()
    {
        holder->initialize(QStringLiteral("Alpha Pharma"), three);
        // The 30 of Dolo are to be split over a with 10 and b with 20. The syrup is on no challan,
        // and no line covers the Azithral of c.
        fakes.scans[QStringLiteral("one.pdf")] = Success{recognised(json::array({line("Dolo 650", 30, 10), line("Cough Syrup", 2, 5)}), 0.9, "B-1")};
        runScan({QStringLiteral("one.pdf")});
        holder->setPaymentMode(QStringLiteral("Online"));
        fakes.refusals[QStringLiteral("b")] = QStringLiteral("Database unavailable");
        std::vector<int> counts;
        // Records the counter only while a run is going on, and only when it changes, so the list
        // shows every value it passed through.
        connect(holder.get(), &StateNotifierBase::changed, this, [&] {
            if (holder->state().isReconciling && (counts.empty() || counts.back() != holder->state().reconciledCount))
                counts.push_back(holder->state().reconciledCount);
        });
        // One refusal is enough for the run to report false, though all three were tried.
        QVERIFY(!await(holder->reconcileAll()));
        // The counter goes up for the refused challan as well: it counts challans dealt with, not
        // successes.
        QCOMPARE(counts, (std::vector<int>{0, 1, 2, 3}));
        QCOMPARE(holder->state().errorMessage.value_or(QString()), QStringLiteral("Failed challan 2: Database unavailable"));
        QCOMPARE(holder->state().reconciledCount, 3);
        QCOMPARE(fakes.posted.size(), size_t(3));
        // a gets 10 of Dolo and the new Cough Syrup line; b 20 of Dolo; c nothing (Azithral is missing).
        const json& first = fakes.posted[0].second;
        QCOMPARE(first["items"].size(), size_t(2));
        QVERIFY(first["dueDate"].is_null());
        // 10 x 10 with 12 percent tax is 112, and the syrup, 2 x 5 with the same tax, is 11.2.
        QCOMPARE(first["billTotal"].get<double>(), 112.0 + 11.2);
        const json& third = fakes.posted[2].second;
        // A challan with nothing on the bill is still posted, with no items and a total of 0.
        QCOMPARE(third["items"].size(), size_t(0));
        QCOMPARE(third["billTotal"].get<double>(), 0.0);
        // Copied, because `posted` is cleared before the second run; the references `first` and
        // `third` may not be used after that.
        const json secondBody = fakes.posted[1].second;

        fakes.refusals.clear();
        fakes.posted.clear();
        counts.clear();
        QVERIFY(await(holder->reconcileAll()));
        QCOMPARE(fakes.posted.size(), size_t(1));
        QCOMPARE(fakes.posted[0].first, QStringLiteral("b"));
        QVERIFY(fakes.posted[0].second["items"] == secondBody["items"]); // the same share as the first run's
        // The counter starts again at 0 and counts only what this run has to do, here the one
        // challan left over.
        QCOMPARE(counts, (std::vector<int>{0, 1}));
        QVERIFY(!holder->state().errorMessage);

        // A new scan is a new split: every selected challan is posted again.
        fakes.posted.clear();
        // The same file is read again, yet the record of what was already posted is dropped, so
        // all three are sent.
        runScan({QStringLiteral("one.pdf")});
        QVERIFY(await(holder->reconcileAll()));
        QCOMPARE(fakes.posted.size(), size_t(3));
        QCOMPARE(text(fakes.posted[0].second["billNumber"]), QStringLiteral("B-1"));
    }
};

// No widget is used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestBulkReconcileHolder)
#include "tst_bulk_reconcile_holder.moc"
