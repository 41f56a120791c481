/*
 * Runs the customer search of the billing page and puts the chosen customer on the bill. Typed
 * text goes to the service, the reply becomes the result list, and selectCustomer, called directly
 * or through the Return key, takes one, clears the search and gives back a credit check. m_text
 * holds the latest text and decides whether a late reply still counts. New customers and
 * prescriptions are added to the bill from here too.
 */
#include "features/billing/providers/customer_search_controller.h"
#include "core/calc_engine/paise.h"
#include "core/guarded.h"

#include "features/billing/providers/billing_provider.h"
#include "services/billing_service.h"
#include "services/database_service.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>

namespace kelvora {

QString customerDetailLine(const Customer& customer)
{
    // Points at the optionals without copying them, so each is tested for a value and then for
    // text. Phone 123 and GST number X alone give "Phone: 123 • GST: X".
    const std::pair<const char*, const std::optional<QString>*> pairs[] = {{"Phone: ", &customer.phoneNumber},
                                                                          {"Addr: ", &customer.address},
                                                                          {"Biz: ", &customer.businessName},
                                                                          {"GST: ", &customer.gstNumber},
                                                                          {"DL: ", &customer.drugLicenceNumber}};
    QStringList parts;
    for (const auto& [label, value] : pairs) {
        if (*value && !(*value)->isEmpty())
            parts << QLatin1String(label) + **value;
    }
    return parts.join(QStringLiteral(" • "));
}

CustomerCreditCheck creditCheckOnSelect(const Customer& customer)
{
    CustomerCreditCheck check;
    const auto limit = customer.creditLimit;
    // No limit, or one of 0 or less, gives the default check. Written as a negation, the test
    // catches NaN too.
    if (!limit || !(*limit > 0))
        return check;
    const double outstanding = customer.outstandingAmount.value_or(0);
    const double remaining = *limit - outstanding;
    const QString name = customer.name.value_or(QStringLiteral("Customer"));
    // Used up when the outstanding amount reaches the limit to the paisa.
    if (toPaise(*limit) - toPaise(outstanding) <= 0) {
        check.kind = CustomerCreditCheck::Kind::Dialog;
        check.name = name;
        check.creditLimit = *limit;
        check.outstanding = outstanding;
    } else if (remaining < *limit * 0.2) {
        // Less than a fifth of the limit is left: with a limit of 1000 and 850 outstanding, 150 is
        // below 200 and the text names ₹150 and ₹1000. With exactly 200 left there is no warning.
        check.kind = CustomerCreditCheck::Kind::Warning;
        check.warningText = name + QStringLiteral(" has ₹") + QString::number(std::round(remaining), 'f', 0) +
                            QStringLiteral(" remaining of ₹") + QString::number(std::round(*limit), 'f', 0) +
                            QStringLiteral(" limit.");
    }
    return check;
}

QString creditDialogName(const QString& name)
{
    // Line breaks and tabs match as well, so the name comes out on one line with single spaces.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return name.trimmed().replace(blanks, QStringLiteral(" "));
}

CustomerSearchController::CustomerSearchController(BillingService& service, BillingNotifier& billing,
                                                   DatabaseService& database)
    : m_service(service), m_billing(billing), m_database(database)
{
}

void CustomerSearchController::clearResults()
{
    setState(CustomerSearchState{});
}

QCoro::Task<void> CustomerSearchController::onCustomerSearchChanged(QString text)
{
    // Stored before the length test, so that even a text too short to search makes an earlier
    // request outdated.
    m_text = text;
    if (text.trimmed().size() < 2) {
        clearResults();
        co_return;
    }
    update([](CustomerSearchState& s) { s.isSearching = true; });
    Guarded<CustomerSearchController> self(this);
    try {
        const Result<std::vector<Customer>> reply = co_await m_service.searchCustomers(text);
        // Replies may arrive late: after "ab" and then "abc", the reply to "ab" finds m_text
        // changed and is dropped.
        if (!self || m_text != text)
            co_return;
        CustomerSearchState next;
        if (reply.isSuccess())
            next.results = reply.data();
        next.nothingFound = next.results.empty();
        setState(std::move(next));
    } catch (...) {
        // Only the latest search may end the busy mark; an outdated one would end it while the
        // newer is still running.
        if (self && m_text == text)
            update([](CustomerSearchState& s) { s.isSearching = false; });
    }
}

bool CustomerSearchController::handleKey(int key, bool isKeyDown)
{
    const int count = int(state().results.size());
    switch (key) {
    case Qt::Key_Down:
        if (state().selectedIndex < count - 1)
            update([](CustomerSearchState& s) { s.selectedIndex += 1; });
        // Arrow keys count as handled even at the ends of the list, where the index stays put.
        return true;
    case Qt::Key_Up:
        if (state().selectedIndex > 0)
            update([](CustomerSearchState& s) { s.selectedIndex -= 1; });
        return true;
    case Qt::Key_Return: {
        const int index = state().selectedIndex;
        // The index can lie outside the list, for instance when there are no results; Return is
        // then left unhandled.
        if (!isKeyDown || index < 0 || index >= count)
            return false;
        const CustomerCreditCheck check = selectCustomer(state().results[index]);
        if (onSelected)
            onSelected(check);
        return true;
    }
    default:
        return false;
    }
}

CustomerCreditCheck CustomerSearchController::selectCustomer(const Customer& customer)
{
    const Customer chosen = customer; // the results it may come from are cleared below
    m_billing.setCustomer(chosen);
    // A wholesale customer switches the mode on; any other leaves it as it stands.
    if (chosen.isWholesale)
        m_billing.toggleWholesaleMode(true);
    // With the text emptied, a search still under way can't fill the list again after the choice.
    m_text.clear();
    clearResults();
    return creditCheckOnSelect(chosen);
}

void CustomerSearchController::tapOutside()
{
    if (!state().results.empty() || !m_text.isEmpty()) {
        m_text.clear();
        clearResults();
    }
}

QCoro::Task<Result<Customer>> CustomerSearchController::addCustomer(QString name, QString phoneNumber, QString address)
{
    if (name.isEmpty() || phoneNumber.isEmpty())
        co_return Failure(QStringLiteral("Name and Phone are required."));
    Guarded<CustomerSearchController> self(this);
    Result<Customer> created = co_await m_service.addCustomer(name, phoneNumber, address);
    // Only putting the customer on the bill depends on the controller still being there; the
    // caller gets the result either way.
    if (self && created.isSuccess())
        m_billing.setCustomer(created.data());
    co_return created;
}

QCoro::Task<bool> CustomerSearchController::attachPrescription(QString filePath)
{
    if (filePath.isEmpty())
        co_return false;
    const QString localId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Used when the bill has no customer, or one without an id.
    QString customerId = QStringLiteral("guest");
    if (const auto& customer = m_billing.state().selectedCustomer) {
        if (customer->id && !customer->id->isEmpty())
            customerId = *customer->id;
    }
    Guarded<CustomerSearchController> self(this);
    // The notifier is guarded in its own right, as it is what gets changed after the wait.
    Guarded<BillingNotifier> billing(&m_billing);
    try {
        co_await m_database.queuePrescription(localId, filePath, customerId);
    } catch (...) {
        co_return false;
    }
    if (!billing)
        co_return false;
    // Read after the wait, so an id attached in the meantime is kept.
    QStringList ids = billing->state().prescriptionIds;
    ids << localId;
    billing->setPrescriptionIds(ids);
    co_return true;
}

} // namespace kelvora
