#pragma once

// The one-column counter for narrow windows, opened over the invoice detail to edit a past sale: header
// with the bill's date, number and modes, the customer block, a local medicine search with a flat list
// of batches, the cart, and a bottom bar whose Checkout opens the bill summary in a sheet. No function
// keys; messages are snack bars along the bottom. The edit, and leaving it, are BillingPage's: nothing of
// the edit stays behind once the screen goes (it deletes itself when closed).

#include "features/billing/screens/billing_page.h"

#include <QCoro/QCoroTask>

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class BusyMark;
class FloatingResultsList;
class MobileCustomerBlock;
class MobileMedicineSearch;

class MobileBillingScreen : public BillingPage {
    Q_OBJECT
public:
    struct Deps : Services {
        std::function<bool()> showMasterData;             // "Show Master Data in Billing"
        std::function<QCoro::Task<void>()> syncInventory;  // refresh the local inventory now; throws on failure
        std::optional<double> storeDefaultDiscount;
        // The quick stock update of a medicine map: the saved medicine, or nothing when closed without
        // saving. Empty: a plain "Quick Stock Update" page that saves nothing.
        QuickStockUpdate quickStockUpdate;
        // One image file's path, or empty when cancelled. Empty: the platform's file chooser.
        std::function<QString(QWidget* parent)> pickImageFile;
    };

    // The application-wide billing state and services of scope (a page over the workspace).
    MobileBillingScreen(ProviderContainer& scope, json invoice, QWidget* parent = nullptr);
    MobileBillingScreen(Deps deps, json invoice, QWidget* parent = nullptr);
    // Resets the billing state to a fresh bill.
    ~MobileBillingScreen() override;

    QLineEdit* searchField() const { return m_searchField; }
    QLineEdit* customerSearchField() const;
    QPushButton* checkoutButton() const { return m_checkout; }
    // The open checkout sheet, if any.
    QDialog* checkoutSheet() const { return m_sheet; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void showState() override;
    void showMedicineResults();

    void actOnRow(const MedicineRow& row);
    void addDrugToCart(const MedicineRow& row) override;
    QCoro::Task<void> addChosenRow(MedicineRow row);
    QCoro::Task<void> syncNow();
    void showCheckoutBottomSheet();

    Deps m_deps;
    std::unique_ptr<MobileMedicineSearch> m_search;

    MobileCustomerBlock* m_customerBlock = nullptr;
    QLineEdit* m_searchField = nullptr;
    BusyMark* m_searchBusy = nullptr;
    QLabel* m_totalItems = nullptr;
    QLabel* m_grandTotal = nullptr;
    QPushButton* m_checkout = nullptr;
    FloatingResultsList* m_medicineResults = nullptr;
    QPointer<QDialog> m_sheet;
};

} // namespace kelvora
