#pragma once

// Reconciling a supplier's pending challans together against one bill or several: the challans'
// details loaded one after another, which of them are taken, their lines merged by name, the bill files
// read (bulk_reconcile_scan.cpp) and compared with the merged lines, the bill's header, and a run that
// shares the bill out over the challans and posts one reconciliation per challan.
//
// One holder for the whole application, kept while signed in; each opening of the page calls
// initialize. What was started for an earlier opening (detail loads, a scan, a run) changes nothing in
// the state once a newer initialize has begun. A run that fails part-way remembers the challans it did
// reconcile, so that running again posts only the others (until a scan or a change of selection).

#include "core/container/provider_container.h"
#include "core/container/request_generation.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "features/challans/logic/bulk_reconcile_split.h"
#include "features/challans/providers/reconcile_provider.h"

#include <QCoro/QCoroTask>
#include <QHash>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

struct BulkReconcileState {
    QString supplierName;
    std::vector<IncomingChallanListItem> challans;
    QHash<QString, ChallanDetail> challanDetails;
    std::vector<QString> selectedChallanIds; // in the order they were taken: the order of merging and of the run
    std::vector<AggregatedChallanItem> aggregatedItems;
    ComparisonRows comparisonItems;
    bool isLoadingDetails = false;
    bool isScanningBill = false;
    bool isReconciling = false;
    double scanProgress = 0;
    QString scanStage;
    std::optional<QString> errorMessage;
    BillHeader bill;                // the bill number may hold several, joined by ", "
    std::optional<double> billTotal; // read from the bill(s); kept, neither shown nor sent
    double scanConfidence = 0;
    int extractedItemCount = 0;
    bool scanCompleted = false;
    int reconciledCount = 0;
    int totalToReconcile = 0;
    // Challans a run of this selection and scan has reconciled on the server.
    std::vector<QString> reconciledIds;
    // Why a challan's detail could not be loaded, by challan id ("Could not load challan IC/2027/4: ...").
    std::vector<std::pair<QString, QString>> detailFailures;

    int selectedCount() const { return int(selectedChallanIds.size()); }
    bool isSelected(const QString& id) const;
    bool allSelected() const { return selectedCount() == int(challans.size()); }
    // Every selected challan has its detail (and there is at least one detail).
    bool allDetailsLoaded() const;
    double selectedTotalValue() const;
    ComparisonFigures figures() const { return ComparisonFigures::of(comparisonItems); }
    double totalDifference() const { return figures().billTotal - selectedTotalValue(); }
    // The failures of the selected challans' details, one a line.
    QString selectedDetailFailures() const;
};

class BulkReconcileNotifier : public BillReconcileHolder<BulkReconcileState> {
    Q_OBJECT
public:
    // No inventory refresh after the run.
    using Sources = ChallanReconcileCalls;
    static Sources liveSources(Ref& ref);

    explicit BulkReconcileNotifier(Sources sources);
    ~BulkReconcileNotifier() override;

    // Starts afresh with every challan selected, and loads their details one after another.
    void initialize(const QString& supplierName, std::vector<IncomingChallanListItem> challans);
    // Adds or removes a challan; the last selected one stays.
    void toggleChallanSelection(const QString& id);
    void selectAll();
    // Leaves only the first challan of the list selected.
    void deselectAll();

    // bulk_reconcile_scan.cpp: one file, or several read one after another into one comparison.
    QCoro::Task<void> scanBill(QString path);
    QCoro::Task<void> scanMultipleBills(QStringList paths);

    // Posts each selected challan's share of the bill, one after another; true when every one succeeded.
    QCoro::Task<bool> reconcileAll();

private:
    QCoro::Task<void> loadAllDetails(quint64 generation);
    void rebuildAggregation();
    void selectionChanged(std::vector<QString> ids, bool resetProgress);
    ComparisonRows buildBulkComparison(const std::vector<json>& billLines) const;

    Sources m_sources;
};

std::unique_ptr<BulkReconcileNotifier> createBulkReconcileNotifier(Ref& ref);

inline const Provider<BulkReconcileNotifier> bulkReconcileProvider{QStringLiteral("bulkReconcile"), createBulkReconcileNotifier,
                                                                  Lifetime::signedIn};

} // namespace kelvora
