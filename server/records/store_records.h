#pragma once

// The records of the store itself that the client creates and edits, and the bodies of the requests
// that run it (core/record_shape.h says what a table does): staff, catalogues and their lines, the
// orders placed from the public catalogue, the store's settings, the e-invoice and e-way bill settings
// and actions, the heartbeat, the sign-in family, and the test controls. Each names what the client's
// screens and services send. What the server gives or stamps is no member: ids, a user's sign-in
// times and password hash, a catalogue's active flag and dates, an order's status, prices and total.
// Routes that read no body (marking notifications read, bulk adding to a catalogue, the e-invoice's
// connection test, IRN and PDF) take BodyRule::none(); an order's status is the bare number
// (BodyRule::value).

#include "core/record_shape.h"

namespace kelvora::server {

// A member of staff: the staff tab's add dialog (name, e-mail, password, phone, role) and its edit
// dialog (name, phone, role, the active switch).
inline constexpr MemberRule kUserMembers[] = {
    {"fullName"},
    {"email"},
    {"password"},
    {"phone"},
    {"role"},
    flag("isActive"),
};

// A new password for a member of staff: the staff tab's password reset.
inline constexpr MemberRule kUserPasswordMembers[] = {
    {"newPassword"},
};

// A catalogue: the catalogue screen's create dialog (the description may be null).
inline constexpr MemberRule kCatalogMembers[] = {
    {"name"},
    {"description", MemberKind::Text, kTextAreaLimit},
};

// A medicine put in a catalogue: the catalogue screen's medicine picker, with its special price.
inline constexpr MemberRule kCatalogItemMembers[] = {
    {"medicineId", MemberKind::Text, kIdLimit},
    amount("customPrice").saying("customPrice must be a number of 0 or more"),
};

// An order from the public catalogue is placed without a token: its body takes at most this.
inline constexpr qint64 kPublicOrderBodyLimit = 64 * 1024;

// An order's line, and an order: the public catalogue screen's cart. The route words its own refusals
// for what anybody may send (a name of 100 characters, a phone of 20, notes of 500 that are a text or
// null, 1 to 1,000 of a medicine), so those members are held here only to what the body may hold.
inline constexpr MemberRule kOrderLineMembers[] = {
    {"medicineId", MemberKind::Text, kIdLimit},
    {"quantity", MemberKind::Json, kPublicOrderBodyLimit},
};
inline constexpr MemberRule kCustomerOrderMembers[] = {
    {"customerName", MemberKind::Text, kPublicOrderBodyLimit},
    {"customerPhone", MemberKind::Text, kPublicOrderBodyLimit},
    {"notes", MemberKind::Json, kPublicOrderBodyLimit},
    records("items", kOrderLineMembers),
};

// The store's pictures are base64 texts: 4 MiB of text is a picture of 3 MB, far more than a logo
// printed on a bill needs.
inline constexpr qsizetype kStorePictureLimit = qsizetype(4) << 20;

// The store's settings: the settings screen's store tab (the logo and signature cards, the invoice
// number's prefix and start go only when set). Each text has the length a store needs. A text sent as a
// number or a flag is taken as no text (stored as ""; the pictures, the signature's kind and text and
// the prefix are then left out), as the settings always took it.
inline constexpr MemberRule kStoreSettingsMembers[] = {
    {"name", MemberKind::Scalar, 200},
    {"email", MemberKind::Scalar, 254},
    {"phone", MemberKind::Scalar, 50},
    {"address", MemberKind::Scalar, 1000},
    {"gstNumber", MemberKind::Scalar, 20},
    {"licenseNumber", MemberKind::Scalar, 100},
    {"foodLicenceNumber", MemberKind::Scalar, 100},
    {"termsAndConditions", MemberKind::Scalar, 4000},
    {"state", MemberKind::Scalar, 100},
    {"stateCode", MemberKind::Scalar, 10},
    {"storeLogo", MemberKind::Scalar, kStorePictureLimit},
    {"storeSignature", MemberKind::Scalar, kStorePictureLimit},
    {"storeSignatureType", MemberKind::Scalar, 20},
    {"storeSignatureText", MemberKind::Scalar, 200},
    {"invoicePrefix", MemberKind::Scalar, 20},
    percent("defaultDiscountPercent"),
    whole("invoiceSequenceStart", 0, kNumberBound),
};

// The e-invoice settings: the settings screen's e-invoice section (the password as typed, or the
// stored one again).
inline constexpr MemberRule kEinvoiceSettingsMembers[] = {
    {"username"},
    {"password"},
    flag("enabled"),
    flag("sandbox"),
};

// The e-way bill settings: the settings screen's e-way bill section.
inline constexpr MemberRule kEwaybillSettingsMembers[] = {
    {"username"},
    {"password"},
    {"defaultTransportMode"},
    flag("enabled"),
    amount("defaultDistanceKm"),
};

// An IRN's cancellation: the invoice screen's cancel dialog (the reason's code and the reason typed).
inline constexpr MemberRule kIrnCancelMembers[] = {
    {"reasonCode"},
    {"reason", MemberKind::Text, kTextAreaLimit},
};

// An e-way bill made from an IRN: the invoice screen's transport dialog.
inline constexpr MemberRule kEwaybillTransportMembers[] = {
    {"transMode"},
    {"vehType"},
    {"vehNo"},
    {"transId"},
    {"transName"},
    {"transDocNo"},
    whole("distance", 0, 4000),
};

// The signed-in client's ping, once a minute.
inline constexpr MemberRule kHeartbeatMembers[] = {
    {"appVersion"},
    {"deviceFingerprint"},
};

// The sign-in family (the sign-in, sign-up and password screens, and the client's token refresh).
inline constexpr MemberRule kSignInMembers[] = {
    {"email"},
    {"password"},
    {"subdomain"},
};
inline constexpr MemberRule kTokenRefreshMembers[] = {
    {"refreshToken"},
};
inline constexpr MemberRule kSignUpMembers[] = {
    {"pharmacyName"}, {"subdomain"}, {"ownerName"}, {"email"}, {"phone"}, {"password"},
};
inline constexpr MemberRule kSignUpCodeMembers[] = {
    {"email"},
    {"subdomain"},
    {"otp"},
};
// A new sign-up code, and a forgotten password: the address and its store.
inline constexpr MemberRule kAddressMembers[] = {
    {"email"},
    {"subdomain"},
};
inline constexpr MemberRule kPasswordResetMembers[] = {
    {"email"},
    {"subdomain"},
    {"resetCode"},
    {"newPassword"},
};
// A signed-in user's own new password: the profile tab.
inline constexpr MemberRule kPasswordChangeMembers[] = {
    {"currentPassword"},
    {"newPassword"},
};

// The test controls (tests/support/test_server.cpp). A fault's canned answer may be as large as the
// request that carries it.
inline constexpr MemberRule kFaultMembers[] = {
    {"path"},
    {"mode"},
    {"method"},
    {"contentType"},
    {"body", MemberKind::Text, qsizetype(1) << 20},
    whole("count", -1, 1000000).saying("count, delayMs or status out of range"),
    whole("delayMs", 0, 600000).saying("count, delayMs or status out of range"),
    whole("status", 0, 599).saying("count, delayMs or status out of range"),
    flag("afterHandling"),
};
inline constexpr MemberRule kLatestVersionMembers[] = {
    {"version"},
};
inline constexpr MemberRule kTestClockMembers[] = {
    {"now"},
};

}  // namespace kelvora::server
