#pragma once

// The reconciliation of one incoming challan with the supplier's final bill: the challan loaded, the
// bill read by the server's recognition while a progress bar moves, its lines paired with the challan's,
// the bill values and header corrected, and the result posted; the server then records the purchase and
// adjusts stock, and the local inventory copy is refreshed in the background.
//
// One holder for the whole application, kept while signed in; each opening of the page starts afresh
// with loadChallan. What was started for an earlier opening (a late load, a scan still running, an
// answer to an accept) changes nothing once a newer loadChallan has begun.

#include "core/container/provider_container.h"
#include "core/result.h"
#include "features/challans/models/challan_models.h"
#include "features/challans/providers/bill_reconcile_holder.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvora {

// Counts of the rows by status, and what they come to.
struct ComparisonFigures {
    int match = 0;
    int mismatch = 0;
    int missing = 0;
    int newItems = 0;
    double billTotal = 0; // the bill amounts of every row that is not missing
    int stockImpact = 0;

    static ComparisonFigures of(const ComparisonRows& rows);
};

struct ReconcileState {
    std::optional<ChallanDetail> challan;
    ComparisonRows comparisonItems;
    bool isLoading = false;
    bool isScanningBill = false;
    bool isReconciling = false;
    double scanProgress = 0;
    QString scanStage;
    std::optional<QString> errorMessage;
    BillHeader bill;
    double scanConfidence = 0;
    int extractedItemCount = 0;
    bool scanCompleted = false;

    ComparisonFigures figures() const { return ComparisonFigures::of(comparisonItems); }
    double billTotalValue() const { return figures().billTotal; }
    // The bill less the challan; 0 without a challan.
    double totalDifference() const;
};

// The server calls of a reconciliation, one challan or several: a challan's detail, the reading of a bill
// file, the reconciliation of a challan.
struct ChallanReconcileCalls {
    std::function<QCoro::Task<Result<ChallanDetail>>(QString id)> load;
    std::function<QCoro::Task<Result<OcrExtractResponse>>(QString path)> scan;
    std::function<QCoro::Task<Result<ReconcileResponse>>(QString id, json body)> reconcile;

    // Through the application's challan and bill recognition services.
    static ChallanReconcileCalls live(Ref& ref);
};

class ReconcileNotifier : public BillReconcileHolder<ReconcileState> {
    Q_OBJECT
public:
    struct Sources : ChallanReconcileCalls {
        // Started after a reconciliation and not awaited.
        std::function<void()> refreshInventory;
    };
    static Sources liveSources(Ref& ref);

    explicit ReconcileNotifier(Sources sources);
    ~ReconcileNotifier() override;

    // Starts afresh (nothing of an earlier reconciliation stays) and loads the challan.
    QCoro::Task<void> loadChallan(QString challanId);
    // Reads the bill at `path` and pairs its lines with the challan's. Rows of an earlier scan stay until
    // new ones replace them; a failure leaves them.
    QCoro::Task<void> scanBill(QString path);
    // Posts the rows that are not missing; true when the server took them.
    QCoro::Task<bool> acceptAndReconcile();

private:
    Sources m_sources;
};

std::unique_ptr<ReconcileNotifier> createReconcileNotifier(Ref& ref);

inline const Provider<ReconcileNotifier> reconcileProvider{QStringLiteral("reconcile"), createReconcileNotifier,
                                                          Lifetime::signedIn};

} // namespace kelvora
