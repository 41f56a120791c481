/*
 * Moves suppliers between JSON and the structs in both directions, and turns a refused reply into
 * text for the user. Two static tables pair JSON keys with member pointers, so reading, form
 * filling and lookup by key share one list of names instead of repeating it. Replies are read by
 * the fromJson functions; create and update bodies both go through writeFields, which asks a rule
 * given by the request about each text. The key lists must agree: a key used in writeFields or
 * optionalTexts() has to be in textMembers() too.
 */
#include "features/suppliers/models/supplier_models.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace kelvora {

namespace {

using TextMember = QString SupplierFields::*;

// The first eight entries are plain texts in SupplierResponse as well; the other fourteen are
// optional there and stand in optionalTexts() too. The order here is the order textKeys() hands
// out.
const std::vector<std::pair<const char*, TextMember>>& textMembers()
{
    static const std::vector<std::pair<const char*, TextMember>> members{
        {"name", &SupplierFields::name},
        {"contactPerson", &SupplierFields::contactPerson},
        {"phone", &SupplierFields::phone},
        {"email", &SupplierFields::email},
        {"address", &SupplierFields::address},
        {"gstNumber", &SupplierFields::gstNumber},
        {"state", &SupplierFields::state},
        {"stateCode", &SupplierFields::stateCode},
        {"businessName", &SupplierFields::businessName},
        {"aadharNumber", &SupplierFields::aadharNumber},
        {"panNumber", &SupplierFields::panNumber},
        {"drugLicenceNumber", &SupplierFields::drugLicenceNumber},
        {"foodLicenceNumber", &SupplierFields::foodLicenceNumber},
        {"city", &SupplierFields::city},
        {"phone2", &SupplierFields::phone2},
        {"drugLicenceNumber2", &SupplierFields::drugLicenceNumber2},
        {"msmeNumber", &SupplierFields::msmeNumber},
        {"bankName", &SupplierFields::bankName},
        {"bankAccountNumber", &SupplierFields::bankAccountNumber},
        {"bankIfscCode", &SupplierFields::bankIfscCode},
        {"bankBranchName", &SupplierFields::bankBranchName},
        {"bankAccountHolderName", &SupplierFields::bankAccountHolderName},
    };
    return members;
}

// The supplier's texts that may be absent, by their keys.
const std::vector<std::pair<const char*, std::optional<QString> SupplierResponse::*>>& optionalTexts()
{
    // Each key here must also be in textMembers(), because SupplierResponse::fields() looks it up
    // there and dereferences the result unchecked.
    static const std::vector<std::pair<const char*, std::optional<QString> SupplierResponse::*>> members{{"businessName", &SupplierResponse::businessName}, {"aadharNumber", &SupplierResponse::aadharNumber},
          {"panNumber", &SupplierResponse::panNumber}, {"drugLicenceNumber", &SupplierResponse::drugLicenceNumber},
          {"foodLicenceNumber", &SupplierResponse::foodLicenceNumber}, {"city", &SupplierResponse::city},
          {"phone2", &SupplierResponse::phone2}, {"drugLicenceNumber2", &SupplierResponse::drugLicenceNumber2},
          {"msmeNumber", &SupplierResponse::msmeNumber}, {"bankName", &SupplierResponse::bankName},
          {"bankAccountNumber", &SupplierResponse::bankAccountNumber},
          {"bankIfscCode", &SupplierResponse::bankIfscCode}, {"bankBranchName", &SupplierResponse::bankBranchName},
          {"bankAccountHolderName", &SupplierResponse::bankAccountHolderName}};
    return members;
}

std::optional<QDateTime> lenientDate(const json& o, std::string_view key)
{
    // Taking any value as text first means that a date of an unexpected type ends as no date
    // instead of failing the whole supplier.
    const auto text = readOptAnyText(o, key);
    return text ? parseIsoDateTime(*text) : std::nullopt;
}

// Writes the body's members in their order. `written(key, value)` says whether a text goes in, and as what.
template <class TextRule>
json writeFields(const SupplierFields& f, TextRule textRule)
{
    // A default json is null, so starting from an object makes a body with nothing to write {} and
    // not null.
    json j = json::object();
    // The looked-up text is dereferenced unchecked, so the keys passed below must all be known to
    // SupplierFields::text(). An empty string returned by the rule is still written, as ""; only
    // nullopt leaves the key out.
    const auto text = [&](const char* key) {
        if (auto value = textRule(key, *f.text(key)))
            j[key] = ss(*value);
    };
    // An invalid QDateTime is skipped like an unset one, since its toString() would put an empty
    // string in the body.
    const auto date = [&j](const char* key, const std::optional<QDateTime>& value) {
        if (value && value->isValid())
            j[key] = ss(value->toString(Qt::ISODateWithMs));
    };
    for (const char* key : {"name", "contactPerson", "phone", "email", "address", "gstNumber", "state", "stateCode",
                            "businessName", "aadharNumber", "panNumber", "drugLicenceNumber", "foodLicenceNumber",
                            "city", "phone2", "drugLicenceNumber2"})
        text(key);
    date("drugLicenceExpiry1", f.drugLicenceExpiry1);
    date("drugLicenceExpiry2", f.drugLicenceExpiry2);
    date("foodLicenceExpiry", f.foodLicenceExpiry);
    text("msmeNumber");
    // The test is on the optional and not on the number, so credit days set to 0 are written as 0
    // while unset ones are left out.
    if (f.creditDays)
        j["creditDays"] = *f.creditDays;
    if (f.creditLimit)
        j["creditLimit"] = *f.creditLimit;
    for (const char* key : {"bankName", "bankAccountNumber", "bankIfscCode", "bankBranchName", "bankAccountHolderName"})
        text(key);
    return j;
}

} // namespace

QString* SupplierFields::text(std::string_view key)
{
    // The comparison is by characters, as key is a string_view. The pointer returned leads into
    // this object: writing through it changes the field, and it is valid only as long as the
    // object lives.
    for (const auto& [name, member] : textMembers())
        if (key == name)
            return &(this->*member);
    return nullptr;
}

const QString* SupplierFields::text(std::string_view key) const
{
    // Shares the search of the other overload. The cast is harmless because that search writes
    // nothing and the result goes out as a pointer to const.
    return const_cast<SupplierFields*>(this)->text(key);
}

const std::vector<const char*>& SupplierFields::textKeys()
{
    // Built once, on the first call, so a key added to textMembers() appears here by itself. The
    // pointers are to string literals and stay valid for the whole run.
    static const std::vector<const char*> keys = [] {
        std::vector<const char*> list;
        for (const auto& [name, member] : textMembers())
            list.push_back(name);
        return list;
    }();
    return keys;
}

SupplierResponse SupplierResponse::fromJson(const json& o)
{
    if (!o.is_object())
        throw std::runtime_error("A supplier is not an object");
    SupplierResponse s;
    // The first entry spells out std::pair so that the element type of the list can be deduced;
    // the bare braces after it are converted to that type.
    for (auto [key, member] : {std::pair{"id", &SupplierResponse::id}, {"name", &SupplierResponse::name},
                               {"contactPerson", &SupplierResponse::contactPerson}, {"phone", &SupplierResponse::phone},
                               {"email", &SupplierResponse::email}, {"address", &SupplierResponse::address},
                               {"gstNumber", &SupplierResponse::gstNumber}, {"state", &SupplierResponse::state},
                               {"stateCode", &SupplierResponse::stateCode}})
        s.*member = readAnyText(o, key);
    for (const auto& [key, member] : optionalTexts())
        s.*member = readOptAnyText(o, key);
    s.drugLicenceExpiry1 = lenientDate(o, "drugLicenceExpiry1");
    s.drugLicenceExpiry2 = lenientDate(o, "drugLicenceExpiry2");
    s.foodLicenceExpiry = lenientDate(o, "foodLicenceExpiry");
    s.creditDays = readInt(o, "creditDays");
    s.creditLimit = readDouble(o, "creditLimit");
    const json* active = jsonField(o, "isActive");
    // A missing member or one of another type counts as active: the text "false" or the number 0
    // still gives true.
    s.isActive = !(active && active->is_boolean() && !active->get<bool>());
    s.medicineCount = readInt(o, "medicineCount");
    s.totalPurchased = readDouble(o, "totalPurchased");
    s.totalPaid = readDouble(o, "totalPaid");
    s.outstandingAmount = readDouble(o, "outstandingAmount");
    return s;
}

SupplierFields SupplierResponse::fields() const
{
    SupplierFields f;
    f.name = name;
    f.contactPerson = contactPerson;
    f.phone = phone;
    f.email = email;
    f.address = address;
    f.gstNumber = gstNumber;
    f.state = state;
    f.stateCode = stateCode;
    // Absent and empty texts become the same here, so an update has to learn from `cleared` which
    // empty ones were emptied on purpose.
    for (const auto& [key, member] : optionalTexts())
        *f.text(key) = (this->*member).value_or(QString());
    f.drugLicenceExpiry1 = drugLicenceExpiry1;
    f.drugLicenceExpiry2 = drugLicenceExpiry2;
    f.foodLicenceExpiry = foodLicenceExpiry;
    // These are plain numbers in the response, so the optionals are set even when the reply had no
    // terms, and a body written from these fields then carries 0.
    f.creditDays = creditDays;
    f.creditLimit = creditLimit;
    return f;
}

SupplierListResponse SupplierListResponse::fromJson(const json& body)
{
    if (!body.is_object())
        throw std::runtime_error("The supplier list is not an object");
    SupplierListResponse page;
    const json* items = jsonField(body, "items");
    // A missing or null list reads as an empty page; only a value of another type is an error.
    if (items && !items->is_null()) {
        if (!items->is_array())
            throw std::runtime_error("items is not a list");
        for (const json& item : *items) {
            // One bad element rejects the whole page, so the list is not shown with suppliers
            // silently left out.
            if (!item.is_object())
                throw std::runtime_error("items holds an element that is not an object");
            page.items.push_back(SupplierResponse::fromJson(item));
        }
    }
    page.page = readInt(body, "page");
    page.totalPages = readInt(body, "totalPages");
    return page;
}

json AddSupplierRequest::toJson() const
{
    return writeFields(fields, [](const char* key, const QString& value) -> std::optional<QString> {
        // The string_view makes this compare characters; key != "name" would compare addresses.
        // With every text empty and nothing else set, the body is {"name": ""}.
        if (value.isEmpty() && std::string_view(key) != "name")
            return std::nullopt;
        return value;
    });
}

json UpdateSupplierRequest::toJson() const
{
    json j = json::object();
    // Without fields the body stays an empty object, so a request that only switches a supplier
    // off becomes {"isActive": false}.
    if (fields) {
        j = writeFields(*fields, [this](const char* key, const QString& value) -> std::optional<QString> {
            if (!value.isEmpty())
                return value;
            // Reached only for an empty text. With city and phone both empty and only "city" in
            // `cleared`, the body gets "city": "" and no phone, which leaves the phone unchanged.
            // A text that is not empty is sent whether or not its key is listed.
            if (std::find(cleared.begin(), cleared.end(), QString::fromLatin1(key)) != cleared.end())
                return QString();
            return std::nullopt;
        });
    }
    if (isActive)
        j["isActive"] = *isActive;
    return j;
}

QString supplierErrorMessage(const json& body, const QString& fallback)
{
    if (!body.is_object())
        return fallback;
    const json* message = jsonField(body, "message");
    // Only null is passed over; a message of any other value ends the search here, and `errors` is
    // not looked at.
    if (message && !message->is_null())
        return jsonText(*message);
    const json* errors = jsonField(body, "errors");
    if (!errors || !errors->is_object())
        return fallback;
    QStringList lines;
    // For {"phone": ["Too short", "Digits only"], "email": []} the single line is "phone: Too
    // short": the first element stands for its list, and an empty list adds nothing.
    for (const auto& [key, value] : errors->items()) {
        const json* taken = nullptr;
        if (value.is_array() && !value.empty())
            taken = &value.front();
        else if (value.is_string())
            taken = &value;
        if (taken)
            lines << qs(key) + QStringLiteral(": ") + jsonText(*taken);
    }
    return lines.isEmpty() ? fallback : lines.join(QLatin1Char('\n'));
}

} // namespace kelvora
