#pragma once

// The desktop counter: header with the bill's date, number and modes, the customer area, the grouped
// medicine search, the cart and the bill summary panel, with the function keys that make a sale
// without the mouse (F1/Escape search, F2 customer, F4 wholesale, F8 payment mode, F9 discount,
// F12 CHECKOUT; Enter then presses it).
//
// Opened with an invoice map it edits that past sale: "Edit Invoice" with a back arrow (the edit and
// leaving it are BillingPage's). It closes itself (close()) and tells its opener through pageClosed.

#include "features/billing/screens/billing_page.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QLineEdit;

namespace kelvora {

class BillingCustomerArea;
class BillingSummaryWidget;
class PremiumPosSearchController;
class PremiumPosSearchWidget;

class BillingScreen : public BillingPage {
    Q_OBJECT
public:
    struct Deps : Services {
        std::function<void()> refreshInventory;  // after a new sale
        std::optional<double> storeDefaultDiscount;
        std::function<bool()> showMasterData;             // "Show Master Data in Billing"; off when unset
        std::function<QCoro::Task<void>()> syncInventory; // the search's "Sync Inventory Now"; throws on failure
        // The quick stock update of a medicine map: the saved medicine, or nothing when closed without
        // saving. Empty: a plain "Quick Stock Update" page that saves nothing.
        QuickStockUpdate quickStockUpdate;
    };

    // The billing tab: the tab's own state holder from scope.
    BillingScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    // A past sale to edit, with the state holder of scope (the application-wide one for such a page).
    BillingScreen(ProviderContainer& scope, json invoice, QWidget* parent = nullptr);
    BillingScreen(Deps deps, QWidget* parent = nullptr);
    BillingScreen(Deps deps, json invoice, QWidget* parent = nullptr);
    ~BillingScreen() override;

    QLineEdit* searchField() const;
    QLineEdit* customerSearchField() const;
    BillingSummaryWidget* summary() const { return m_summary; }
    BillingCustomerArea* customerArea() const { return m_customerArea; }
    // Where "Add Prescription" gets its image: a file path, or empty when nothing was chosen. By
    // default the platform's file chooser.
    void setImagePicker(std::function<QString()> pick) { m_pickImage = std::move(pick); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    BillingScreen(QWidget* parent, Deps deps, std::optional<json> invoice);
    void build();
    static bool isFunctionKey(int key);
    void handleKey(int key); // Escape and the function keys
    void addDrugToCart(const MedicineRow& row) override;
    // A medicine the cart refused: once its stock or expiry is saved, it goes into the cart.
    QCoro::Task<void> updateStockThenAdd(MedicineRow medicine);


    Deps m_deps;
    std::unique_ptr<PremiumPosSearchController> m_search;
    std::function<QString()> m_pickImage;

    BillingCustomerArea* m_customerArea = nullptr;
    PremiumPosSearchWidget* m_searchView = nullptr;
    BillingSummaryWidget* m_summary = nullptr;
};

} // namespace kelvora
