/*
 * Ties an invoice load, deferred through the event loop, to a reset of the billing state, with one
 * shared flag telling a load that resumes late that the session is over and it must reset again.
 */
#include "features/billing/logic/invoice_edit_session.h"
#include "core/guarded.h"

#include "features/billing/providers/billing_provider.h"

#include <QCoro/QCoroTask>
#include <QTimer>

namespace kelvora {

namespace {

QCoro::Task<void> load(Guarded<BillingNotifier> billing, DatabaseService* database, json invoice,
                       std::shared_ptr<bool> ended)
{
    co_await billing->initializeFromInvoice(std::move(invoice), *database);
    // The page ended while the invoice was loading: the load must not leave the edit behind.
    if (billing && *ended)
        billing->resetToNewInvoice();
}

} // namespace

InvoiceEditSession::InvoiceEditSession(BillingNotifier& billing, DatabaseService& database, json invoice)
    : m_billing(&billing), m_database(database), m_invoice(std::move(invoice))
{
}

void InvoiceEditSession::loadSoon(QObject* context)
{
    // The lambda copies the invoice and the flag and never touches the session, which may be
    // destroyed before the timer fires; the database is a plain pointer and must outlive the load.
    QTimer::singleShot(0, context, [billing = m_billing, database = &m_database, invoice = m_invoice,
                                    ended = m_ended] {
        if (billing && !*ended)
            load(billing, database, invoice, ended);
    });
}

void InvoiceEditSession::end()
{
    if (*m_ended)
        return;
    *m_ended = true;
    if (m_billing)
        m_billing->resetToNewInvoice();
}

} // namespace kelvora
