#pragma once

// The records of the tenant's books that the client creates: accounts, journal vouchers and their lines,
// contra vouchers, expense categories, expenses and fixed assets (core/record_shape.h says what a table
// does). Each names what the accounting screens send for it. What the server works out or stamps is no
// member: a voucher's number, its totals, who made it and when, a line's id and account name, an
// account's balances and system flag, a category's account code and status, an asset's accumulated
// depreciation, book value, status and depreciation history. Reversing a voucher, seeding the chart and
// depreciating an asset take no body.

#include "core/record_shape.h"

namespace kelvora::server {

// A new account: the create account dialog (the chart of accounts and the account pickers).
inline constexpr MemberRule kAccountMembers[] = {
    {"code"},
    {"name"},
    {"accountType"},
    {"accountGroupId", MemberKind::Text, kIdLimit},
    {"parentAccountId", MemberKind::Text, kIdLimit},
};

// One line of a voucher: the journal entry screen's grid (an account, its side, the amount).
inline constexpr MemberRule kJournalLineMembers[] = {
    {"entryType"},
    {"accountId", MemberKind::Text, kIdLimit},
    amount("amount").saying("Line amounts must be above zero"),
};

// A journal, payment or receipt voucher: the journal entry screen (and the keyboard voucher grid behind it).
inline constexpr MemberRule kJournalEntryMembers[] = {
    {"voucherType"},
    {"voucherDate"},
    {"narration", MemberKind::Text, kTextAreaLimit},
    records("lines", kJournalLineMembers),
};

// A contra voucher: the contra voucher screen (money moved between the cash and bank accounts).
inline constexpr MemberRule kContraMembers[] = {
    {"fromAccountId", MemberKind::Text, kIdLimit},
    {"toAccountId", MemberKind::Text, kIdLimit},
    amount("amount").saying("Amount must be above zero"),
    {"narration", MemberKind::Text, kTextAreaLimit},
};

// An expense category: the new expense category dialog (its account may be null).
inline constexpr MemberRule kExpenseCategoryMembers[] = {
    {"name"},
    {"description", MemberKind::Text, kTextAreaLimit},
    {"accountId", MemberKind::Text, kIdLimit},
};

// An expense: the expense entry screen; the cheque's number and date go with a cheque, the transaction
// reference with a bank or UPI payment.
inline constexpr MemberRule kExpenseMembers[] = {
    {"expenseDate"},
    {"paymentMode"},
    {"chequeNo"},
    {"chequeDate"},
    {"transactionRef"},
    {"categoryId", MemberKind::Text, kIdLimit},
    amount("amount").saying("Amount must be above zero"),
    {"description", MemberKind::Text, kTextAreaLimit},
};

// A fixed asset: the fixed asset screen's new asset dialog (it names the method, straight line, too).
inline constexpr MemberRule kFixedAssetMembers[] = {
    {"assetCode"},
    {"name"},
    {"category"},
    {"purchaseDate"},
    {"depreciationMethod"},
    amount("purchaseCost").saying("Purchase cost must be a number of 0 or more"),
    amount("salvageValue").saying("Salvage value must lie between 0 and the purchase cost"),
    whole("usefulLifeYears", 1, 100).saying("Useful life must be a whole number of years from 1 to 100"),
};

}  // namespace kelvora::server
