#pragma once

// The hospital's patient invoices as the server filters them (by status, and by the patient id typed in
// the search field as it is), with a summary of one invoice. Apart from the pharmacy's sales invoice list
// of the same name.

#include "core/container/request_generation.h"
#include "features/hms/models/hms_billing_models.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace kelvora {

class HmsService;
class LoadStateStack;
class ProviderContainer;
class TextTableModel;
class TextTableView;

namespace hms {

class InvoiceListScreen : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceListScreen(ProviderContainer& scope, QWidget* parent = nullptr);
    explicit InvoiceListScreen(HmsService& service, QWidget* parent = nullptr);
    ~InvoiceListScreen() override;

    QCoro::Task<void> load();
    const std::vector<PatientInvoiceDto>& invoices() const { return m_invoices; }
    // The summary of the invoice at `row`, opened over the screen.
    QDialog* openSummary(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showInvoices();

    HmsService& m_service;
    std::vector<PatientInvoiceDto> m_invoices;
    QLineEdit* m_search = nullptr;
    QComboBox* m_status = nullptr;
    LoadStateStack* m_body = nullptr;
    QStackedWidget* m_listOrEmpty = nullptr;
    TextTableModel* m_model = nullptr;
    TextTableView* m_table = nullptr;
    bool m_firstShown = false;
    RequestGeneration m_loadNumber;
};

// The summary of one invoice: patient, date, total, and the co-pay and insurance claim when above 0.
class InvoiceSummaryDialog : public QDialog {
    Q_OBJECT
public:
    explicit InvoiceSummaryDialog(const PatientInvoiceDto& invoice, QWidget* parent = nullptr);
};

// The colour of an invoice status chip.
QColor invoiceStatusColour(const QString& status);

} // namespace hms

} // namespace kelvora
