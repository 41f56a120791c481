/*
 * Loads the supplier, manufacturer and category lists from the server and creates suppliers. The
 * three list calls share fetchList(), which differs only in record type, path and messages. Bad
 * statuses, unreadable records and ApiError exceptions all come back as a Failure with a text, so
 * callers look at the result instead of catching these.
 */
#include "services/master_data_service.h"

namespace kelvora {

namespace {

bool hasBody(const ApiResponse& r)
{
    return r.isJson && !r.data.is_null();
}

// Asks for page 1 only, so the list holds at most what the server puts in that page. The path and
// texts are taken by value because the coroutine may still need them after the caller's
// temporaries are gone; the ApiClient is a reference and must outlive the task.
template <class T>
QCoro::Task<Result<std::vector<T>>> fetchList(ApiClient& api, ApiPath path, QString failed, QString networkError)
{
    const ApiQuery query{{QStringLiteral("page"), QStringLiteral("1")},
                         {QStringLiteral("pageSize"), QString::number(MasterDataRepository::pageSize)}};
    try {
        const ApiResponse r = co_await api.get(path, query);
        if (r.statusCode != 200 || !hasBody(r))
            co_return Failure(failed, r.statusCode);
        // Errors while reading the records are caught apart from ApiError, so that their text is
        // added to the message.
        try {
            std::vector<T> records = readRecordList<T>(r.data);
            co_return Success{std::move(records)};
        } catch (const std::exception& e) {
            co_return Failure(failed + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    } catch (const ApiError& e) {
        co_return Failure(e.message().isEmpty() ? networkError : e.message());
    }
}

// The text form of the body's `message`, when the body is an object that has one.
std::optional<QString> bodyMessage(const ApiResponse& r)
{
    if (!r.isJson || !r.data.is_object())
        return std::nullopt;
    return readOptAnyText(r.data, "message");
}

} // namespace

QCoro::Task<Result<std::vector<Supplier>>> MasterDataRepository::getSuppliers()
{
    return fetchList<Supplier>(m_api, ApiPath("/api/supplier"), QStringLiteral("Failed to load suppliers"),
                               QStringLiteral("Network error loading suppliers"));
}

QCoro::Task<Result<std::vector<ManufacturerItem>>> MasterDataRepository::getManufacturers()
{
    return fetchList<ManufacturerItem>(m_api, ApiPath("/api/manufacturer"),
                                       QStringLiteral("Failed to load manufacturers"),
                                       QStringLiteral("Network error loading manufacturers"));
}

QCoro::Task<Result<std::vector<CategoryItem>>> MasterDataRepository::getCategories()
{
    return fetchList<CategoryItem>(m_api, ApiPath("/api/category"), QStringLiteral("Failed to load categories"),
                                   QStringLiteral("Network error loading categories"));
}

QCoro::Task<Result<Supplier>> MasterDataRepository::createSupplier(SupplierDetails details)
{
    const QString failed = QStringLiteral("Failed to create supplier");
    const json body = details.toJson();
    try {
        const ApiResponse r = co_await m_api.post(ApiPath("/api/supplier"), body);
        // The body is needed even on success, because the returned supplier is read from it and
        // not from the details sent.
        if ((r.statusCode != 200 && r.statusCode != 201) || !hasBody(r))
            co_return Failure(bodyMessage(r).value_or(failed), r.statusCode);
        try {
            Supplier created = Supplier::fromJson(r.data);
            co_return Success{std::move(created)};
        } catch (const std::exception& e) {
            co_return Failure(failed + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    } catch (const ApiError& e) {
        // The server's own message comes first, then the exception's text, then the fixed one.
        std::optional<QString> text = e.response() ? bodyMessage(*e.response()) : std::nullopt;
        if (!text && !e.message().isEmpty())
            text = e.message();
        co_return Failure(text.value_or(QStringLiteral("Network error creating supplier")));
    }
}

} // namespace kelvora
