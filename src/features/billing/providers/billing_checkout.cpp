// BillingNotifier::checkout in its phases, each below in the order a sale goes through them:
//   validate          the bill as it stands may be sold (checkout::validate)
//   lockForCheckout   the cart locks and the bill is taken as it is: everything sent, queued, deducted and
//                     shown comes from that one copy
//   claimEditedInvoice  an edit holds its invoice against the synchroniser until its outcome is stored
//   prepareRequest    the lines, the request and the numbers of the sale
//   send              to the server: a new sale submitted, an edit of a server invoice updated
//   keepServerCopy    the server has the sale: the local queue keeps its copy
//   queueForLater     the server did not answer: the sale waits in the local queue for the synchroniser
//   deductStock       what the sale takes from the local inventory copy
//   settleSale        the cart starts afresh, the figures the sale makes stale are discarded, the cart unlocks

#include "features/billing/providers/billing_provider.h"
#include "core/guarded.h"

#include "core/exception_text.h"
#include "features/billing/logic/checkout_steps.h"
#include "services/billing_service.h"
#include "features/sync/services/sync_state.h"
#include "services/database_service.h"
#include "services/session_service.h"

#include <QDebug>

namespace kelvora {

namespace {

// One sale from the press of CHECKOUT to its end.
struct Sale {
    BillingState bill;
    // The sale is kept even when the state holder is disposed while the server answers.
    std::shared_ptr<DatabaseService> db;
    // An edited invoice held against the synchroniser (and the server's copy of a queued sale it has sent).
    sync::InvoiceClaim claim;
    sync::InvoiceClaim sentClaim;
    // The edit of a queued sale that the synchroniser sent after it was opened: its queued row.
    std::optional<Row> sentRow;

    double discountAmount = 0;
    std::optional<QString> localNumber; // a new sale's number on this computer
    std::optional<QString> localId;     // a new sale's offline id
    std::vector<BillingItemDto> lines;
    InvoiceRequestDto request; // as queued: the prescriptions by their ids here
    InvoiceRequestDto toServer; // as sent: the prescriptions by the server's ids
    QString queueKey;
    QString prescriptionLocalId;
    bool serverEdit = false;            // an edit of an invoice the server has
    std::optional<QString> number;      // the number the user asked for
    QString terms;
};

// Throws when the invoice stays busy, or when the queued row cannot be read.
QCoro::Task<void> claimEditedInvoice(Sale& sale)
{
    if (!sale.bill.isEditing())
        co_return;
    const QString busy = QStringLiteral("the invoice is being sent to the server; try again in a moment");
    const QString tenant = sale.db->tenantId();
    const QString editedId = *sale.bill.editingInvoiceId;
    sale.claim = co_await sync::claimInvoiceWhenFree(tenant, editedId);
    if (!sale.claim.held())
        throw std::runtime_error(busy.toStdString());
    if (!checkout::isLocalId(sale.bill.editingInvoiceId))
        co_return;
    // Posting it again would only give back the copy the server already has (one invoice per offline id):
    // the edit goes to that invoice instead, like any edit of a server invoice.
    std::optional<Row> row = co_await sale.db->getQueuedInvoice(editedId);
    if (const auto serverId = checkout::sentServerId(row)) {
        sale.sentClaim = co_await sync::claimInvoiceWhenFree(tenant, *serverId);
        if (!sale.sentClaim.held())
            throw std::runtime_error(busy.toStdString());
        sale.sentRow = std::move(row);
        sale.bill.editingInvoiceId = *serverId;
    }
}

// A new sale takes its local number and offline id from the session.
void prepareRequest(Sale& sale, const std::function<SessionService&()>& session, QString terms)
{
    const BillingState& bill = sale.bill;
    sale.discountAmount = checkout::billDiscountAmount(bill);
    if (!bill.isEditing()) {
        SessionService& current = session();
        sale.localNumber = checkout::localInvoiceNumber(current.terminalPrefix(), current.nextInvoiceSeq());
        sale.localId = checkout::newLocalId();
    }
    sale.lines = checkout::linesToSend(bill);
    sale.request = checkout::buildRequest(bill, sale.lines, sale.discountAmount, sale.localId);
    sale.queueKey = bill.editingInvoiceId.value_or(sale.localId.value_or(QString()));
    sale.prescriptionLocalId = bill.prescriptionIds.isEmpty() ? QString() : bill.prescriptionIds.first();
    sale.serverEdit = bill.isEditing() && !checkout::isLocalId(bill.editingInvoiceId);
    sale.number = checkout::requestedNumber(bill);
    sale.terms = std::move(terms);
}

// The request sent names only the prescriptions the server holds: those uploaded already by the
// server's id, none of those still waiting, which the synchroniser links to the invoice once uploaded.
// A queue that cannot be read names none.
QCoro::Task<void> nameServerPrescriptions(Sale& sale)
{
    sale.toServer = sale.request;
    if (sale.request.prescriptionIds.isEmpty())
        co_return;
    QStringList known;
    try {
        known = co_await sync::serverPrescriptionIds(sale.db, sale.request.prescriptionIds);
    } catch (...) {
        qWarning().noquote() << "Prescriptions not read, sent by their links:" << exceptionText(std::current_exception());
    }
    sale.toServer.prescriptionIds = known;
}

// The server's answer; none when it could not be reached. An edit saved on the server then takes the
// number asked for (unless the holder is gone by then); that second call failing changes nothing.
QCoro::Task<std::optional<Result<json>>> send(const Sale& sale, BillingService& billing, Guarded<BillingNotifier> holder)
{
    std::optional<Result<json>> answer;
    try {
        if (sale.serverEdit)
            answer = co_await billing.updateInvoice(*sale.bill.editingInvoiceId, sale.toServer);
        else
            answer = co_await billing.submitInvoice(sale.toServer);
    } catch (...) {
        answer.reset(); // counts as no answer
    }
    if (holder && answer && answer->isSuccess() && sale.serverEdit && sale.number) {
        try {
            co_await billing.updateInvoiceNumber(*sale.bill.editingInvoiceId, *sale.number);
        } catch (...) {
        }
    }
    co_return answer;
}

// The server refused the sale (a 4xx answer): its message; nothing is kept then.
std::optional<QString> serverRefusal(const std::optional<Result<json>>& answer)
{
    if (answer && answer->isFailure() && answer->failure().statusCode && *answer->failure().statusCode >= 400 &&
        *answer->failure().statusCode <= 499)
        return answer->failure().message;
    return std::nullopt;
}

// The server has the sale: from here on it is done, whatever happens to the local copy. The invoice is
// the server's answer; a copy that could not be stored is told through storeProblem.
QCoro::Task<json> keepServerCopy(const Sale& sale, const json& answer, std::optional<QString>& storeProblem)
{
    json invoice = answer.is_object() ? answer : json::object();
    if (sale.serverEdit && sale.number)
        invoice["invoiceNumber"] = ss(*sale.number);
    // Each prescription still to be uploaded finds the invoice by these, to be linked to it.
    if (!sale.request.prescriptionIds.isEmpty()) {
        json local = json::array();
        for (const QString& id : sale.request.prescriptionIds)
            local.push_back(ss(id));
        invoice["localPrescriptionIds"] = local;
    }
    try {
        const QString text = QString::fromStdString(invoice.dump());
        co_await sale.db->queueInvoice(sale.queueKey, text, sale.prescriptionLocalId);
        co_await sale.db->updateInvoiceStatusAndPayload(sale.queueKey, text);
        if (sale.sentRow) {
            // The sale's own row keeps showing what the server holds now.
            const QString ownId = sale.sentRow->value(QStringLiteral("id")).toString();
            const json copy = checkout::refreshedCopy(invoice, sale.sentRow->value(QStringLiteral("payload")).toString());
            co_await sale.db->updateInvoiceStatusAndPayload(ownId, QString::fromStdString(copy.dump()));
        }
    } catch (...) {
        storeProblem = exceptionText(std::current_exception());
    }
    invoice["localId"] = ss(sale.queueKey);
    co_return invoice;
}

// The invoice shown is made from the bill. Throws when the queue could not be written: nothing was kept.
QCoro::Task<json> queueForLater(const Sale& sale)
{
    const QString shownNumber = checkout::queuedNumber(sale.bill, sale.localNumber);
    const json payload =
        checkout::queuedPayload(sale.request, shownNumber, sale.serverEdit ? sale.bill.editingInvoiceId : std::nullopt,
                                sale.bill.selectedCustomer ? sale.bill.selectedCustomer->name : std::nullopt);
    co_await sale.db->queueInvoice(sale.queueKey, QString::fromStdString(payload.dump()), sale.prescriptionLocalId);
    co_return checkout::displayMap(sale.bill, sale.queueKey, shownNumber, sale.lines, sale.discountAmount, sale.terms);
}

// What went wrong, if anything.
QCoro::Task<std::optional<QString>> deductStock(const Sale& sale)
{
    const auto deductions = checkout::stockDeductions(sale.bill, sale.lines);
    if (deductions.empty())
        co_return std::nullopt;
    try {
        co_await sale.db->deductLocalStock(deductions);
    } catch (...) {
        co_return exceptionText(std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<json>> BillingNotifier::checkout()
{
    if (state().cart.empty() || state().isLoading)
        co_return std::nullopt;
    if (const auto refusal = checkout::validate(state())) {
        update([&](BillingState& s) {
            s.error = refusal->message;
            if (refusal->credit)
                s.creditLimitRefusal = refusal->credit;
        });
        co_return std::nullopt;
    }

    Sale sale{lockForCheckout(), m_database.view()};
    const Guarded<BillingNotifier> self(this);
    BillingService& billing = m_billing;

    try {
        co_await claimEditedInvoice(sale);
    } catch (...) {
        const QString problem = exceptionText(std::current_exception());
        if (self)
            self->endCheckout(QStringLiteral("Failed to checkout: ") + problem);
        co_return std::nullopt;
    }
    // The claim may have been awaited for a long while: the holder (its session and store) may be gone,
    // discarded by a sign-out meanwhile; then there is no sale to make.
    if (!self)
        co_return std::nullopt;
    prepareRequest(sale, m_session, m_store.termsAndConditions ? m_store.termsAndConditions() : QString());
    co_await nameServerPrescriptions(sale);

    const std::optional<Result<json>> answer = co_await send(sale, billing, self);
    if (const auto refusal = serverRefusal(answer)) {
        if (self)
            self->endCheckout(*refusal);
        co_return std::nullopt;
    }

    json invoice;
    std::optional<QString> storeProblem;
    if (answer && answer->isSuccess()) {
        const json& reply = answer->data();
        invoice = co_await keepServerCopy(sale, reply, storeProblem);
    } else {
        std::optional<QString> queueProblem;
        try {
            invoice = co_await queueForLater(sale);
        } catch (...) {
            queueProblem = exceptionText(std::current_exception());
        }
        if (queueProblem) {
            if (self)
                self->endCheckout(QStringLiteral("Failed to checkout: ") + *queueProblem);
            co_return std::nullopt;
        }
    }

    const std::optional<QString> stockProblem = co_await deductStock(sale);
    if (!storeProblem)
        storeProblem = stockProblem;

    if (!self)
        co_return invoice;
    settleSale(storeProblem);
    co_return invoice;
}

BillingState BillingNotifier::lockForCheckout()
{
    update([](BillingState& s) {
        s.isLoading = true;
        s.clearError();
    });
    return state();
}

void BillingNotifier::settleSale(const std::optional<QString>& storeProblem)
{
    clearCart();
    if (m_container)
        m_container->discard(Lifetime::sale);
    std::optional<QString> problem;
    if (storeProblem) {
        qWarning().noquote() << "Sale kept by the server, local copy failed:" << *storeProblem;
        problem = QStringLiteral("Invoice saved, but it could not be stored on this computer: ") + *storeProblem;
    }
    endCheckout(problem);
}

void BillingNotifier::endCheckout(const std::optional<QString>& error)
{
    update([&](BillingState& s) {
        s.isLoading = false;
        if (error)
            s.error = error;
    });
}

} // namespace kelvora
