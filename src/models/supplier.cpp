/*
 * Moves suppliers and the two pick lists between JSON and records. A known supplier is written
 * with all its keys, unset ones as null, while the details of a new supplier leave out what was
 * not typed.
 */
#include "models/supplier.h"

namespace kelvora {

Supplier Supplier::fromJson(const json& o)
{
    Supplier s;
    // The one member that throws: suppliers are compared by id alone, so one without an id could
    // not be told apart.
    s.id = requiredText(o, "id");
    s.name = readString(o, "name");
    s.phone = readOptString(o, "phone");
    s.email = readOptString(o, "email");
    s.gstNumber = readOptString(o, "gstNumber");
    s.address = readOptString(o, "address");
    s.city = readOptString(o, "city");
    s.state = readOptString(o, "state");
    return s;
}

json Supplier::toJson() const
{
    json j = json::object();
    j["id"] = ss(id);
    j["name"] = ss(name);
    j["phone"] = jsonTextOrNull(phone);
    j["email"] = jsonTextOrNull(email);
    j["gstNumber"] = jsonTextOrNull(gstNumber);
    j["address"] = jsonTextOrNull(address);
    j["city"] = jsonTextOrNull(city);
    j["state"] = jsonTextOrNull(state);
    return j;
}

json SupplierDetails::toJson() const
{
    json j = json::object();
    j["name"] = ss(name);
    // Pairs each key with a pointer to its member, valid for this call. A further optional text
    // needs only another row here.
    const std::pair<const char*, const QString*> rest[] = {
        {"phone", &phone},
        {"email", &email},
        {"gstNumber", &gstNumber},
        {"address", &address},
        {"state", &state},
        {"stateCode", &stateCode},
        {"businessName", &businessName},
        {"aadharNumber", &aadharNumber},
        {"panNumber", &panNumber},
        {"drugLicenceNumber", &drugLicenceNumber},
        {"foodLicenceNumber", &foodLicenceNumber},
    };
    for (const auto& [key, value] : rest) {
        if (!value->isEmpty())
            j[key] = ss(*value);
    }
    return j;
}

ManufacturerItem ManufacturerItem::fromJson(const json& o)
{
    // Filled by position, so the order must match the struct's fields. A missing id becomes "",
    // and two such entries compare equal.
    return ManufacturerItem{readString(o, "id"), readString(o, "name")};
}

CategoryItem CategoryItem::fromJson(const json& o)
{
    return CategoryItem{readString(o, "id"), readString(o, "name")};
}

} // namespace kelvora
