#pragma once

#include "core/container/provider_container.h"
#include "core/result.h"
#include "models/supplier.h"
#include "services/api_client.h"

#include <QCoro/QCoroTask>

#include <stdexcept>
#include <vector>

namespace kelvora {

// The records of a list reply: a bare list, or an object holding it under `items` (none when it has
// none). Throws for another shape and for a record that cannot be read; `of` names what the list holds
// in the first message ("the reply holds no list of purchases").
template <class T>
std::vector<T> readRecordList(const json& data, const char* of = nullptr)
{
    const json* list = &data;
    if (data.is_object()) {
        list = jsonField(data, "items");
        if (!list || list->is_null())
            return {};
    }
    if (!list->is_array())
        throw std::runtime_error(of ? std::string("the reply holds no list of ") + of : "the reply holds no list");
    std::vector<T> records;
    records.reserve(list->size());
    for (const json& element : *list) {
        if (!element.is_object())
            throw std::runtime_error("an element of the list is not an object");
        records.push_back(T::fromJson(element));
    }
    return records;
}

// The purchase form's pick lists (the first 100 suppliers, manufacturers and categories, in the server's
// order) and the creation of a supplier from the form. Keeps nothing: every call asks the server again.
class MasterDataRepository {
public:
    static constexpr int pageSize = 100;

    explicit MasterDataRepository(ApiClient& api) : m_api(api) {}

    QCoro::Task<Result<std::vector<Supplier>>> getSuppliers();
    QCoro::Task<Result<std::vector<ManufacturerItem>>> getManufacturers();
    QCoro::Task<Result<std::vector<CategoryItem>>> getCategories();
    QCoro::Task<Result<Supplier>> createSupplier(SupplierDetails details);

private:
    ApiClient& m_api;
};

inline const Provider<MasterDataRepository> masterDataRepositoryProvider{
    QStringLiteral("masterDataRepository"),
    [](Ref& ref) { return std::make_unique<MasterDataRepository>(ref.watch(httpClientProvider)); }};

} // namespace kelvora
