#pragma once

// The one-column counter for narrow windows, opened over the invoice detail to edit a past sale: header
// with the bill's date, number and modes, the customer block, a local medicine search with a flat list
// of batches, the cart, and a bottom bar whose Checkout opens the bill summary in a sheet. No function
// keys; messages are snack bars along the bottom. The invoice loads once the screen is first shown, and
// the billing state is reset when the screen goes, so nothing of the edit stays behind.

#include "core/json_readers.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kelvora {

class BusyMark;

class CartLineViews;
class InvoiceEditSession;
class BillingNotifier;
class BillingService;
class DatabaseService;
class FloatingResultsList;
class MobileCustomerBlock;
class MobileMedicineSearch;
class ProviderContainer;

class MobileBillingScreen : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        BillingNotifier& billing;
        BillingService& service;
        DatabaseService& database;
        std::function<bool()> showMasterData;             // "Show Master Data in Billing"
        std::function<QCoro::Task<void>()> syncInventory;  // refresh the local inventory now; throws on failure
        std::optional<double> storeDefaultDiscount;
        // The quick stock update of a medicine map: the saved medicine, or nothing when closed without
        // saving. Empty: a plain "Quick Stock Update" page that saves nothing.
        std::function<QCoro::Task<std::optional<json>>(QWidget* parent, json medicine)> quickStockUpdate;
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

Q_SIGNALS:
    // The screen closes (and deletes itself): saved is true after an edit was saved through its checkout
    // sheet, false when it was left by the back arrow or "Discard".
    void pageClosed(bool saved);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    QWidget* buildHeader();
    void showState();
    void showCart();
    void showMedicineResults();
    void reportError();

    void actOnRow(const json& row);
    QCoro::Task<void> addDrugToCart(json row);
    void showAdHocItemPopup(const json& row);
    QCoro::Task<void> syncNow();
    QCoro::Task<void> updateLineStock(QString lineId);
    QCoro::Task<std::optional<json>> quickStockUpdate(json medicine);
    void showCheckoutBottomSheet();
    void handleBackFromEdit();
    void finish(bool saved);

    Deps m_deps;
    std::unique_ptr<InvoiceEditSession> m_edit;
    bool m_shownOnce = false;
    QPointer<BillingNotifier> m_billing; // to stop following it when the screen goes
    std::unique_ptr<MobileMedicineSearch> m_search;
    bool m_finished = false;

    QLabel* m_date = nullptr;
    QLineEdit* m_invoiceNumber = nullptr;
    QString m_invoiceNumberKey;
    QCheckBox* m_wholesale = nullptr;
    QCheckBox* m_zeroGst = nullptr;
    MobileCustomerBlock* m_customerBlock = nullptr;
    QLineEdit* m_searchField = nullptr;
    BusyMark* m_searchBusy = nullptr;
    QWidget* m_emptyCart = nullptr;
    QScrollArea* m_cartScroll = nullptr;
    QVBoxLayout* m_cartList = nullptr;
    std::unique_ptr<CartLineViews> m_lines;
    QLabel* m_totalItems = nullptr;
    QLabel* m_grandTotal = nullptr;
    QPushButton* m_checkout = nullptr;
    FloatingResultsList* m_medicineResults = nullptr;
    QPointer<QDialog> m_sheet;
    std::optional<QString> m_lastError;
};

} // namespace kelvora
