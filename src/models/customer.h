#pragma once

#include "core/json_readers.h"

#include <QString>

#include <optional>

namespace kelvora {

// A customer of the store as the billing screen holds it: a hit of the customer search, the customer the
// server created, or the customer of an invoice loaded for editing.
struct Customer {
    std::optional<QString> id; // the server's id as text (a numeric id in its digits)
    std::optional<QString> name;
    std::optional<QString> phoneNumber;
    std::optional<QString> address;
    std::optional<QString> businessName;
    std::optional<QString> gstNumber;
    std::optional<QString> drugLicenceNumber;
    // Numbers only: a limit sent as text counts as none.
    std::optional<double> creditLimit;
    std::optional<double> outstandingAmount;
    // Only the boolean true makes a wholesale customer.
    bool isWholesale = false;

    // The customer details an invoice carries with it (`customerState` and the rest), kept when the
    // invoice is loaded for editing.
    std::optional<QString> phone;
    std::optional<QString> state;
    std::optional<QString> stateCode;
    std::optional<QString> dlNumber;
    std::optional<QString> panNumber;
    std::optional<QString> foodLicenceNumber;
    std::optional<QString> aadharNumber;

    // Texts as readOptString reads them (a number in its text form); never throws.
    static Customer fromJson(const json& object);
    // The customer of an invoice map (`customerId`, `customerName`, ...): every detail as text, "" when
    // the invoice has none. Nothing when the invoice names no customer.
    static std::optional<Customer> ofInvoice(const json& invoice);

    friend bool operator==(const Customer&, const Customer&) = default;
};

} // namespace kelvora
