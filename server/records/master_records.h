#pragma once

// The master records the client creates and edits: medicines (batches), customers, suppliers,
// manufacturers and categories. Each table names the members its record may hold (core/record_shape.h
// says what a table does). A record's members are the ones the client's forms, edits and bulk add send
// for it, with what the stand-in itself keeps there and other routes read (a medicine's `supplierName`,
// `isActive`, `createdAt`). The spreadsheet import holds its cells to the same tables.

#include "core/record_shape.h"

namespace kelvora::server {

// The most days ahead a batch's expiry is alerted: ten years, past any shelf life.
inline constexpr double kAlertDaysLimit = 3650;

// A medicine (one batch): the medicine form, the bulk add, the bulk edit and the quick stock update send
// these; `supplierName` is set by purchases and counted by the suppliers' list, `isActive` filters the
// lists, `createdAt` dates the batch for the lists that hide old empty batches.
inline constexpr MemberRule kMedicineMembers[] = {
    {"name"},            {"genericName"},     {"manufacturer"},    {"batchNumber"},     {"barcode"},
    {"hsnCode"},         {"unit"},            {"packSize"},        {"unitOptions"},     {"schedule"},
    {"expiryDate"},      {"categoryId"},      {"manufacturerId"},  {"supplierId"},      {"supplierName"},
    {"rackNumber"},      {"rackRow"},         {"rackColumn"},      {"createdAt"},
    amount("mrpPrice"),
    amount("purchasePrice"),
    amount("sellingPrice"),
    percent("gstPercent"),
    signedNumber("stockQuantity"),
    amount("freeQuantity"),
    amount("minStockLevel"),
    whole("expiryAlertDays", 0, kAlertDaysLimit),
    flag("isActive"),
};

// A customer: the customer form (its create and its edit), and the counter's quick add.
inline constexpr MemberRule kCustomerMembers[] = {
    {"name"},                   {"phoneNumber"},            {"email"},                  {"businessName"},
    {"gstNumber"},              {"state"},                  {"stateCode"},              {"aadharNumber"},
    {"panNumber"},              {"drugLicenceNumber"},      {"foodLicenceNumber"},      {"city"},
    {"phone2"},                 {"drugLicenceNumber2"},     {"drugLicenceExpiry1"},     {"drugLicenceExpiry2"},
    {"foodLicenceExpiry"},      {"msmeNumber"},             {"bankName"},               {"bankAccountNumber"},
    {"bankIfscCode"},           {"bankBranchName"},         {"bankAccountHolderName"},
    {"id", MemberKind::Text, kIdLimit},
    {"address", MemberKind::Text, kTextAreaLimit},
    whole("creditDays", 0, 3650),
    amount("creditLimit"),
    flag("isWholesale"),
};

// A supplier: the supplier form (create, edit, the active switch) and the purchase form's new supplier.
inline constexpr MemberRule kSupplierMembers[] = {
    {"name"},                   {"contactPerson"},          {"phone"},                  {"email"},
    {"gstNumber"},              {"state"},                  {"stateCode"},              {"businessName"},
    {"aadharNumber"},           {"panNumber"},              {"drugLicenceNumber"},      {"foodLicenceNumber"},
    {"city"},                   {"phone2"},                 {"drugLicenceNumber2"},     {"drugLicenceExpiry1"},
    {"drugLicenceExpiry2"},     {"foodLicenceExpiry"},      {"msmeNumber"},             {"bankName"},
    {"bankAccountNumber"},      {"bankIfscCode"},           {"bankBranchName"},         {"bankAccountHolderName"},
    {"id", MemberKind::Text, kIdLimit},
    {"address", MemberKind::Text, kTextAreaLimit},
    whole("creditDays", 0, 3650),
    amount("creditLimit"),
    flag("isActive"),
};

// A manufacturer: the master data screen's form and active switch, and the pickers' quick add.
inline constexpr MemberRule kManufacturerMembers[] = {
    {"name"},           {"contactPerson"},  {"phone"},          {"email"},
    {"id", MemberKind::Text, kIdLimit},
    {"address", MemberKind::Text, kTextAreaLimit},
    flag("isActive"),
};

// A category: the master data screen's form and active switch, and the pickers' quick add.
inline constexpr MemberRule kCategoryMembers[] = {
    {"name"},
    {"id", MemberKind::Text, kIdLimit},
    {"description", MemberKind::Text, kTextAreaLimit},
    flag("isActive"),
};

}  // namespace kelvora::server
