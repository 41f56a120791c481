/*
 * Turns server replies into customer records and a form's request into a JSON body. Each reader
 * first insists that its input is an object, then fills a fresh record field by field; readList
 * does the same for nested lists through the element type's own fromJson. A wrong shape leaves as
 * std::runtime_error, so a caller gets a whole record or none.
 */
#include "features/customers/models/customer_models.h"

#include <stdexcept>

namespace kelvora {

namespace {

// The text in what opens the error message, as in "The customer list is not an object".
const json& requireObject(const json& body, const char* what)
{
    if (!body.is_object())
        throw std::runtime_error(std::string(what) + " is not an object");
    return body;
}

// The list under `key`; an absent or null key gives none.
template <class T>
std::vector<T> readList(const json& body, std::string_view key)
{
    std::vector<T> list;
    const json* items = jsonField(body, key);
    if (!items || items->is_null())
        return list;
    // Only an absent or null key counts as empty; a text or an object under it is refused, so a
    // malformed reply isn't mistaken for one with no entries.
    if (!items->is_array())
        throw std::runtime_error(std::string(key) + " is not a list");
    list.reserve(items->size());
    for (const json& item : *items) {
        // One bad element fails the whole list: with 20 items of which the seventh is null, the
        // caller gets an exception rather than 19 items.
        if (!item.is_object())
            throw std::runtime_error(std::string(key) + " holds an element that is not an object");
        list.push_back(T::fromJson(item));
    }
    return list;
}

QString dateText(const QDateTime& moment)
{
    return moment.toString(Qt::ISODateWithMs);
}

} // namespace

CustomerListResponse CustomerListResponse::fromJson(const json& body)
{
    requireObject(body, "The customer list");
    CustomerListResponse page;
    page.items = readList<Customer>(body, "items");
    page.total = readInt(body, "total");
    page.page = readInt(body, "page");
    page.pageSize = readInt(body, "pageSize");
    page.totalPages = readInt(body, "totalPages");
    return page;
}

json AddCustomerRequest::toJson() const
{
    json j = json::object();
    const auto text = [&j](const char* key, const QString& value) {
        if (!value.isEmpty())
            j[key] = ss(value);
    };
    // An optional can hold an invalid QDateTime, whose text would be empty, so it is left out like
    // an unset one.
    const auto date = [&j](const char* key, const std::optional<QDateTime>& value) {
        if (value && value->isValid())
            j[key] = ss(dateText(*value));
    };
    // These two bypass the helper above and are sent even when empty.
    j["name"] = ss(name);
    j["phoneNumber"] = ss(phoneNumber);
    text("email", email);
    text("address", address);
    j["isWholesale"] = isWholesale;
    text("businessName", businessName);
    text("gstNumber", gstNumber);
    text("state", state);
    text("stateCode", stateCode);
    text("aadharNumber", aadharNumber);
    text("panNumber", panNumber);
    text("drugLicenceNumber", drugLicenceNumber);
    text("foodLicenceNumber", foodLicenceNumber);
    text("city", city);
    text("phone2", phone2);
    text("drugLicenceNumber2", drugLicenceNumber2);
    date("drugLicenceExpiry1", drugLicenceExpiry1);
    date("drugLicenceExpiry2", drugLicenceExpiry2);
    date("foodLicenceExpiry", foodLicenceExpiry);
    text("msmeNumber", msmeNumber);
    // Presence is tested, not the value, so 0 days is sent as 0 while an unset term leaves no key.
    if (creditDays)
        j["creditDays"] = *creditDays;
    if (creditLimit)
        j["creditLimit"] = *creditLimit;
    text("bankName", bankName);
    text("bankAccountNumber", bankAccountNumber);
    text("bankIfscCode", bankIfscCode);
    text("bankBranchName", bankBranchName);
    text("bankAccountHolderName", bankAccountHolderName);
    return j;
}

CustomerInvoiceSummary CustomerInvoiceSummary::fromJson(const json& o)
{
    requireObject(o, "An invoice of the history");
    CustomerInvoiceSummary s;
    s.invoiceId = readString(o, "invoiceId");
    s.invoiceNumber = readString(o, "invoiceNumber");
    s.totalAmount = readDouble(o, "totalAmount");
    s.paymentMode = readString(o, "paymentMode");
    s.itemCount = readInt(o, "itemCount");
    s.createdAt = readDateTimeOrNow(o, "createdAt");
    return s;
}

CustomerPrescriptionSummary CustomerPrescriptionSummary::fromJson(const json& o)
{
    requireObject(o, "A prescription of the history");
    CustomerPrescriptionSummary s;
    s.prescriptionId = readString(o, "prescriptionId");
    s.doctorName = readString(o, "doctorName");
    s.imageUrl = readString(o, "imageUrl");
    s.isDispensed = readFlag(o, "isDispensed");
    s.uploadedAt = readDateTimeOrNow(o, "uploadedAt");
    return s;
}

CustomerHistoryResponse CustomerHistoryResponse::fromJson(const json& body)
{
    requireObject(body, "The customer's history");
    CustomerHistoryResponse h;
    h.customerId = readString(body, "customerId");
    h.name = readString(body, "name");
    h.phoneNumber = readString(body, "phoneNumber");
    // Both totals are taken as sent and aren't checked against the lists read below.
    h.totalInvoices = readInt(body, "totalInvoices");
    h.totalSpent = readDouble(body, "totalSpent");
    h.invoices = readList<CustomerInvoiceSummary>(body, "invoices");
    h.prescriptions = readList<CustomerPrescriptionSummary>(body, "prescriptions");
    return h;
}

} // namespace kelvora
