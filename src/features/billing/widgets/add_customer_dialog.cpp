/*
 * Collects a new customer's details, has the billing service create the customer and puts the
 * result on the bill. save() checks the required texts and then starts a coroutine, so the window
 * keeps responding while the service works. m_saving and the disabled button cover the time from
 * the request to its answer. On success the dialog closes before the notifier and the report are
 * called; on failure it stays open with its texts, ready for another try.
 */
#include "features/billing/widgets/add_customer_dialog.h"
#include "core/guarded.h"

#include "features/billing/providers/billing_provider.h"
#include "services/billing_service.h"

#include <QCoro/QCoroTask>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace kelvora {

AddCustomerDialog::AddCustomerDialog(BillingService& service, BillingNotifier& billing, Report report, QWidget* parent)
    : QDialog(parent), m_service(service), m_billing(billing), m_report(std::move(report))
{
    setObjectName(QStringLiteral("addCustomerDialog"));
    setWindowTitle(QStringLiteral("Add New Customer"));
    auto* form = new QFormLayout(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("newCustomerName"));
    m_phone = new QLineEdit(this);
    m_phone->setObjectName(QStringLiteral("newCustomerPhone"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("newCustomerAddress"));
    form->addRow(QStringLiteral("Name *"), m_name);
    form->addRow(QStringLiteral("Phone Number *"), m_phone);
    form->addRow(QStringLiteral("Address (Optional)"), m_address);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("newCustomerCancel"));
    m_save = new QPushButton(QStringLiteral("Save Customer"), this);
    m_save->setObjectName(QStringLiteral("newCustomerSave"));
    m_save->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    form->addRow(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &AddCustomerDialog::save);
}

AddCustomerDialog* AddCustomerDialog::launch(BillingService& service, BillingNotifier& billing, Report report,
                                             QWidget* parent)
{
    auto* dialog = new AddCustomerDialog(service, billing, std::move(report), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void AddCustomerDialog::save()
{
    if (m_saving)
        return;
    // Not trimmed: blanks count as text.
    const QString name = m_name->text();
    const QString phone = m_phone->text();
    // A name of one blank passes this check. With either text empty nothing is sent and the dialog
    // stays open, even when no report is set.
    if (name.isEmpty() || phone.isEmpty()) {
        if (m_report)
            m_report(Outcome::Missing, QStringLiteral("Name and Phone are required."));
        return;
    }
    // One request at a time: a second press while the first is on its way would create the customer twice.
    m_saving = true;
    m_save->setEnabled(false);
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame and
    // outlive save(), while captures would end with the temporary lambda. The service travels as a
    // pointer and must outlive the request.
    [](Guarded<AddCustomerDialog> self, BillingService* service, QString name, QString phone,
       QString address) -> QCoro::Task<void> {
        const Result<Customer> created = co_await service->addCustomer(name, phone, address);
        // The dialog may have been closed or deleted during the wait. Its members must not be
        // touched before this check, and a late answer neither changes the bill nor is reported.
        if (!self || !self->isVisible())
            co_return;
        self->m_saving = false;
        self->m_save->setEnabled(true);
        // The report is copied, and the notifier's reference taken below, before accept(), so that
        // nothing after closing reads the dialog's members.
        const Report report = self->m_report;
        if (created.isSuccess()) {
            BillingNotifier& billing = self->m_billing;
            self->accept();
            billing.setCustomer(created.data());
            if (report)
                report(Outcome::Created, QStringLiteral("Customer created!"));
        } else if (report) {
            report(Outcome::Failed, created.failure().message);
        }
    }(Guarded<AddCustomerDialog>(this), &m_service, name, phone, m_address->text());
}

} // namespace kelvora
