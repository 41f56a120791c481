/*
 * Turns calls to the server's inventory endpoints into Result values. A typical method builds a
 * path and query or body, awaits the shared client, checks the status, and hands back the JSON or
 * records read from it; an ApiError becomes a Failure with a text for the user. The medicine list
 * takes a longer way, through medicinePage, where local billing settings replace the server's
 * values. Deletes go to the server first and reach the local database after it has agreed. The
 * service keeps no data of its own, just the client reference and a function that finds the
 * current database.
 */
#include "services/inventory_service.h"

#include "core/background_jobs.h"
#include "services/database_service.h"
#include "services/master_data_service.h"

#include <QPointer>
#include <QSet>

#include <stdexcept>

namespace kelvora {

// The service holds a plain reference to the client, so the client is watched as a dependency. The
// database is instead read from the container at the moment of use, which is why the lambda
// captures the container and not a database pointer.
const Provider<InventoryService> inventoryServiceProvider{QStringLiteral("inventoryService"), [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    return std::make_unique<InventoryService>(ref.watch(httpClientProvider), [container]() -> DatabaseService* {
        return &container->read(databaseServiceProvider);
    });
}};

namespace {

Failure networkFailure(const ApiError& e, const QString& fixed)
{
    // The error's own message wins; the fixed text is used when that message is empty. No status
    // code is attached.
    return Failure(e.message().isEmpty() ? fixed : e.message());
}

// For the calls whose server message is worth more than the client's own text.
Failure networkFailureWithServerMessage(const ApiError& e, const QString& fixed)
{
    // An error may come without a response, for example when no connection was made, so the
    // pointer is tested before the body. A missing or null "message" falls through to the client's
    // text.
    if (e.response() && e.response()->data.is_object())
        if (const json* m = jsonField(e.response()->data, "message"); m && !m->is_null())
            return Failure(jsonText(*m));
    return networkFailure(e, fixed);
}

// A record read from a reply, or a failure with `failed` and what could not be read.
template <class T>
Result<T> recordOf(const Result<json>& reply, const QString& failed)
{
    // An earlier failure is passed on as it is, so its text and status code reach the caller
    // unchanged.
    if (reply.isFailure())
        return reply.failure();
    try {
        return Success{T::fromJson(reply.data())};
    } catch (const std::exception& e) {
        // Reading errors become part of the text, as in "Failed to add supplier: " followed by
        // what the exception says.
        return Failure(failed + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

// The first 200 records of a quick master data list: suppliers come as a page, manufacturers and
// categories as a bare list.
template <class T>
QCoro::Task<Result<std::vector<T>>> fetchRecords(ApiClient& api, ApiPath path, QString failed, QString networkText)
{
    // One request is made and no further page is asked for, so 200 is also the most this asks the
    // server for.
    ApiQuery q;
    q.add(QStringLiteral("pageSize"), QStringLiteral("200"));
    try {
        const ApiResponse r = co_await api.get(path, q);
        if (r.statusCode != 200)
            co_return Failure(failed, r.statusCode);
        // The inner try keeps a reply that cannot be read apart from a failed call: the first
        // reports the record error after `failed`, the second goes to the outer handler and its
        // network text.
        try {
            std::vector<T> records = readRecordList<T>(r.data);
            co_return Success{std::move(records)};
        } catch (const std::exception& e) {
            co_return Failure(failed + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    } catch (const ApiError& e) {
        co_return networkFailure(e, networkText);
    }
}

} // namespace

// Reads a page leniently where members are absent and strictly where they have the wrong type.
// Missing or null items leave an empty list and a missing total leaves 0, while items of another
// type or a total that is no integer throw std::runtime_error.
PaginatedMedicinesDto PaginatedMedicinesDto::fromJson(json body)
{
    PaginatedMedicinesDto page;
    if (body.is_object())
        if (const auto items = body.find("items"); items != body.end() && !items->is_null()) {
            if (!items->is_array())
                throw std::runtime_error("items is not a list");
            page.items = std::move(*items);
        }
    const json* total = jsonField(body, "total");
    // The count is accepted under either name, "total" first. A null "total" counts as absent, so
    // {"total": null, "totalCount": 42} gives 42.
    if (!total || total->is_null())
        total = jsonField(body, "totalCount");
    if (total && !total->is_null()) {
        // Checked before get, which would convert a fraction silently: 12.5 is refused here
        // instead of becoming 12.
        if (!total->is_number_integer())
            throw std::runtime_error("total is not a whole number");
        page.total = total->get<qint64>();
    }
    return page;
}

// A count for which strictOptInt yields no value is shown as 0, so a reply that lacks some counts
// still gives a usable record.
DashboardStatsDto DashboardStatsDto::fromJson(const json& b)
{
    DashboardStatsDto s;
    s.totalMedicines = strictOptInt(b, "totalMedicines").value_or(0);
    s.lowStockCount = strictOptInt(b, "lowStockCount").value_or(0);
    s.zeroStockCount = strictOptInt(b, "zeroStockCount").value_or(0);
    s.expiringSoonCount = strictOptInt(b, "expiringSoonCount").value_or(0);
    s.expiredCount = strictOptInt(b, "expiredCount").value_or(0);
    s.generalScheduleCount = strictOptInt(b, "generalScheduleCount").value_or(0);
    s.scheduleHCount = strictOptInt(b, "scheduleHCount").value_or(0);
    s.scheduleH1Count = strictOptInt(b, "scheduleH1Count").value_or(0);
    s.scheduleXCount = strictOptInt(b, "scheduleXCount").value_or(0);
    return s;
}

// Looks for the most specific text in a refused reply: plain text or a JSON string first, then the
// field messages under "errors", then "message", then "title". The fallback is returned when none
// of these is there.
QString InventoryService::extractErrorMessage(const ApiResponse& reply, const QString& fallback)
{
    if (reply.body.isEmpty())
        return fallback;
    if (!reply.isJson) {
        const QString text = reply.text();
        return text.isEmpty() ? fallback : text;
    }
    const json& body = reply.data;
    if (body.is_string()) {
        const QString text = QString::fromStdString(body.get<std::string>());
        return text.isEmpty() ? fallback : text;
    }
    if (!body.is_object())
        return fallback;
    // Expects an object that maps field names to lists of messages. {"Name": ["Required"],
    // "Price": ["Too low"]} gives the two messages joined with "; "; the field names are dropped,
    // and values that are not lists are skipped.
    if (const json* errors = jsonField(body, "errors"); errors && errors->is_object()) {
        QStringList texts;
        for (const auto& [field, messages] : errors->items())
            if (messages.is_array())
                for (const json& m : messages)
                    texts << jsonText(m);
        // An empty "errors" object must not end the search with an empty text, so the general
        // members below still get their turn.
        if (!texts.isEmpty())
            return texts.join(QStringLiteral("; "));
    }
    for (const char* key : {"message", "title"})
        if (const json* v = jsonField(body, key); v && !v->is_null())
            return jsonText(*v);
    return fallback;
}

// Works in three passes: collect the ids of the items, keep those that the settings allow, then
// write the flag. Both sides are compared as text. With items a and b and settings rows a = 1 and
// c = 1, a becomes true, b becomes false and c is ignored.
void InventoryService::applyAllowBilling(json& items, const Rows& settings)
{
    if (!items.is_array())
        return;
    // Only the ids of this reply are looked up among the settings (thousands of rows on a large store).
    QSet<QString> ids;
    ids.reserve(qsizetype(items.size()));
    for (const json& item : items)
        if (item.is_object())
            ids.insert(jsonText(item.value("id", json())));
    QSet<QString> allowed;
    const QString idKey = QStringLiteral("id"), allowKey = QStringLiteral("allowBilling");
    for (const Row& row : settings) {
        const QString id = row.value(idKey).toString();
        // The value is tested here as well, so rows that were not filtered by the query in
        // medicinePage give the same result.
        if (ids.contains(id) && row.value(allowKey).toInt() == 1)
            allowed.insert(id);
    }
    for (json& item : items)
        if (item.is_object())
            item["allowBilling"] = allowed.contains(jsonText(item.value("id", json())));
}

QCoro::Task<PaginatedMedicinesDto> InventoryService::medicinePage(json body, DatabaseService* db)
{
    // This machine's billing permission wins over the server's value; a missing row is "not allowed".
    // The settings are read on the database worker; laying them over the items runs on the background
    // pool, where the settings are also freed (thousands of rows on a large store, whatever the page's
    // length): the window's part is the hand-over.
    if (db && body.is_object() && body.contains("items")) {
        // Shared ownership keeps the items alive for the background job and still reachable here
        // if the query or the job fails. Until they are put back below, body["items"] holds a
        // moved-from value.
        auto items = std::make_shared<json>(std::move(body["items"]));
        try {
            Rows rows = co_await db->rawQuery(QStringLiteral("SELECT id, allowBilling FROM inventory_local_settings WHERE allowBilling = 1"));
            // The rows are moved into the job and the lambda is mutable so that it can change and
            // release them. Its own handler keeps an overlay error inside the job, so the release
            // below it still runs.
            auto overlay = [items, rows = std::move(rows)]() mutable {
                try {
                    applyAllowBilling(*items, rows);
                } catch (...) {
                    // the server's values stay
                }
                rows = Rows();
            };
            // The job works on the same items as this coroutine, so they may be moved back only
            // after it has finished.
            co_await inBackground(std::move(overlay));
        } catch (...) {
            // the server's values stay
        }
        // Reached after success and after failure alike. Skipping it on an error would lose the
        // server's list.
        body["items"] = std::move(*items);
    }
    // Outside the try on purpose of the contract: a malformed page throws to the awaiting caller,
    // while trouble with the local settings does not.
    PaginatedMedicinesDto page = PaginatedMedicinesDto::fromJson(std::move(body));
    co_return page;
}

namespace {

// The list's query. Built outside the coroutine: its table of flags lives on this function's stack,
// never on a coroutine's, where clang's sanitizer saw it read after its scope once the call resumed.
ApiQuery medicineQuery(int page, int pageSize, const MedicineFilters& f)
{
    // Page and page size are sent on each call; filters that are empty or off are left out
    // altogether.
    ApiQuery q;
    q.add(QStringLiteral("page"), QString::number(page)).add(QStringLiteral("pageSize"), QString::number(pageSize));
    if (!f.search.isEmpty())
        q.add(QStringLiteral("search"), f.search);
    if (!f.schedule.isEmpty())
        q.add(QStringLiteral("schedule"), f.schedule);
    const std::pair<const char*, bool> flags[] = {{"lowStockOnly", f.lowStockOnly}, {"zeroStockOnly", f.zeroStockOnly},
                                                  {"expiringOnly", f.expiringOnly}, {"expiredOnly", f.expiredOnly},
                                                  {"activeOnly", f.activeOnly},     {"nonExpiredOnly", f.nonExpiredOnly}};
    // With lowStockOnly and activeOnly set, this adds lowStockOnly=true and activeOnly=true. The
    // other flags are not sent as false.
    for (const auto& [key, on] : flags)
        if (on)
            q.add(QString::fromLatin1(key), QStringLiteral("true"));
    // The pattern carries milliseconds but no zone or offset, so the clock time is sent as the
    // value holds it. getDashboardStats uses the same pattern for the same parameter.
    if (f.hideZeroAndExpiredBefore)
        q.add(QStringLiteral("hideZeroAndExpiredBefore"),
              f.hideZeroAndExpiredBefore->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    return q;
}

} // namespace

QCoro::Task<Result<PaginatedMedicinesDto>> InventoryService::getMedicines(int page, int pageSize, MedicineFilters f)
{
    ApiQuery q = medicineQuery(page, pageSize, f);
    // Declared outside the try so that the handler covers the network call alone and the page is
    // built after it.
    ApiResponse r;
    try {
        r = co_await m_api.get(ApiPath("/api/medicine"), q);
    } catch (const ApiError& e) {
        co_return networkFailure(e, QStringLiteral("Network error fetching medicines"));
    }
    // A 200 without data is a failure as well, and the Failure then carries the code 200.
    if (r.statusCode != 200 || r.data.is_null())
        co_return Failure(QStringLiteral("Failed to load medicines"), r.statusCode);
    // Calling an empty std::function would throw, hence the test. A null database skips the
    // overlay and keeps the server's flags. Exceptions from reading the page leave this task as
    // exceptions, not as a Failure.
    PaginatedMedicinesDto result = co_await medicinePage(std::move(r.data), m_database ? m_database() : nullptr);
    co_return Success{std::move(result)};
}

QCoro::Task<Result<DashboardStatsDto>> InventoryService::getDashboardStats(std::optional<QDateTime> hideBefore)
{
    ApiQuery q;
    // Without a cut-off time the parameter is left out and the query stays empty.
    if (hideBefore)
        q.add(QStringLiteral("hideZeroAndExpiredBefore"), hideBefore->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    try {
        const ApiResponse r = co_await m_api.get(ApiPath("/api/dashboard"), q);
        if (r.statusCode != 200 || r.data.is_null())
            co_return Failure(QStringLiteral("Failed to load stats"), r.statusCode);
        DashboardStatsDto stats = DashboardStatsDto::fromJson(r.data);
        co_return Success{std::move(stats)};
    } catch (const ApiError& e) {
        co_return networkFailure(e, QStringLiteral("Network error fetching stats"));
    }
}

QCoro::Task<Result<MedicineListItemDto>> InventoryService::getMedicineById(QString id)
{
    // Fetching and reading are separate steps: getMedicineRecord reports network, status and shape
    // failures, and recordOf adds those of turning the object into the record.
    const Result<json> record = co_await getMedicineRecord(std::move(id));
    if (record.isFailure())
        co_return record.failure();
    co_return recordOf<MedicineListItemDto>(record, QStringLiteral("Failed to load medicine details"));
}

QCoro::Task<Result<json>> InventoryService::getMedicineRecord(QString id)
{
    const ApiPath path = ApiPath("/api/medicine") / id;
    const QString failed = QStringLiteral("Failed to load medicine details");
    try {
        const ApiResponse r = co_await m_api.get(path);
        if (r.statusCode != 200)
            co_return Failure(failed, r.statusCode);
        // Readers of the record look up members by name, so a list, a string or null is turned
        // away here even with status 200.
        if (!r.data.is_object())
            co_return Failure(failed + QStringLiteral(": the reply is not a medicine"), r.statusCode);
        co_return Success{r.data};
    } catch (const ApiError& e) {
        co_return networkFailure(e, QStringLiteral("Network error fetching medicine details"));
    }
}

// The common path of create, update and patch. `accepted` lists the statuses that count as success
// for the method at hand. The local database is not touched, so a changed medicine reaches the
// local copy by some other way than this call.
QCoro::Task<Result<json>> InventoryService::writeMedicine(QByteArray method, ApiPath path, json body, QList<int> accepted,
                                                          QString fallback, QString networkText)
{
    ApiRequest request;
    request.method = method;
    request.path = path;
    request.body = std::move(body);
    try {
        const ApiResponse r = co_await m_api.send(request);
        // A refusal that comes back as a reply gets its text from extractErrorMessage; one that is
        // thrown as an ApiError gets it from the handler below. Both prefer the server's words.
        if (!accepted.contains(r.statusCode))
            co_return Failure(extractErrorMessage(r, fallback), r.statusCode);
        // Callers can treat the data as an object even after an answer without a body, where null
        // would need a test of its own.
        json data = r.data.is_null() ? json::object() : r.data;
        co_return Success{std::move(data)};
    } catch (const ApiError& e) {
        co_return networkFailureWithServerMessage(e, networkText);
    }
}

QCoro::Task<Result<json>> InventoryService::createMedicine(json body)
{
    // A new medicine may be answered with 200 or 201; 204 is not accepted here, unlike for the two
    // updates below.
    auto task = writeMedicine("POST", ApiPath("/api/medicine"), std::move(body), QList<int>{200, 201},
                                     QStringLiteral("Failed to create medicine"), QStringLiteral("Network error creating medicine"));
    Result<json> result = co_await task;
    co_return result;
}

QCoro::Task<Result<json>> InventoryService::updateMedicine(QString id, json body)
{
    auto task = writeMedicine("PUT", ApiPath("/api/medicine") / id, std::move(body), QList<int>{200, 204},
                                     QStringLiteral("Failed to update medicine"), QStringLiteral("Network error updating medicine"));
    Result<json> result = co_await task;
    co_return result;
}

QCoro::Task<Result<json>> InventoryService::patchMedicine(QString id, json body)
{
    // Differs from updateMedicine in the HTTP method and the texts; accepted statuses and error
    // handling are the same.
    auto task = writeMedicine("PATCH", ApiPath("/api/medicine") / id, std::move(body), QList<int>{200, 204},
                                     QStringLiteral("Failed to patch medicine"), QStringLiteral("Network error patching medicine"));
    Result<json> result = co_await task;
    co_return result;
}

// Deletes on the server first. If the call fails or is refused, the method returns before the
// local step, so the local row stays as long as the server still has the medicine.
QCoro::Task<Result<bool>> InventoryService::deleteMedicine(QString id)
{
    const ApiPath path = ApiPath("/api/medicine") / id;
    ApiResponse r;
    try {
        r = co_await m_api.del(path);
    } catch (const ApiError& e) {
        co_return networkFailure(e, QStringLiteral("Network error deleting medicine"));
    }
    if (r.statusCode != 200 && r.statusCode != 204)
        co_return Failure(QStringLiteral("Failed to delete medicine"), r.statusCode);
    // The server's answer decides the result: an error in the local delete is swallowed and the
    // caller still gets true. The database is looked up after the network wait, so it is the one
    // current by then.
    try {
        if (DatabaseService* db = m_database ? m_database() : nullptr)
            co_await db->deleteInventoryItem(id);
    } catch (...) {
    }
    co_return Success{true};
}

QCoro::Task<Result<bool>> InventoryService::bulkDeleteMedicines(QStringList ids)
{
    // The ids travel in one request as a bare JSON array, such as ["a", "b"]. An empty list is
    // sent too, as [].
    json body = json::array();
    for (const QString& id : ids)
        body.push_back(id.toStdString());
    ApiResponse r;
    try {
        r = co_await m_api.post(ApiPath("/api/medicine/bulk-delete"), body);
    } catch (const ApiError& e) {
        co_return networkFailure(e, QStringLiteral("Network error deleting medicines"));
    }
    if (r.statusCode != 200 && r.statusCode != 204)
        co_return Failure(QStringLiteral("Failed to bulk delete medicines"), r.statusCode);
    // The local rows go one by one with the try inside the loop, so an error on one id does not
    // keep the others from being deleted. The database is looked up again on each turn because it
    // may be replaced during an await.
    for (const QString& id : ids) {
        try {
            if (DatabaseService* db = m_database ? m_database() : nullptr)
                co_await db->deleteInventoryItem(id);
        } catch (...) {
        }
    }
    co_return Success{true};
}

QCoro::Task<Result<json>> InventoryService::getAdjustments(int page)
{
    ApiQuery q;
    // The page size is fixed at 50; callers choose just the page.
    q.add(QStringLiteral("page"), QString::number(page)).add(QStringLiteral("pageSize"), QStringLiteral("50"));
    try {
        const ApiResponse r = co_await m_api.get(ApiPath("/api/stockadjustment"), q);
        if (r.statusCode != 200)
            co_return Failure(QStringLiteral("Failed to fetch adjustments"), r.statusCode);
        json data = r.data;
        co_return Success{std::move(data)};
    } catch (const ApiError& e) {
        // The server's message is used when the error carries a response. A reply that returns
        // normally with another status than 200 gets the fixed text instead.
        co_return networkFailureWithServerMessage(e, QStringLiteral("Network error fetching adjustments"));
    }
}

QCoro::Task<Result<json>> InventoryService::addAdjustment(json body)
{
    try {
        const ApiResponse r = co_await m_api.post(ApiPath("/api/stockadjustment"), body);
        if (r.statusCode != 200 && r.statusCode != 201)
            co_return Failure(QStringLiteral("Failed to add adjustment"), r.statusCode);
        // Handed on as received: null stays null here, whereas writeMedicine turns it into an
        // empty object.
        json data = r.data;
        co_return Success{std::move(data)};
    } catch (const ApiError& e) {
        co_return networkFailureWithServerMessage(e, QStringLiteral("Network error adding adjustment"));
    }
}

QCoro::Task<Result<std::vector<Supplier>>> InventoryService::getSuppliers()
{
    // Not a coroutine itself: it returns the task of fetchRecords, which holds its path and texts
    // by value. The client is passed by reference and has to outlive the task. The two lists below
    // work the same way.
    return fetchRecords<Supplier>(m_api, ApiPath("/api/supplier"), QStringLiteral("Failed to load suppliers"),
                                  QStringLiteral("Network error fetching suppliers"));
}

QCoro::Task<Result<std::vector<ManufacturerItem>>> InventoryService::getManufacturers()
{
    return fetchRecords<ManufacturerItem>(m_api, ApiPath("/api/manufacturer"), QStringLiteral("Failed to load manufacturers"),
                                          QStringLiteral("Network error fetching manufacturers"));
}

QCoro::Task<Result<std::vector<CategoryItem>>> InventoryService::getCategories()
{
    return fetchRecords<CategoryItem>(m_api, ApiPath("/api/category"), QStringLiteral("Failed to load categories"),
                                      QStringLiteral("Network error fetching categories"));
}

// Posts {"name": ...} to the given path and returns the raw reply, which the three add methods
// below turn into their record types. A 200 or 201 whose body is not such a record therefore
// passes here and fails in recordOf.
QCoro::Task<Result<json>> InventoryService::addNamed(ApiPath path, QString name, QString fallback, QString networkText)
{
    json body = json::object();
    body["name"] = name.toStdString();
    try {
        const ApiResponse r = co_await m_api.post(path, body);
        if (r.statusCode != 200 && r.statusCode != 201)
            co_return Failure(fallback, r.statusCode);
        json data = r.data;
        co_return Success{std::move(data)};
    } catch (const ApiError& e) {
        co_return networkFailure(e, networkText);
    }
}

QCoro::Task<Result<Supplier>> InventoryService::addSupplier(QString name)
{
    // One text serves two failures: a refused request, with its status code, and a created record
    // that cannot be read, with the reason appended.
    const QString failed = QStringLiteral("Failed to add supplier");
    auto task = addNamed(ApiPath("/api/supplier"), name, failed, QStringLiteral("Network error adding supplier"));
    const Result<json> result = co_await task;
    co_return recordOf<Supplier>(result, failed);
}

QCoro::Task<Result<ManufacturerItem>> InventoryService::addManufacturer(QString name)
{
    const QString failed = QStringLiteral("Failed to add manufacturer");
    auto task = addNamed(ApiPath("/api/manufacturer"), name, failed, QStringLiteral("Network error adding manufacturer"));
    const Result<json> result = co_await task;
    // A failure from addNamed passes through recordOf untouched, so no separate check is needed
    // before this line.
    co_return recordOf<ManufacturerItem>(result, failed);
}

QCoro::Task<Result<CategoryItem>> InventoryService::addCategory(QString name)
{
    const QString failed = QStringLiteral("Failed to add category");
    auto task = addNamed(ApiPath("/api/category"), name, failed, QStringLiteral("Network error adding category"));
    const Result<json> result = co_await task;
    co_return recordOf<CategoryItem>(result, failed);
}

// Asks for the whole list in one request, without paging, and returns it as JSON for the caller to
// read.
QCoro::Task<Result<json>> InventoryService::exportAllMasterDrugs()
{
    try {
        const ApiResponse r = co_await m_api.get(ApiPath("/api/master-drugs/export"));
        if (r.statusCode != 200)
            co_return Failure(QStringLiteral("Failed to export master drugs"), r.statusCode);
        // This exception is not an ApiError, so it passes the handler below and reaches the
        // awaiting caller; network errors and other statuses come back as a Failure.
        if (!r.data.is_array())
            throw std::runtime_error("The master drug list is not a list");
        json drugs = r.data;
        co_return Success{std::move(drugs)};
    } catch (const ApiError& e) {
        co_return networkFailure(e, QStringLiteral("Network error exporting master drugs"));
    }
}

} // namespace kelvora
