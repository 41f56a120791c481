#pragma once

// The desktop counter: header with the bill's date, number and modes, the customer area, the grouped
// medicine search, the cart and the bill summary panel, with the function keys that make a sale
// without the mouse (F1/Escape search, F2 customer, F4 wholesale, F8 payment mode, F9 discount,
// F12 CHECKOUT; Enter then presses it).

#include "core/json_readers.h"

#include <QHash>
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

class BillingCartItemWidget;
class BillingNotifier;
class BillingService;
class BillingSummaryWidget;
class CustomerSearchController;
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
    };

    // The billing tab: the tab's own state holder from scope.
    BillingScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    BillingScreen(Deps deps, QWidget* parent = nullptr);
    ~BillingScreen() override;

    QLineEdit* searchField() const;
    QLineEdit* customerSearchField() const { return m_customerField; }
    BillingSummaryWidget* summary() const { return m_summary; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void showState();
    void showCart();
    void showCustomer();
    void showCustomerResults();
    void reportError();
    void addDrugToCart(const json& row);
    void showAdHocItemPopup(const json& item);
    void openStockUpdate(const json& medicine);
    void openPlainPage(const QString& title);
    void showToast(const QString& title, const QString& text, bool error);

    Deps m_deps;
    std::unique_ptr<PremiumPosSearchController> m_search;
    std::unique_ptr<CustomerSearchController> m_customers;

    QLabel* m_date = nullptr;
    QLineEdit* m_invoiceNumber = nullptr;
    QString m_invoiceNumberKey;
    QCheckBox* m_wholesale = nullptr;
    QCheckBox* m_zeroGst = nullptr;
    QWidget* m_customerSearchBlock = nullptr;
    QLineEdit* m_customerField = nullptr;
    QListWidget* m_customerResults = nullptr;
    QWidget* m_customerChip = nullptr;
    QLabel* m_customerName = nullptr;
    QLabel* m_prescriptions = nullptr;
    PremiumPosSearchWidget* m_searchView = nullptr;
    QWidget* m_emptyCart = nullptr;
    QScrollArea* m_cartScroll = nullptr;
    QVBoxLayout* m_cartList = nullptr;
    QHash<QString, QPointer<BillingCartItemWidget>> m_lines;
    BillingSummaryWidget* m_summary = nullptr;
    QLabel* m_toast = nullptr;
    std::optional<QString> m_lastError;
};

} // namespace kelvora
