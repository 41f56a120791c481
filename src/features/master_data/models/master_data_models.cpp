/*
 * Converts between the service's JSON and the master data structs. Reading checks that the value
 * is an object first, then takes each field with its own strictness: texts and times fall back to
 * a default, while a flag or count of the wrong kind throws. Writing follows two rules: a create
 * leaves out its empty optional texts, and an update leaves out only the members that are unset,
 * so it can still send an empty text.
 */
#include "features/master_data/models/master_data_models.h"

#include "core/clock.h"
#include "services/master_data_service.h"

#include <stdexcept>

namespace kelvora {

namespace {

// `what` opens the error text, so an array read as a category fails with "A category is not an
// object".
void requireObject(const json& o, const char* what)
{
    if (!o.is_object())
        throw std::runtime_error(std::string(what) + " is not an object");
}

// Each call that falls back reads the clock itself, so an entry lacking both times may get two
// slightly different ones.
QDateTime moment(const json& o, std::string_view key)
{
    const auto text = readOptAnyText(o, key);
    if (auto read = text ? parseIsoDateTime(*text) : std::nullopt)
        return *std::move(read);
    return Clock::now();
}

// Writes `value` under `key` when set (an empty text too).
void optionalText(json& j, const char* key, const std::optional<QString>& value)
{
    if (value)
        j[key] = ss(*value);
}

// Only a zero-length text is left out; one made of spaces is still written.
void nonEmptyText(json& j, const char* key, const QString& value)
{
    if (!value.isEmpty())
        j[key] = ss(value);
}

} // namespace

ManufacturerResponse ManufacturerResponse::fromJson(const json& o)
{
    requireObject(o, "A manufacturer");
    ManufacturerResponse m;
    m.id = readAnyText(o, "id");
    m.name = readAnyText(o, "name");
    m.contactPerson = readAnyText(o, "contactPerson");
    m.phone = readAnyText(o, "phone");
    m.email = readAnyText(o, "email");
    m.address = readAnyText(o, "address");
    m.isActive = strictOptFlag(o, "isActive").value_or(true);
    m.medicineCount = strictOptInt(o, "medicineCount").value_or(0);
    m.createdAt = moment(o, "createdAt");
    m.updatedAt = moment(o, "updatedAt");
    return m;
}

CategoryResponse CategoryResponse::fromJson(const json& o)
{
    requireObject(o, "A category");
    CategoryResponse c;
    c.id = readAnyText(o, "id");
    c.name = readAnyText(o, "name");
    c.description = readAnyText(o, "description");
    c.isActive = strictOptFlag(o, "isActive").value_or(true);
    c.medicineCount = strictOptInt(o, "medicineCount").value_or(0);
    c.createdAt = moment(o, "createdAt");
    c.updatedAt = moment(o, "updatedAt");
    return c;
}

json AddManufacturerRequest::toJson() const
{
    json j = json::object();
    j["name"] = ss(name);
    nonEmptyText(j, "contactPerson", contactPerson);
    nonEmptyText(j, "phone", phone);
    nonEmptyText(j, "email", email);
    nonEmptyText(j, "address", address);
    return j;
}

json UpdateManufacturerRequest::toJson() const
{
    json j = json::object();
    optionalText(j, "name", name);
    optionalText(j, "contactPerson", contactPerson);
    optionalText(j, "phone", phone);
    optionalText(j, "email", email);
    optionalText(j, "address", address);
    if (isActive)
        j["isActive"] = *isActive;
    return j;
}

json AddCategoryRequest::toJson() const
{
    json j = json::object();
    j["name"] = ss(name);
    nonEmptyText(j, "description", description);
    return j;
}

json UpdateCategoryRequest::toJson() const
{
    // Starting from an object makes a request with nothing set come out as {} and not as null.
    json j = json::object();
    optionalText(j, "name", name);
    optionalText(j, "description", description);
    if (isActive)
        j["isActive"] = *isActive;
    return j;
}

template <class T>
PaginatedResult<T> PaginatedResult<T>::fromJson(const json& body, int askedPage)
{
    requireObject(body, "The page");
    PaginatedResult<T> page;
    page.items = readRecordList<T>(body, "entries");
    page.total = strictOptInt(body, "total").value_or(0);
    // A reply to a request for page 3 that names no page counts as page 3.
    page.page = strictOptInt(body, "page").value_or(askedPage);
    page.totalPages = strictOptInt(body, "totalPages").value_or(0);
    return page;
}

// The template's body is visible only in this source, so each entry type needs its instantiation
// here; a further type without one would fail to link.
template struct PaginatedResult<ManufacturerResponse>;
template struct PaginatedResult<CategoryResponse>;

} // namespace kelvora
