#pragma once

// What travels between the customer screens and the server's customer master: a page of the list, the
// body of a create or an update, and one customer's history of invoices and prescriptions. The customer
// itself is the shared `Customer` record.

#include "models/customer.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

// What selects a customer in a list ("" for one the server sent without an id).
inline QString selectionIdOf(const Customer& customer)
{
    return customer.id.value_or(QString());
}

// One page of the customer list. Every member is read leniently (absent or null gives 0 or no items);
// throws std::runtime_error when the reply is no object or `items` is no list.
struct CustomerListResponse {
    std::vector<Customer> items;
    qint64 total = 0; // customers that match on the server
    qint64 page = 0;  // the page this reply holds, from 1
    qint64 pageSize = 0;
    qint64 totalPages = 0;

    static CustomerListResponse fromJson(const json& body);
};

// A new customer, or the changed particulars of one. The form fills every text (empty when not given).
struct AddCustomerRequest {
    QString name, phoneNumber, email, address;
    bool isWholesale = false;
    QString businessName, gstNumber, state, stateCode, aadharNumber, panNumber, drugLicenceNumber,
        foodLicenceNumber, city, phone2, drugLicenceNumber2;
    std::optional<QDateTime> drugLicenceExpiry1, drugLicenceExpiry2, foodLicenceExpiry;
    QString msmeNumber;
    std::optional<qint64> creditDays;
    std::optional<double> creditLimit;
    QString bankName, bankAccountNumber, bankIfscCode, bankBranchName, bankAccountHolderName;

    // `name`, `phoneNumber` and `isWholesale` always; every other text only when not empty, the dates and
    // credit terms only when set. A date is written as held with milliseconds: a local time without a zone
    // ("2027-03-31T00:00:00.000"), a UTC one with "Z". Never the server's totals or `isActive`.
    json toJson() const;
};

struct CustomerInvoiceSummary {
    QString invoiceId;
    QString invoiceNumber;
    double totalAmount = 0;
    QString paymentMode;
    qint64 itemCount = 0;
    QDateTime createdAt; // the time of reading when the server sends none

    static CustomerInvoiceSummary fromJson(const json& object);
};

struct CustomerPrescriptionSummary {
    QString prescriptionId;
    QString doctorName;
    QString imageUrl;
    bool isDispensed = false; // only the boolean true
    QDateTime uploadedAt;     // the time of reading when the server sends none

    static CustomerPrescriptionSummary fromJson(const json& object);
};

// Throws std::runtime_error when the reply is no object or `invoices` or `prescriptions` is no list.
struct CustomerHistoryResponse {
    QString customerId;
    QString name;
    QString phoneNumber;
    qint64 totalInvoices = 0;
    double totalSpent = 0;
    std::vector<CustomerInvoiceSummary> invoices;
    std::vector<CustomerPrescriptionSummary> prescriptions;

    static CustomerHistoryResponse fromJson(const json& body);
};

} // namespace kelvora
