#pragma once

// The desktop counter: header with the bill's date, number and modes, the customer area, the grouped
// medicine search, the cart and the bill summary panel, with the function keys that make a sale
// without the mouse (F1/Escape search, F2 customer, F4 wholesale, F8 payment mode, F9 discount,
// F12 CHECKOUT; Enter then presses it).
//
// Opened with an invoice map it edits that past sale: "Edit Invoice" with a back arrow, the invoice
// loaded once the screen is first shown, and the billing state reset when it closes. It closes itself
// (close()) and tells its opener through pageClosed: true after the edit was saved, false when it was
// left by the back arrow or "Discard".

#include "core/json_readers.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kelvora {

class CartLineViews;
class InvoiceEditSession;
class BillingCustomerArea;
class BillingNotifier;
class BillingService;
class BillingSummaryWidget;
class DatabaseService;
class PremiumPosSearchController;
class PremiumPosSearchWidget;
class ProviderContainer;

class BillingScreen : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        BillingNotifier& billing;
        BillingService& service;
        DatabaseService& database;
        std::function<void()> refreshInventory;  // after a new sale
        std::optional<double> storeDefaultDiscount;
        std::function<bool()> showMasterData;             // "Show Master Data in Billing"; off when unset
        std::function<QCoro::Task<void>()> syncInventory; // the search's "Sync Inventory Now"; throws on failure
    };

    // The billing tab: the tab's own state holder from scope.
    BillingScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    // A past sale to edit, with the state holder of scope (the application-wide one for such a page).
    BillingScreen(ProviderContainer& scope, json invoice, QWidget* parent = nullptr);
    BillingScreen(Deps deps, QWidget* parent = nullptr);
    BillingScreen(Deps deps, json invoice, QWidget* parent = nullptr);
    ~BillingScreen() override;

    bool isEditMode() const { return m_edit != nullptr; }
    QLineEdit* searchField() const;
    QLineEdit* customerSearchField() const;
    BillingSummaryWidget* summary() const { return m_summary; }
    BillingCustomerArea* customerArea() const { return m_customerArea; }
    // Where "Add Prescription" gets its image: a file path, or empty when nothing was chosen. By
    // default the platform's file chooser.
    void setImagePicker(std::function<QString()> pick) { m_pickImage = std::move(pick); }

Q_SIGNALS:
    // The screen has closed itself: saved is true only after a saved edit.
    void pageClosed(bool saved);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void showState();
    void showCart();
    void handleBackFromEdit();
    void closePage(bool saved);
    void resetEditedInvoice();
    void showCreditLimitDialog(const QString& name, double limit, double outstanding);
    void reportError();
    void addDrugToCart(const json& row);
    void showAdHocItemPopup(const json& item);
    void openStockUpdate(const json& medicine);
    void openPlainPage(const QString& title);

    Deps m_deps;
    std::unique_ptr<PremiumPosSearchController> m_search;
    std::unique_ptr<InvoiceEditSession> m_edit; // an edit of a past invoice
    std::function<QString()> m_pickImage;
    bool m_shownOnce = false;

    QLabel* m_date = nullptr;
    QLineEdit* m_invoiceNumber = nullptr;
    QString m_invoiceNumberKey;
    QCheckBox* m_wholesale = nullptr;
    QCheckBox* m_zeroGst = nullptr;
    BillingCustomerArea* m_customerArea = nullptr;
    PremiumPosSearchWidget* m_searchView = nullptr;
    QWidget* m_emptyCart = nullptr;
    QScrollArea* m_cartScroll = nullptr;
    QVBoxLayout* m_cartList = nullptr;
    std::unique_ptr<CartLineViews> m_lines;
    BillingSummaryWidget* m_summary = nullptr;
    std::optional<QString> m_lastError;
};

} // namespace kelvora
