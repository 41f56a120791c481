/*
 * Each dialog hands its outcome back instead of acting on it: the add dialog calls the function it
 * was given, the other two emit signals. The payment dialog needs its owner's help after
 * confirmed(), through setProcessing() and a final accept().
 */
#pragma once

// The dialogs of the hospital checkout: adding a bill line (from the tariff, the lab tests or typed),
// taking the payment, and the receipt.

#include "features/hms/providers/hms_bill.h"
#include "features/hms/models/hms_billing_models.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QTabWidget;

namespace kelvora {

class SendButton;

class AddBillingItemDialog : public QDialog {
    Q_OBJECT
public:
    AddBillingItemDialog(const std::vector<ServiceChargeMasterDto>& tariff, const std::vector<LabTestMasterDto>& tests,
                         std::function<void(HmsBillingLineItem)> add, QWidget* parent);
    QTabWidget* tabs() const { return m_tabs; }

private:
    void addCustom();

    // Called with the finished line just before the dialog accepts; it isn't called on Cancel.
    std::function<void(HmsBillingLineItem)> m_add;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_price = nullptr;
    QComboBox* m_category = nullptr;
};

class HmsPaymentDialog : public QDialog {
    Q_OBJECT
public:
    HmsPaymentDialog(const QString& patientName, const HmsBill& bill, QWidget* parent);

    QString mode() const;
    QString reference() const;
    void setProcessing(bool processing);
    bool processing() const { return m_processing; }
    void reject() override;

Q_SIGNALS:
    void confirmed();

private:
    QComboBox* m_mode = nullptr;
    QLineEdit* m_reference = nullptr;
    // The label and the input together, so that hiding this one widget hides both.
    QWidget* m_referenceField = nullptr;
    QPushButton* m_cancel = nullptr;
    SendButton* m_confirm = nullptr;
    // Set only by setProcessing(). While true it blocks both confirmed() and reject().
    bool m_processing = false;
};

class HmsReceiptDialog : public QDialog {
    Q_OBJECT
public:
    HmsReceiptDialog(const QString& hospitalName, const HmsPatientDto* patient, const PatientInvoiceDto& invoice,
                     const HmsPaymentDto& payment, const HmsBill& bill, QWidget* parent);

Q_SIGNALS:
    void printRequested();
    void doneRequested();
};

} // namespace kelvora
