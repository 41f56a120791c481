#pragma once

// What both counter screens are built on (BillingScreen, the desktop counter, and MobileBillingScreen,
// the one-column counter): a page over one billing state holder with
//   - the header bar (BillingHeader) and the cart (BillingCartPanel), shown again on every state change;
//   - an edit of a past invoice (InvoiceEditSession): loaded once the page is first shown, and taken out
//     of the billing state exactly once when the page ends (saved, discarded, closed or destroyed);
//   - leaving an edit: the back arrow asks "Discard Changes?" while the cart holds lines; finish() ends
//     the edit, tells the opener through pageClosed and closes the page;
//   - the billing state's error as a toast or a snack bar (Look), or the credit-limit dialog for a
//     refused credit sale;
//   - the popup for a master-list medicine not yet in the inventory.
// A screen builds its own layout from these pieces, calls follow() once it is built, and adds what only
// it shows in showState().

#include "core/json_readers.h"
#include "models/medicine_row.h"
#include "features/billing/widgets/billing_cart_panel.h"
#include "features/billing/widgets/billing_header.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelvora {

class BillingNotifier;
class BillingService;
class DatabaseService;
class InvoiceEditSession;
class ProviderContainer;

class BillingPage : public QWidget {
    Q_OBJECT
public:
    // What every counter page works with; each screen's Deps starts with these.
    struct Services {
        BillingNotifier& billing;
        BillingService& service;
        DatabaseService& database;
    };

    ~BillingPage() override;

    bool isEditMode() const { return m_edit != nullptr; }

    // What the screens take from a scope: the "Show Master Data in Billing" switch, and the inventory
    // sync now (throws on failure, also when the scope is gone).
    static std::function<bool()> masterDataSwitch(ProviderContainer& scope);
    static std::function<QCoro::Task<void>()> inventorySync(ProviderContainer& scope);
    // Runs `task` without waiting for it, its failure ignored (a refresh after a sale); nothing when empty.
    static void runInBackground(const std::function<QCoro::Task<void>()>& task);

    // What "View Invoice" after a sale opens with the invoice that checkout returned: the invoice's
    // detail over scope. A page made without a scope opens a titled page in its place.
    void setInvoiceDetail(std::function<QWidget*(json invoice)> detail) { m_invoiceDetail = std::move(detail); }
    static std::function<QWidget*(json invoice)> invoiceDetail(ProviderContainer& scope);
    // The quick stock update of a medicine map over scope: the medicine as saved, or nothing when the
    // dialog was cancelled.
    using QuickStockUpdate = std::function<QCoro::Task<std::optional<json>>(QWidget* parent, json medicine)>;
    static QuickStockUpdate quickStockUpdate(ProviderContainer& scope);

Q_SIGNALS:
    // The page has closed itself: saved is true only after a saved edit, false when it was left by the
    // back arrow or "Discard".
    void pageClosed(bool saved);

protected:
    // Where the page's snack bars stand, and how long a notice stays.
    struct Look {
        int snackBottom = 24;
        std::chrono::milliseconds noticeDuration{4000};
        // The billing state's errors as the "Error" toast for 4 seconds (the desktop counter), else as a
        // red snack bar for 2 seconds (the compact one).
        bool errorToasts = true;
    };

    // With an invoice, the page edits that past sale.
    BillingPage(const Services& services, std::optional<json> invoice, Look look, QWidget* parent);

    BillingNotifier& billing() const { return m_billing; }
    BillingHeader* header() const { return m_header; }
    // The pieces, made once while the screen builds its layout.
    BillingHeader* makeHeader(BillingHeader::Layout layout);
    BillingCartPanel* makeCart(BillingCartPanel::Layout layout, std::function<void(const QString& lineId)> stockUpdate);
    // Shows the billing state now and on every change from here on.
    void follow();
    // What the screen shows of the state beyond the header and the cart (before the cart is shown).
    virtual void showState() {}
    // A row chosen from a search (or made in the popup) goes to the cart.
    virtual void addDrugToCart(const MedicineRow& row) = 0;

    void handleBackFromEdit();
    void finish(bool saved);
    // "View Invoice" of a finished sale, as a page over `over`.
    void openInvoiceDetail(const json& invoice, QWidget* over);
    void snack(const QString& text, const QColor& background, std::chrono::milliseconds duration);
    void showCreditLimitDialog(const QString& name, double limit, double outstanding);
    // The quick stock update the page opens (none: a titled page that saves nothing).
    void setQuickStockUpdate(QuickStockUpdate update) { m_quickStockUpdate = std::move(update); }
    // The medicine as saved through the quick stock update, or nothing when it was closed without saving.
    QCoro::Task<std::optional<json>> askStockUpdate(json medicine);
    // A cart line's quick stock update: the line's stock limit becomes the saved stock.
    QCoro::Task<void> updateLineStock(QString lineId);
    void showAdHocItemPopup(const MedicineRow& item);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showAll();
    void reportError();
    void endEdit();

    BillingNotifier& m_billing;
    DatabaseService& m_database;
    QuickStockUpdate m_quickStockUpdate;
    std::function<QWidget*(json invoice)> m_invoiceDetail;
    QPointer<BillingNotifier> m_billingGuard; // to stop following it when the page goes
    std::unique_ptr<InvoiceEditSession> m_edit;
    Look m_look;
    bool m_shownOnce = false;
    bool m_finished = false;
    bool m_askingStock = false; // a cart line's quick stock update is open (or about to be)
    BillingHeader* m_header = nullptr;
    BillingCartPanel* m_cart = nullptr;
    std::optional<QString> m_lastError;
};

} // namespace kelvora
