#pragma once

// The state holder of the point of sale: one per workspace tab (and the application-wide one for a
// billing page opened over the workspace to edit a past sale). It owns one BillingState, replaces it on
// every change, and offers the cart operations, checkout and the loading of a past invoice.

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "models/billing_state.h"
#include "models/medicine_row.h"

#include <QCoro/QCoroTask>

#include <QHash>

#include <functional>

namespace kelvora {

class BillingService;
class DatabaseService;
class SessionService;

// What the state holder needs of the store's settings: the default bill discount (none until the
// settings are loaded) and the terms printed with a sale kept on this computer.
struct StoreDefaults {
    std::function<std::optional<double>()> defaultDiscountPercent;
    std::function<QString()> termsAndConditions;
};

class BillingNotifier : public StateNotifier<BillingState> {
    Q_OBJECT
public:
    // session: the session service, looked up at every use (the one in place at the time of a sale).
    // container: where the figures a sale makes stale are discarded after it (may be null).
    BillingNotifier(BillingService& billing, DatabaseService& database, std::function<SessionService&()> session,
                    ProviderContainer* container = nullptr, StoreDefaults store = {});

    // Cart operations. While a checkout runs the cart is locked: they change nothing (and give false).
    QCoro::Task<void> addMedicineToCart(MedicineRow medicine);
    bool updateItemQuantity(const QString& lineId, double quantity);
    bool updateItemUnit(const QString& lineId, const QString& unit);
    bool updateWholesaleFields(const QString& lineId, std::optional<double> tradeDiscountPercent = std::nullopt,
                               std::optional<double> schemeDiscountPercent = std::nullopt,
                               std::optional<double> freeQuantity = std::nullopt);
    void updateRetailItemDiscount(const QString& lineId, double percent);
    void updateItemCustomPrice(const QString& lineId, double price);
    void updateItemMaxStock(const QString& medicineId, double maxStock);
    void removeItem(const QString& lineId);
    void toggleWholesaleMode(bool wholesale);
    QCoro::Task<void> toggleZeroGst(bool zeroGst);
    void setDiscountPercent(double percent);
    void clearFocus();

    // The sale: the invoice map, or nothing when it was not completed (the reason is then in error).
    QCoro::Task<std::optional<json>> checkout();
    void clearCart();

    // A past invoice into the cart for editing; database: the tenant's store, for the inventory search.
    QCoro::Task<void> initializeFromInvoice(json invoice, DatabaseService& database);

    void resetToNewInvoice();
    void setCustomer(const std::optional<Customer>& customer);
    void clearCustomer();
    void setPrescriptionIds(const QStringList& ids);
    void setCustomInvoiceNumber(const std::optional<QString>& number);
    void setInvoiceDate(const QDateTime& date);
    void clearError();
    void setAmountReceived(double amount);
    void setPaymentMode(const QString& mode);

    // The store's default discount changed from previous to next (none: no settings loaded).
    void storeDefaultDiscountChanged(std::optional<double> previous, std::optional<double> next);

private:
    bool cartLocked() const { return state().isLoading; }
    void setError(const QString& message);
    // Checkout's own steps on the state (billing_checkout.cpp): the cart locks and the bill is taken as it
    // is; a sale is settled (a fresh cart, the figures it makes stale discarded); checkout is over and the
    // cart unlocks, with the reason when it failed.
    BillingState lockForCheckout();
    void settleSale(const std::optional<QString>& storeProblem);
    void endCheckout(const std::optional<QString>& error);
    double storeDefaultDiscount() const;
    BillingState freshState() const;

    BillingService& m_billing;
    DatabaseService& m_database;
    std::function<SessionService&()> m_session;
    QPointer<ProviderContainer> m_container;
    StoreDefaults m_store;
};

std::unique_ptr<BillingNotifier> createBillingNotifier(Ref& ref);

// One per workspace tab and one for the whole application; the signed-in user's, renewed by the restart.
inline const Provider<BillingNotifier> billingProvider{QStringLiteral("billing"), createBillingNotifier,
                                                       Lifetime::signedIn | Lifetime::restart | Lifetime::perTab};

} // namespace kelvora
