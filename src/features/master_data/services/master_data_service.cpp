/*
 * Turns the calls for manufacturers and categories into HTTP requests and the replies into Result
 * values. Each public method picks only a path, an accepted status where one is needed and a
 * fallback text, then hands over to one of three shared coroutines: list, write or remove. These
 * await the client, check the status, read the JSON and turn an ApiError into a Failure, so a
 * caller tests the Result instead of catching that error. The client reference is the service's
 * only state, so calls do not depend on each other.
 */
#include "features/master_data/services/master_data_service.h"

#include <exception>

namespace kelvora {

// The service keeps a reference to the watched client, not a copy, so the client has to outlive
// it.
const Provider<MasterDataService> masterDataServiceProvider{QStringLiteral("masterDataService"), [](Ref& ref) {
    return std::make_unique<MasterDataService>(ref.watch(httpClientProvider));
}};

namespace {

const QString kNetworkError = QStringLiteral("Network error");
const ApiPath kManufacturers("/api/Manufacturer");
const ApiPath kCategories("/api/Category");

// Gives nullopt for a body that is not an object and for a missing or null `message`, so a caller
// can put its own text in with value_or. A reply of any shape can be passed in.
std::optional<QString> messageOf(const json& body)
{
    const json* message = body.is_object() ? jsonField(body, "message") : nullptr;
    if (!message || message->is_null())
        return std::nullopt;
    return jsonText(*message);
}

QString errorText(const ApiError& e)
{
    return e.message().isEmpty() ? kNetworkError : e.message();
}

// The response is tested first because an ApiError may carry none; then, or when its body has no
// message, the client's own text is used.
Failure writeFailure(const ApiError& e)
{
    if (e.response())
        if (auto message = messageOf(e.response()->data))
            return Failure(*message);
    return Failure(errorText(e));
}

} // namespace

// The parameters are taken by value because the coroutine is suspended during the request and must
// own what it still needs afterwards, such as `fixed`. The template can be defined here since only
// the methods below use it.
template <class T>
QCoro::Task<Result<PaginatedResult<T>>> MasterDataService::list(ApiPath path, int page, QString search, QString fixed)
{
    ApiQuery q;
    if (!search.isEmpty())
        q.add(QStringLiteral("search"), search);
    q.add(QStringLiteral("page"), QString::number(page)).add(QStringLiteral("pageSize"), QString::number(pageSize));
    try {
        const ApiResponse r = co_await m_api.get(path, q);
        // A 200 with a null body counts as a failure too, as there is no page to read from it.
        if (r.statusCode != 200 || r.data.is_null())
            co_return Failure(fixed, r.statusCode);
        // Reading has its own try block, so a body of the wrong form becomes a Failure with the
        // reply's status, while an ApiError from the request ends in the outer handler without
        // one.
        try {
            PaginatedResult<T> read = PaginatedResult<T>::fromJson(r.data, page);
            co_return Success{std::move(read)};
        } catch (const std::exception&) {
            co_return Failure(fixed, r.statusCode);
        }
    } catch (const ApiError& e) {
        // Unlike write and remove, this does not look into the error's response for a server
        // message.
        co_return Failure(errorText(e));
    }
}

// Shared by create and update. `accepted` is one exact status: a POST answered with 200 instead of
// 201 is a Failure, even with a readable body.
template <class T>
QCoro::Task<Result<T>> MasterDataService::write(QByteArray method, ApiPath path, json body, int accepted, QString fixed)
{
    try {
        ApiResponse r;
        // Any method other than "POST" is sent as a PATCH, so a further verb needs its own branch
        // here.
        if (method == "POST")
            r = co_await m_api.post(path, std::move(body));
        else
            r = co_await m_api.patch(path, std::move(body));
        if (r.statusCode != accepted || !r.data.is_object())
            co_return Failure(messageOf(r.data).value_or(fixed), r.statusCode);
        // The status was already accepted, so a failure here says only that the reply could not be
        // read, not that the server refused the change.
        try {
            T read = T::fromJson(r.data);
            co_return Success{std::move(read)};
        } catch (const std::exception&) {
            co_return Failure(fixed, r.statusCode);
        }
    } catch (const ApiError& e) {
        co_return writeFailure(e);
    }
}

// The body is read only for a failure message, so an empty 204 reply succeeds.
QCoro::Task<Result<void>> MasterDataService::remove(ApiPath path, QString fixed)
{
    try {
        const ApiResponse r = co_await m_api.del(path);
        if (r.statusCode != 200 && r.statusCode != 204)
            co_return Failure(messageOf(r.data).value_or(fixed), r.statusCode);
        co_return Success();
    } catch (const ApiError& e) {
        co_return writeFailure(e);
    }
}

QCoro::Task<Result<PaginatedResult<ManufacturerResponse>>> MasterDataService::getManufacturers(int page, QString search)
{
    return list<ManufacturerResponse>(kManufacturers, page, std::move(search),
                                      QStringLiteral("Failed to load manufacturers"));
}

QCoro::Task<Result<PaginatedResult<CategoryResponse>>> MasterDataService::getCategories(int page, QString search)
{
    return list<CategoryResponse>(kCategories, page, std::move(search), QStringLiteral("Failed to load categories"));
}

QCoro::Task<Result<ManufacturerResponse>> MasterDataService::createManufacturer(AddManufacturerRequest request)
{
    return write<ManufacturerResponse>("POST", kManufacturers, request.toJson(), 201,
                                       QStringLiteral("Failed to create manufacturer"));
}

QCoro::Task<Result<CategoryResponse>> MasterDataService::createCategory(AddCategoryRequest request)
{
    return write<CategoryResponse>("POST", kCategories, request.toJson(), 201,
                                   QStringLiteral("Failed to create category"));
}

QCoro::Task<Result<ManufacturerResponse>> MasterDataService::updateManufacturer(QString id,
                                                                               UpdateManufacturerRequest request)
{
    // The path is the collection's with the id appended: id "42" gives /api/Manufacturer/42. The
    // request is turned into JSON before the coroutine is called, so it need not outlive this
    // method.
    return write<ManufacturerResponse>("PATCH", kManufacturers / id, request.toJson(), 200,
                                       QStringLiteral("Failed to update manufacturer"));
}

QCoro::Task<Result<CategoryResponse>> MasterDataService::updateCategory(QString id, UpdateCategoryRequest request)
{
    return write<CategoryResponse>("PATCH", kCategories / id, request.toJson(), 200,
                                   QStringLiteral("Failed to update category"));
}

QCoro::Task<Result<void>> MasterDataService::deleteManufacturer(QString id)
{
    return remove(kManufacturers / id, QStringLiteral("Failed to delete manufacturer"));
}

QCoro::Task<Result<void>> MasterDataService::deleteCategory(QString id)
{
    return remove(kCategories / id, QStringLiteral("Failed to delete category"));
}

} // namespace kelvora
