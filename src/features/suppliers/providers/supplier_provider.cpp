/*
 * Builds the supplier list and form holders on top of the supplier service and runs the form's
 * writes. The form holder reaches the service only through its three Sources functions, so it can
 * be built with others in their place. Each write first marks the state as loading and clears the
 * old messages, then awaits its source, and records the outcome only if the holder still exists.
 */
#include "features/suppliers/providers/supplier_provider.h"

#include "core/settled_result.h"
#include "core/guarded.h"
#include "features/suppliers/services/supplier_service.h"

namespace kelvora {

std::unique_ptr<SupplierListNotifier> createSupplierListNotifier(Ref& ref)
{
    // What is captured is a callable, and service() is called anew for each page request instead
    // of keeping a reference to the service.
    auto service = ref.read(supplierServiceProvider);
    return std::make_unique<SupplierListNotifier>([service](int page, QString search) {
        return service().getSuppliers(page, SupplierListNotifier::pageSize, std::move(search));
    });
}

std::unique_ptr<SupplierFormNotifier> createSupplierFormNotifier(Ref& ref)
{
    auto service = ref.read(supplierServiceProvider);
    return std::make_unique<SupplierFormNotifier>(
        SupplierFormNotifier::liveSources([service]() -> SupplierService& { return service(); }));
}

SupplierFormNotifier::Sources SupplierFormNotifier::liveSources(std::function<SupplierService&()> service)
{
    Sources s;
    s.add = [service](AddSupplierRequest r) { return service().addSupplier(std::move(r)); };
    s.update = [service](QString id, UpdateSupplierRequest r) { return service().updateSupplier(std::move(id), std::move(r)); };
    s.remove = [service](QString id) { return service().deleteSupplier(std::move(id)); };
    return s;
}

QCoro::Task<bool> SupplierFormNotifier::addSupplier(AddSupplierRequest request)
{
    // Only fills the unused parameter: without an id, save() never looks at the change.
    UpdateSupplierRequest none;
    co_return co_await save(std::nullopt, std::move(request), std::move(none));
}

QCoro::Task<bool> SupplierFormNotifier::updateSupplier(QString id, UpdateSupplierRequest request)
{
    AddSupplierRequest none;
    co_return co_await save(std::move(id), std::move(none), std::move(request));
}

QCoro::Task<bool> SupplierFormNotifier::save(std::optional<QString> id, AddSupplierRequest add,
                                             UpdateSupplierRequest change)
{
    // The holder can be destroyed while the request runs, so this is checked after the await and
    // before the state is touched again.
    const Guarded<SupplierFormNotifier> self(this);
    update([](SupplierFormState& s) {
        s.isLoading = true;
        // Listeners show whatever message is set whenever the state changes, so one left from the
        // previous operation would appear again.
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    // A placeholder, as the result needs a value before the branch is chosen; both branches
    // replace it.
    Result<SupplierResponse> reply = Failure(QString());
    if (id)
        reply = co_await settled(m_sources.update(*id, std::move(change)));
    else
        reply = co_await settled(m_sources.add(std::move(add)));
    if (!self)
        co_return false;
    if (reply.isFailure()) {
        const QString message = reply.failure().message;
        update([&](SupplierFormState& s) {
            s.isLoading = false;
            s.errorMessage = message;
        });
        co_return false;
    }
    const SupplierResponse saved = reply.data();
    update([&](SupplierFormState& s) {
        s.isLoading = false;
        // Both arguments go into one arg() call, which fills the marks in a single pass, so a
        // supplier name that itself contains "%2" stays as it is. The name is the one the server
        // returned, not the one sent.
        s.successMessage = QStringLiteral("Supplier \"%1\" %2")
                               .arg(saved.name, id ? QStringLiteral("updated successfully")
                                                   : QStringLiteral("added successfully"));
        s.savedSupplier = saved;
    });
    co_return true;
}

QCoro::Task<bool> SupplierFormNotifier::deleteSupplier(QString id)
{
    const Guarded<SupplierFormNotifier> self(this);
    update([](SupplierFormState& s) {
        s.isLoading = true;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    Result<void> reply = co_await settled(m_sources.remove(id));
    if (!self)
        co_return false;
    // savedSupplier is left alone, so after a deletion it still holds the result of the last add
    // or update.
    update([&](SupplierFormState& s) {
        s.isLoading = false;
        if (reply.isSuccess())
            s.successMessage = QStringLiteral("Supplier deleted");
        else
            s.errorMessage = reply.failure().message;
    });
    co_return reply.isSuccess();
}

} // namespace kelvora
