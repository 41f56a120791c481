#pragma once

// The members each record the client creates or edits may hold, and what each may be. A record's
// members are the ones the client's forms, edits and bulk add send for it, with what the stand-in itself
// keeps there and other routes read (a medicine's `supplierName`, `isActive`, `createdAt`). A create or an
// edit is held to its record's table before anything else looks at it: a member the record does not have
// is dropped, whatever it holds; a text past what its form takes, a number past kNumberBound or a member
// not of its kind is refused with 400 naming it, and nothing is stored. So no request can make the server
// keep, and send with every list, megabytes riding on a record. Server-owned members (a customer's
// dues, a supplier's figures) are no members of these tables: they are never taken from a request.
// The spreadsheet import holds its cells to the same tables.

#include "core/http.h"
#include "routes/text_limits.h"

#include <optional>
#include <span>
#include <string_view>

namespace kelvora::server {

enum class MemberKind {
    Text,   // a text of at most `limit` characters
    Number, // a number within kNumberBound either way
    Whole,  // a whole number within kNumberBound either way
    Flag,   // true or false
};

// A member named alone ({"name"}) is a one-line text: kTypedTextLimit characters.
struct MemberRule {
    const char* member;
    MemberKind kind = MemberKind::Text;
    qsizetype limit = kTypedTextLimit; // Text: characters, as the client counts them
};

using RecordShape = std::span<const MemberRule>;

// The largest number a record takes, either way: far past any price, quantity or credit limit a store
// has, and still whole paise in a double.
inline constexpr double kNumberBound = 1e12;

// A record's id where the client may name it: the store's ids are UUIDs, the demo's a few characters.
inline constexpr qsizetype kIdLimit = 100;

// The client's text areas (a party's address, a category's description) set no length of their own: they
// take what a line field takes, as their cells in a spreadsheet do.
inline constexpr qsizetype kTextAreaLimit = kTypedTextLimit;

// A medicine (one batch): the medicine form, the bulk add, the bulk edit and the quick stock update send
// these; `supplierName` is set by purchases and counted by the suppliers' list, `isActive` filters the
// lists, `createdAt` dates the batch for the lists that hide old empty batches.
inline constexpr MemberRule kMedicineMembers[] = {
    {"name"},            {"genericName"},     {"manufacturer"},    {"batchNumber"},     {"barcode"},
    {"hsnCode"},         {"unit"},            {"packSize"},        {"unitOptions"},     {"schedule"},
    {"expiryDate"},      {"categoryId"},      {"manufacturerId"},  {"supplierId"},      {"supplierName"},
    {"rackNumber"},      {"rackRow"},         {"rackColumn"},      {"createdAt"},
    {"mrpPrice", MemberKind::Number},
    {"purchasePrice", MemberKind::Number},
    {"sellingPrice", MemberKind::Number},
    {"gstPercent", MemberKind::Number},
    {"stockQuantity", MemberKind::Number},
    {"freeQuantity", MemberKind::Number},
    {"minStockLevel", MemberKind::Number},
    {"expiryAlertDays", MemberKind::Whole},
    {"isActive", MemberKind::Flag},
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
    {"creditDays", MemberKind::Whole},
    {"creditLimit", MemberKind::Number},
    {"isWholesale", MemberKind::Flag},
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
    {"creditDays", MemberKind::Whole},
    {"creditLimit", MemberKind::Number},
    {"isActive", MemberKind::Flag},
};

// A manufacturer: the master data screen's form and active switch, and the pickers' quick add.
inline constexpr MemberRule kManufacturerMembers[] = {
    {"name"},           {"contactPerson"},  {"phone"},          {"email"},
    {"id", MemberKind::Text, kIdLimit},
    {"address", MemberKind::Text, kTextAreaLimit},
    {"isActive", MemberKind::Flag},
};

// A category: the master data screen's form and active switch, and the pickers' quick add.
inline constexpr MemberRule kCategoryMembers[] = {
    {"name"},
    {"id", MemberKind::Text, kIdLimit},
    {"description", MemberKind::Text, kTextAreaLimit},
    {"isActive", MemberKind::Flag},
};

// The rule of `member`; null when the record has no such member.
const MemberRule* memberRule(RecordShape shape, std::string_view member);

// The most characters a text member takes; kTypedTextLimit for a member the record does not have.
qsizetype textLimitOf(RecordShape shape, std::string_view member);

// Holds `body` (an object) to its record's members: the members `shape` does not name are removed; each
// one it names is null or of its kind within its bound (a number member also takes a short text that
// reads as a number, as a tenant's service may keep a credit limit). Returns the refusal for the first
// that is not ("name must be at most 32,767 characters", "mrpPrice must be a number"), and `body` is then
// not to be stored or read; none when the body may go on.
std::optional<QString> keepRecordMembers(json& body, RecordShape shape);

// The same as a route's refusal: 400 with keepRecordMembers's text (a collection's takeBody).
std::optional<Response> refusalOfMembers(json& body, RecordShape shape);

}  // namespace kelvora::server
