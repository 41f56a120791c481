/*
 * Converts the settings records between JSON and C++ structs, field by field. The fromJson()
 * functions go through the shared readers, with extra steps for the invoice start number and the
 * active flag, where the form of the value matters. The toJson() functions build a fresh object:
 * plain members are written even when empty, while optional ones pass a presence test first.
 */
#include "features/settings/models/settings_models.h"

namespace kelvora {
namespace {

// Leaves the key out when there is no value. A present but empty text is still written, so the two
// cases stay apart in the JSON.
void putOptional(json& j, const char* key, const std::optional<QString>& value)
{
    if (value)
        j[key] = ss(*value);
}

} // namespace

StoreSettingsResponse StoreSettingsResponse::fromJson(const json& j)
{
    StoreSettingsResponse s;
    s.name = readString(j, "name");
    s.email = readString(j, "email");
    s.phone = readString(j, "phone");
    s.address = readString(j, "address");
    s.gstNumber = readString(j, "gstNumber");
    s.licenseNumber = readString(j, "licenseNumber");
    s.foodLicenceNumber = readString(j, "foodLicenceNumber");
    s.termsAndConditions = readString(j, "termsAndConditions");
    s.defaultDiscountPercent = readDouble(j, "defaultDiscountPercent");
    s.state = readString(j, "state");
    s.stateCode = readString(j, "stateCode");
    s.storeLogo = readOptString(j, "storeLogo");
    s.storeSignature = readOptString(j, "storeSignature");
    s.storeSignatureType = readOptString(j, "storeSignatureType");
    s.storeSignatureText = readOptString(j, "storeSignatureText");
    s.invoicePrefix = readOptString(j, "invoicePrefix");
    // Its text form as a whole integer: 1001 and "1001" read, 1001.0, 1001.5 and "abc" do not.
    if (const auto start = readOptString(j, "invoiceSequenceStart")) {
        bool whole = false;
        // toLongLong() also fails on a number beyond 64 bits; `whole` is then false and the member
        // stays none, as if the key were absent.
        const qint64 value = start->trimmed().toLongLong(&whole);
        if (whole)
            s.invoiceSequenceStart = value;
    }
    return s;
}

json UpdateStoreSettingsRequest::toJson() const
{
    json j = json::object();
    j["name"] = ss(name);
    j["email"] = ss(email);
    j["phone"] = ss(phone);
    j["address"] = ss(address);
    j["gstNumber"] = ss(gstNumber);
    j["licenseNumber"] = ss(licenseNumber);
    j["foodLicenceNumber"] = ss(foodLicenceNumber);
    j["termsAndConditions"] = ss(termsAndConditions);
    j["defaultDiscountPercent"] = defaultDiscountPercent;
    j["state"] = ss(state);
    j["stateCode"] = ss(stateCode);
    putOptional(j, "storeLogo", storeLogo);
    putOptional(j, "storeSignature", storeSignature);
    // A plain member, unlike its optional counterpart in the response, so the key is in every
    // request, with "upload" unless the caller set another type.
    j["storeSignatureType"] = ss(storeSignatureType);
    putOptional(j, "storeSignatureText", storeSignatureText);
    putOptional(j, "invoicePrefix", invoicePrefix);
    if (invoiceSequenceStart)
        j["invoiceSequenceStart"] = *invoiceSequenceStart;
    return j;
}

StaffResponse StaffResponse::fromJson(const json& j)
{
    StaffResponse s;
    s.id = readString(j, "id");
    s.fullName = readString(j, "fullName");
    s.email = readString(j, "email");
    s.phone = readString(j, "phone");
    s.role = readString(j, "role");
    const json* active = jsonField(j, "isActive");
    // The type is tested first because get<bool>() throws on a value that is not a boolean. A
    // missing key, null, 0 or the text "false" all leave the account active.
    s.isActive = !(active && active->is_boolean() && !active->get<bool>());
    s.createdAt = readDateTimeOrNow(j, "createdAt");
    s.lastLoginAt = readDateTime(j, "lastLoginAt");
    return s;
}

json CreateStaffRequest::toJson() const
{
    json j = json::object();
    j["fullName"] = ss(fullName);
    j["email"] = ss(email);
    j["password"] = ss(password);
    j["phone"] = ss(phone);
    j["role"] = ss(role);
    return j;
}

json UpdateStaffRequest::toJson() const
{
    json j = json::object();
    j["fullName"] = ss(fullName);
    j["phone"] = ss(phone);
    j["role"] = ss(role);
    j["isActive"] = isActive;
    return j;
}

} // namespace kelvora
