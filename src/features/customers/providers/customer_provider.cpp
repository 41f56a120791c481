/*
 * Wires the three customer notifiers to the customer service and runs the form's and the history's
 * requests as coroutines. Such an operation publishes a loading state, awaits the reply through
 * settled, checks that the notifier still exists, and only then publishes the outcome. Add and
 * update share save. The notifiers know the service only through the functions they are given, so
 * they can run on other sources.
 */
#include "features/customers/providers/customer_provider.h"

#include "core/settled_result.h"
#include "core/guarded.h"
#include "features/customers/services/customer_service.h"

namespace kelvora {


std::unique_ptr<CustomerListNotifier> createCustomerListNotifier(Ref& ref)
{
    // The accessor is captured by value and called anew for each request, so no reference to the
    // service is kept between requests.
    auto service = ref.read(customerServiceProvider);
    return std::make_unique<CustomerListNotifier>(
        [service](int page, QString search) { return service().getCustomers(page, std::move(search)); });
}

std::unique_ptr<CustomerFormNotifier> createCustomerFormNotifier(Ref& ref)
{
    auto service = ref.read(customerServiceProvider);
    // The return type is spelled out because the lambda would otherwise deduce a value and lose
    // the reference.
    return std::make_unique<CustomerFormNotifier>(
        CustomerFormNotifier::liveSources([service]() -> CustomerService& { return service(); }));
}

std::unique_ptr<CustomerHistoryNotifier> createCustomerHistoryNotifier(Ref& ref)
{
    auto service = ref.read(customerServiceProvider);
    return std::make_unique<CustomerHistoryNotifier>([service](QString id) { return service().getHistory(std::move(id)); });
}

// --- the form

CustomerFormNotifier::Sources CustomerFormNotifier::liveSources(std::function<CustomerService&()> service)
{
    Sources s;
    s.add = [service](AddCustomerRequest r) { return service().addCustomer(std::move(r)); };
    s.update = [service](QString id, AddCustomerRequest r) { return service().updateCustomer(std::move(id), std::move(r)); };
    s.remove = [service](QString id) { return service().deleteCustomer(std::move(id)); };
    return s;
}

QCoro::Task<bool> CustomerFormNotifier::addCustomer(AddCustomerRequest request)
{
    co_return co_await save(std::nullopt, std::move(request));
}

QCoro::Task<bool> CustomerFormNotifier::updateCustomer(QString id, AddCustomerRequest request)
{
    co_return co_await save(std::move(id), std::move(request));
}

QCoro::Task<bool> CustomerFormNotifier::save(std::optional<QString> id, AddCustomerRequest request)
{
    const Guarded<CustomerFormNotifier> self(this);
    // savedCustomer isn't cleared here, so after a failed save it still holds the customer of an
    // earlier success.
    update([](CustomerFormState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    const bool editing = id.has_value();
    // A placeholder only: both branches below overwrite it before it is read.
    Result<Customer> reply = Failure(QString());
    if (editing)
        reply = co_await settled(m_sources.update(*id, std::move(request)));
    else
        reply = co_await settled(m_sources.add(std::move(request)));
    // No member may be touched before this test. False here doesn't mean the server refused; it
    // may have carried the request out.
    if (!self)
        co_return false;
    if (reply.isFailure()) {
        const QString message = reply.failure().message;
        update([&](CustomerFormState& s) {
            s.isLoading = false;
            s.errorMessage = message;
        });
        co_return false;
    }
    const Customer saved = reply.data();
    update([&](CustomerFormState& s) {
        s.isLoading = false;
        // Both texts go into one arg call, so a name containing "%2" is kept as it is instead of
        // being replaced by the wording.
        s.successMessage = QStringLiteral("Customer \"%1\" %2")
                               .arg(saved.name.value_or(QString()),
                                    editing ? QStringLiteral("updated successfully") : QStringLiteral("added successfully"));
        s.savedCustomer = saved;
    });
    co_return true;
}

QCoro::Task<bool> CustomerFormNotifier::deleteCustomer(QString id)
{
    const Guarded<CustomerFormNotifier> self(this);
    update([](CustomerFormState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
    });
    Result<void> reply = co_await settled(m_sources.remove(id));
    if (!self)
        co_return false;
    update([&](CustomerFormState& s) {
        s.isLoading = false;
        if (reply.isSuccess())
            s.successMessage = QStringLiteral("Customer deleted");
        else
            s.errorMessage = reply.failure().message;
    });
    co_return reply.isSuccess();
}

// --- the history

QCoro::Task<void> CustomerHistoryNotifier::loadHistory(QString id)
{
    // Taken before the wait so that a later call outdates it: if customer A's call gets 1 and B's
    // then gets 2, A's late reply is no longer current and leaves B's state alone.
    const quint64 generation = m_generation.next();
    const Guarded<CustomerHistoryNotifier> self(this);
    setState(CustomerHistoryState{std::nullopt, true, std::nullopt});
    Result<CustomerHistoryResponse> reply = co_await settled(m_fetch(id));
    // The guard is tested first, as m_generation goes with the notifier.
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    if (reply.isFailure())
        setState(CustomerHistoryState{std::nullopt, false, reply.failure().message});
    else
        setState(CustomerHistoryState{std::move(reply.data()), false, std::nullopt});
}

} // namespace kelvora
