#pragma once

// The hospital's counter: the cashier picks the patient (or bills a walk-in, under no patient), builds
// the bill from the active tariff, the lab tests and typed items, types a discount percent and an
// insurance coverage, and takes the payment. The payment raises an invoice with the bill's lines and
// records the payment against it; the receipt follows. The bill lives in this screen only, until its
// receipt closes (the next bill a walk-in's, empty) or until the screen goes.

#include "features/hms/providers/hms_bill.h"
#include "features/hms/services/hms_receipt_pdf.h"
#include "features/hms/services/hms_service.h"

#include "services/pdf_pages.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace kelvora {

class LoadStateStack;

class HmsPaymentDialog;
class HmsReceiptDialog;
class ProviderContainer;

class HmsBillingCheckoutScreen : public QWidget {
    Q_OBJECT
public:
    // Prints a finished receipt through the system print dialog over `over`: printed, turned down, or
    // a Failure with the text to show.
    using PrintReceipt = std::function<QCoro::Task<Result<SystemPrint>>(QWidget* over, PagedDocument receipt, QString jobName)>;

    explicit HmsBillingCheckoutScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    // `hospitalName` heads the receipt (the tenant's name from its sign-in).
    HmsBillingCheckoutScreen(HmsService& service, QString hospitalName, PrintReceipt print, QWidget* parent = nullptr);
    ~HmsBillingCheckoutScreen() override;

    const HmsBill& bill() const { return m_bill; }
    const std::optional<HmsPatientDto>& selectedPatient() const { return m_patient; }
    bool isLoading() const { return m_loading; }

    void addLine(HmsBillingLineItem line);
    void openAddItem();
    void openPayment();

private:
    QCoro::Task<void> loadCatalogue();
    QCoro::Task<void> executePayment(HmsPaymentDialog* dialog);
    QCoro::Task<void> printReceipt(QPointer<HmsReceiptDialog> receipt, HmsReceipt content);
    void build();
    void showBill();
    HmsBillingLineItem* lineWithKey(int key);

    HmsService& m_service;
    QString m_hospitalName;
    PrintReceipt m_print;

    bool m_loading = true;
    std::vector<HmsPatientDto> m_patients;
    std::vector<ServiceChargeMasterDto> m_tariff;
    std::vector<LabTestMasterDto> m_labTests;
    std::optional<HmsPatientDto> m_patient;
    HmsBill m_bill;
    int m_lastLineKey = 0;
    bool m_processing = false;
    // The invoice raised for the bill as it stood, kept while its payment has not gone through, so that
    // a retry pays it instead of raising a second one.
    std::optional<std::pair<HmsBill, PatientInvoiceDto>> m_unpaidInvoice;
    QString m_unpaidPatientId;

    LoadStateStack* m_body = nullptr;
    QComboBox* m_patientBox = nullptr;
    QLabel* m_itemsHeading = nullptr;
    QStackedWidget* m_itemsStack = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_gross = nullptr;
    QLineEdit* m_discount = nullptr;
    QLabel* m_net = nullptr;
    QLineEdit* m_coverage = nullptr;
    QWidget* m_claimRow = nullptr;
    QLabel* m_claim = nullptr;
    QLabel* m_payable = nullptr;
    QPushButton* m_checkout = nullptr;
};

} // namespace kelvora
