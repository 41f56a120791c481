#pragma once

// The state holders of the supplier screens: the paged, searchable supplier list with its selection (one
// for the whole application) and the add, edit and delete of one supplier (one per workspace tab).

#include "core/container/provider_container.h"
#include "core/container/state_notifier.h"
#include "core/result.h"
#include "features/suppliers/models/supplier_models.h"
#include "providers/paged_selection_list.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kelvora {

class SupplierService;

using SupplierListState = PagedSelectionState<SupplierResponse>;

// Pages of 50 suppliers.
class SupplierListNotifier : public PagedSelectionList<SupplierResponse, SupplierListResponse> {
public:
    static constexpr int pageSize = 50;
    using PagedSelectionList::PagedSelectionList;
};

struct SupplierFormState {
    bool isLoading = false;
    std::optional<QString> errorMessage;
    std::optional<QString> successMessage;
    std::optional<SupplierResponse> savedSupplier; // what the last successful add or update returned
};

// Adds, updates and deletes suppliers and keeps the outcome as a message; reloading the list and
// showing the messages are the callers' part. Each operation completes with whether it worked.
class SupplierFormNotifier : public StateNotifier<SupplierFormState> {
    Q_OBJECT
public:
    struct Sources {
        std::function<QCoro::Task<Result<SupplierResponse>>(AddSupplierRequest)> add;
        std::function<QCoro::Task<Result<SupplierResponse>>(QString, UpdateSupplierRequest)> update;
        std::function<QCoro::Task<Result<void>>(QString)> remove;
    };
    static Sources liveSources(std::function<SupplierService&()> service);

    explicit SupplierFormNotifier(Sources sources) : m_sources(std::move(sources)) {}

    QCoro::Task<bool> addSupplier(AddSupplierRequest request);
    QCoro::Task<bool> updateSupplier(QString id, UpdateSupplierRequest request);
    QCoro::Task<bool> deleteSupplier(QString id);

private:
    // An update when `id` is given, else an add.
    QCoro::Task<bool> save(std::optional<QString> id, AddSupplierRequest add, UpdateSupplierRequest change);

    Sources m_sources;
};

std::unique_ptr<SupplierListNotifier> createSupplierListNotifier(Ref& ref);
std::unique_ptr<SupplierFormNotifier> createSupplierFormNotifier(Ref& ref);

// The signed-in user's suppliers, one list for every tab.
inline const Provider<SupplierListNotifier> supplierListProvider{
    QStringLiteral("supplierList"), createSupplierListNotifier, Lifetime::signedIn};

// One per workspace tab, as every form.
inline const Provider<SupplierFormNotifier> supplierFormProvider{
    QStringLiteral("supplierForm"), createSupplierFormNotifier,
    Lifetime::signedIn | Lifetime::perTab};

} // namespace kelvora
