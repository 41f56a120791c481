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

struct PurchaseDashboardState {
    std::vector<PurchaseSummary> purchases; // loaded so far, in reply order, page after page
    bool isLoading = false;                  // a list request is in flight
    QString searchQuery;
    int currentPage = 1;                     // the page loaded last, from 1
    bool hasMore = true;                     // the last page fetched was not empty
    QString selectedFilter = QStringLiteral("All"); // "All", "Pending", "Overdue" or "Paid"
    double totalOutstanding = 0;             // amountRemaining over the loaded rows, whatever their status
    int overdueCount = 0;                    // loaded rows whose status is overdue, in any letter case
};

class PurchaseDashboardNotifier : public StateNotifier<PurchaseDashboardState> {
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

    QCoro::Task<void> refresh();
    // The next page, unless a load runs or the last page came back empty.
    QCoro::Task<void> loadMore();
    // A new filter reloads page 1; the filter already chosen does nothing.
    void setFilter(const QString& filter);
    // Reloads page 1 with the text, also when it is unchanged.
    void setSearchQuery(const QString& text);
    // Deletes the purchase (and its stock when asked); on success page 1 is loaded again, also when a
    // page is on its way (once it has come).
    QCoro::Task<bool> deletePurchase(QString id, bool deleteInventory);

private:
    static QCoro::Task<Result<PageReply<PurchaseSummary>>> pageOf(Sources sources, int page, QString search,
                                                                  QString status);
    void showPages();

    Sources m_sources;
    // One list request at a time: a load asked for while one runs (a filter, a search, a reload after a
    // delete) is not started, but page 1 is fetched for what the state holds when the running one ends.
    // A page that comes back empty ends the list; a failure is not shown.
    PagedList<PurchaseSummary> m_pages;
};

std::unique_ptr<PurchaseDashboardNotifier> createPurchaseDashboardNotifier(Ref& ref);

// The signed-in user's list: sign-in, sign-out and the restart start it afresh.
inline const Provider<PurchaseDashboardNotifier> purchaseDashboardProvider{
    QStringLiteral("purchaseDashboard"), createPurchaseDashboardNotifier, Lifetime::signedIn | Lifetime::restart};

} // namespace kelvora
