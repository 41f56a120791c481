#pragma once

#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvora {

// A customer of the store: a hit of the counter's customer search, the customer the server created, the
// customer of an invoice loaded for editing, or a row of the customer list with its totals, licences,
// credit terms and bank details.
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

    // The rest of the customer master. Totals are the server's running figures of the customer's sales.
    QString email;
    double totalPurchasesAmount = 0;
    qint64 totalInvoices = 0;
    // Only the boolean false makes an inactive customer.
    bool isActive = true;
    // When the server sends none (or one that is no date), the time of reading.
    QDateTime createdAt;
    std::optional<QString> city;
    std::optional<QString> phone2;
    std::optional<QString> drugLicenceNumber2;
    std::optional<QDateTime> drugLicenceExpiry1;
    std::optional<QDateTime> drugLicenceExpiry2;
    std::optional<QDateTime> foodLicenceExpiry;
    std::optional<QString> msmeNumber;
    // A whole number of days (a numeric text read too); none when absent or null.
    std::optional<qint64> creditDays;
    std::optional<QString> bankName;
    std::optional<QString> bankAccountNumber;
    std::optional<QString> bankIfscCode;
    std::optional<QString> bankBranchName;
    std::optional<QString> bankAccountHolderName;

    // Texts as readOptString reads them (a number in its text form); never throws.
    static Customer fromJson(const json& object);
    // The customer of an invoice map (`customerId`, `customerName`, ...): every detail as text, "" when
    // the invoice has none. Nothing when the invoice names no customer.
    static std::optional<Customer> ofInvoice(const json& invoice);

    friend bool operator==(const Customer&, const Customer&) = default;
};

} // namespace kelvora
