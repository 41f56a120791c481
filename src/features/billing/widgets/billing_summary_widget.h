#pragma once

// The right-hand panel of the counter: the bill's money, the bill discount, the payment mode, the
// amount received on credit, and CHECKOUT with what follows it (the success dialog of a new sale, or
// the return to the invoice of an edited one).

#include "core/json_readers.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelvora {

class BillingNotifier;

class BillingSummaryWidget : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::optional<double> storeDefaultDiscount;        // read once, when the panel is made
        std::function<void()> refreshInventory;             // after a new sale, not awaited
        std::function<void(const json& invoice)> viewInvoice;
        std::function<void()> editSaved;                    // an edited sale was saved
        std::function<void()> nextSale;                     // the success dialog left for the next sale
    };

    BillingSummaryWidget(BillingNotifier& billing, Hooks hooks, QWidget* parent = nullptr);

    QLineEdit* discountField() const { return m_discount; }
    QComboBox* paymentModeSelector() const { return m_paymentMode; }
    QPushButton* checkoutButton() const { return m_checkout; }

    QCoro::Task<void> checkout();

private:
    void showState();
    void syncController(double percent);

    BillingNotifier& m_billing;
    Hooks m_hooks;
    QWidget* m_bannerBox = nullptr;
    QLabel* m_bannerIcon = nullptr;
    QLabel* m_banner = nullptr;
    QLabel* m_zeroGstNotice = nullptr;
    QLabel* m_subTotal = nullptr;
    QLabel* m_gstLabel = nullptr;
    QLabel* m_gst = nullptr;
    QWidget* m_cgstRow = nullptr;
    QWidget* m_sgstRow = nullptr;
    QLabel* m_cgst = nullptr;
    QLabel* m_sgst = nullptr;
    QLabel* m_discountLabel = nullptr;
    QLineEdit* m_discount = nullptr;
    QLabel* m_grandTotal = nullptr;
    QComboBox* m_paymentMode = nullptr;
    QWidget* m_receivedBlock = nullptr;
    QLineEdit* m_received = nullptr;
    QPushButton* m_checkout = nullptr;
    QString m_shownMode;
};

} // namespace kelvora
