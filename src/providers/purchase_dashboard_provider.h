#pragma once

// The purchase list behind the list screen and the overview: the server's pages of purchase rows,
// narrowed by a status filter and a search text, with two totals over the rows loaded so far; the
// deletion of a purchase. One for the whole application (every tab shows the same list).

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "models/purchase_summary.h"
#include "providers/paged_list.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace kelvora {

class PurchaseRepository;

// The rows are every page loaded, in reply order; hasMore holds while the last page fetched was not
// empty.
struct PurchaseDashboardState : PagedListState<PurchaseSummary> {
    QString selectedFilter = QStringLiteral("All"); // "All", "Pending", "Overdue" or "Paid"

    double totalOutstanding() const; // amountRemaining over the loaded rows, whatever their status
    int overdueCount() const;        // loaded rows whose status is overdue, in any letter case
};

// One list request at a time: a load asked for while one runs (a filter, a search, a reload after a
// delete) is not started, but page 1 is fetched for what the state holds when the running one ends. A
// page that comes back empty ends the list; a failure is not shown. loadNextPage does nothing while a
// load runs or after the last page; setSearchQuery reloads page 1, also with the text unchanged.
class PurchaseDashboardNotifier : public PagedList<PurchaseSummary, PurchaseDashboardState> {
    Q_OBJECT
public:
    struct Sources {
        // A page of rows: page number, search text, status filter.
        std::function<QCoro::Task<Result<std::vector<PurchaseSummary>>>(int, QString, QString)> purchases;
        std::function<QCoro::Task<Result<bool>>(QString, bool)> deletePurchase;
    };
    static Sources liveSources(std::function<PurchaseRepository&()> repository);

    // Starts loading page 1 at once.
    explicit PurchaseDashboardNotifier(Sources sources);

    // A new filter reloads page 1; the filter already chosen does nothing.
    void setFilter(const QString& filter);
    // Deletes the purchase (and its stock when asked); on success page 1 is loaded again, also when a
    // page is on its way (once it has come).
    QCoro::Task<bool> deletePurchase(QString id, bool deleteInventory);

private:
    static QCoro::Task<Result<PageReply<PurchaseSummary>>> pageOf(Sources sources, int page, QString search,
                                                                  QString status);

    Sources m_sources;
};

std::unique_ptr<PurchaseDashboardNotifier> createPurchaseDashboardNotifier(Ref& ref);

// The signed-in user's list: sign-in and sign-out start it afresh.
inline const Provider<PurchaseDashboardNotifier> purchaseDashboardProvider{
    QStringLiteral("purchaseDashboard"), createPurchaseDashboardNotifier, Lifetime::signedIn};

} // namespace kelvora
