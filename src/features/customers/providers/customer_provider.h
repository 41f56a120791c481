#pragma once

// The state holders of the customer screens: the paged, searchable customer list with its selection
// (one for the whole application), the add, edit and delete of one customer (one per workspace tab), and
// the history of one customer for the history dialog (one for the whole application).

#include "core/clock.h"
#include "core/container/provider_container.h"
#include "core/container/request_generation.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "features/customers/models/customer_models.h"
#include "providers/paged_selection_list.h"

#include <QCoro/QCoroTask>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

class CustomerService;

using CustomerListState = PagedSelectionState<Customer>;

// Pages of the customer service's size, searched by name or phone.
class CustomerListNotifier : public PagedSelectionList<Customer, CustomerListResponse> {
public:
    using PagedSelectionList::PagedSelectionList;
};

struct CustomerFormState {
    bool isLoading = false;
    std::optional<QString> errorMessage;
    std::optional<QString> successMessage;
    std::optional<Customer> savedCustomer; // what the last successful add or update returned
};

// Adds, updates and deletes customers and keeps the outcome; reloading the list and showing messages are
// the callers' part. Each operation completes with whether it worked.
class CustomerFormNotifier : public StateNotifier<CustomerFormState> {
    Q_OBJECT
public:
    struct Sources {
        std::function<QCoro::Task<Result<Customer>>(AddCustomerRequest)> add;
        std::function<QCoro::Task<Result<Customer>>(QString, AddCustomerRequest)> update;
        std::function<QCoro::Task<Result<void>>(QString)> remove;
    };
    static Sources liveSources(std::function<CustomerService&()> service);

    explicit CustomerFormNotifier(Sources sources) : m_sources(std::move(sources)) {}

    QCoro::Task<bool> addCustomer(AddCustomerRequest request);
    QCoro::Task<bool> updateCustomer(QString id, AddCustomerRequest request);
    QCoro::Task<bool> deleteCustomer(QString id);

private:
    QCoro::Task<bool> save(std::optional<QString> id, AddCustomerRequest request);

    Sources m_sources;
};

struct CustomerHistoryState {
    std::optional<CustomerHistoryResponse> history;
    bool isLoading = false;
    std::optional<QString> errorMessage;
};

class CustomerHistoryNotifier : public StateNotifier<CustomerHistoryState> {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<Result<CustomerHistoryResponse>>(QString id)>;
    explicit CustomerHistoryNotifier(Fetch fetch) : m_fetch(std::move(fetch)) {}

    // Forgets whatever was shown before, then loads the customer's history. A reply to an earlier call
    // that arrives after a later call started is dropped.
    QCoro::Task<void> loadHistory(QString id);

private:
    Fetch m_fetch;
    RequestGeneration m_generation;
};

std::unique_ptr<CustomerListNotifier> createCustomerListNotifier(Ref& ref);
std::unique_ptr<CustomerFormNotifier> createCustomerFormNotifier(Ref& ref);
std::unique_ptr<CustomerHistoryNotifier> createCustomerHistoryNotifier(Ref& ref);

// The signed-in user's customers: sign-in, sign-out, the restart and every completed sale (whose totals
// it changes) start it afresh.
inline const Provider<CustomerListNotifier> customerListProvider{
    QStringLiteral("customerList"), createCustomerListNotifier,
    Lifetime::signedIn | Lifetime::restart | Lifetime::sale};

// One per workspace tab, as every form.
inline const Provider<CustomerFormNotifier> customerFormProvider{
    QStringLiteral("customerForm"), createCustomerFormNotifier,
    Lifetime::signedIn | Lifetime::perTab};

// Kept for the whole run; each opening of the history dialog loads anew.
inline const Provider<CustomerHistoryNotifier> customerHistoryProvider{QStringLiteral("customerHistory"),
                                                                       createCustomerHistoryNotifier};

} // namespace kelvora
