/*
 * Builds a customer from two differently shaped sources: a customer record, and the customer
 * details that an invoice carries under prefixed keys. The record reader keeps absent values apart
 * from empty or zero ones where the field is optional. The invoice reader fills only the identity,
 * contact and licence details and leaves the other fields at their defaults.
 */
#include "models/customer.h"

namespace kelvora {

Customer Customer::fromJson(const json& o)
{
    Customer c;
    c.id = readOptString(o, "id");
    c.name = readOptString(o, "name");
    c.phoneNumber = readOptString(o, "phoneNumber");
    c.address = readOptString(o, "address");
    c.businessName = readOptString(o, "businessName");
    c.gstNumber = readOptString(o, "gstNumber");
    c.drugLicenceNumber = readOptString(o, "drugLicenceNumber");
    // Lenient reals, as every party record reads its amounts: a limit sent as the text "5000" is a limit
    // of 5000 (read as no limit, the form's save would drop it and billing would not check it).
    if (!jsonIsMissing(o, "creditLimit"))
        c.creditLimit = readDouble(o, "creditLimit");
    if (!jsonIsMissing(o, "outstandingAmount"))
        c.outstandingAmount = readDouble(o, "outstandingAmount");
    c.isWholesale = readFlag(o, "isWholesale");
    c.phone = readOptString(o, "phone");
    c.state = readOptString(o, "state");
    c.stateCode = readOptString(o, "stateCode");
    c.dlNumber = readOptString(o, "dlNumber");
    c.panNumber = readOptString(o, "panNumber");
    c.foodLicenceNumber = readOptString(o, "foodLicenceNumber");
    c.aadharNumber = readOptString(o, "aadharNumber");

    c.email = readString(o, "email");
    c.totalPurchasesAmount = readDouble(o, "totalPurchasesAmount");
    c.totalInvoices = readInt(o, "totalInvoices");
    const json* active = jsonField(o, "isActive");
    // Negated so that doubt counts as active: an absent key, null, or a value such as 0 or the
    // text "false" leaves the customer active.
    c.isActive = !(active && active->is_boolean() && !active->get<bool>());
    c.createdAt = readDateTimeOrNow(o, "createdAt");
    c.city = readOptString(o, "city");
    c.phone2 = readOptString(o, "phone2");
    c.drugLicenceNumber2 = readOptString(o, "drugLicenceNumber2");
    c.drugLicenceExpiry1 = readDateTime(o, "drugLicenceExpiry1");
    c.drugLicenceExpiry2 = readDateTime(o, "drugLicenceExpiry2");
    c.foodLicenceExpiry = readDateTime(o, "foodLicenceExpiry");
    c.msmeNumber = readOptString(o, "msmeNumber");
    // As with the credit limit, the field stays empty unless the key has a value, so 0 days
    // remains distinct from no terms.
    if (!jsonIsMissing(o, "creditDays"))
        c.creditDays = readInt(o, "creditDays");
    c.bankName = readOptString(o, "bankName");
    c.bankAccountNumber = readOptString(o, "bankAccountNumber");
    c.bankIfscCode = readOptString(o, "bankIfscCode");
    c.bankBranchName = readOptString(o, "bankBranchName");
    c.bankAccountHolderName = readOptString(o, "bankAccountHolderName");
    return c;
}

std::optional<Customer> Customer::ofInvoice(const json& invoice)
{
    // The id alone decides whether the invoice has a customer; a name without an id gives none.
    if (jsonIsMissing(invoice, "customerId"))
        return std::nullopt;
    // Wraps each text in a filled optional, so a detail the invoice lacks becomes "" and not an
    // empty optional. Code that checks has_value() on these fields therefore finds them set.
    const auto text = [&invoice](std::string_view key) { return std::optional(readAnyText(invoice, key)); };
    Customer c;
    c.id = readAnyText(invoice, "customerId");
    c.name = text("customerName");
    // The invoice's phone goes to phone, while phoneNumber stays unset.
    c.phone = text("customerPhone");
    c.address = text("customerAddress");
    c.gstNumber = text("customerGstNumber");
    c.state = text("customerState");
    c.stateCode = text("customerStateCode");
    c.dlNumber = text("customerDlNumber");
    c.panNumber = text("customerPanNumber");
    c.foodLicenceNumber = text("customerFoodLicenceNumber");
    c.aadharNumber = text("customerAadharNumber");
    return c;
}

} // namespace kelvora
