#pragma once

// The records of the settings area: the store's settings as the server sends them and as they are sent
// back, the staff accounts and the two staff requests. Numbers are read leniently (jsonDouble, jsonInt):
// the server may send a number as an integer, a real or a text.

#include "core/json_readers.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kelvora {

// The store's settings. Read far beyond the settings screen (billing, documents, the sidebar).
struct StoreSettingsResponse {
    QString name;
    QString email;
    QString phone;
    QString address;
    QString gstNumber;
    QString licenseNumber;
    QString foodLicenceNumber;
    QString termsAndConditions;
    double defaultDiscountPercent = 0;
    QString state;
    QString stateCode;
    std::optional<QString> storeLogo;           // base64 image
    std::optional<QString> storeSignature;      // base64 image
    std::optional<QString> storeSignatureType;  // "upload", "typed" or "drawn"
    std::optional<QString> storeSignatureText;  // the typed signature
    std::optional<QString> invoicePrefix;
    std::optional<qint64> invoiceSequenceStart;  // none unless the value reads as a whole integer

    static StoreSettingsResponse fromJson(const json& j);
    friend bool operator==(const StoreSettingsResponse&, const StoreSettingsResponse&) = default;
};

// The whole of the store's settings, sent with PUT: the server replaces what it keeps, so an absent
// optional member means "none" and is left out of the JSON (never written as null).
struct UpdateStoreSettingsRequest {
    QString name;
    QString email;
    QString phone;
    QString address;
    QString gstNumber;
    QString licenseNumber;
    QString foodLicenceNumber;
    QString termsAndConditions;
    double defaultDiscountPercent = 0;
    QString state;
    QString stateCode;
    std::optional<QString> storeLogo;
    std::optional<QString> storeSignature;
    QString storeSignatureType = QStringLiteral("upload");
    std::optional<QString> storeSignatureText;
    std::optional<QString> invoicePrefix;
    std::optional<qint64> invoiceSequenceStart;

    json toJson() const;
};

// One staff account of the tenant.
struct StaffResponse {
    QString id;
    QString fullName;
    QString email;
    QString phone;
    QString role;          // "TenantAdmin", "Pharmacist", "Cashier", ...
    bool isActive = true;  // only an explicit false is inactive
    QDateTime createdAt;   // the time of reading when absent or unreadable
    std::optional<QDateTime> lastLoginAt;

    static StaffResponse fromJson(const json& j);
};

struct CreateStaffRequest {
    QString fullName;
    QString email;
    QString password;
    QString phone;
    QString role;

    json toJson() const;
};

// The e-mail address of an account cannot be changed.
struct UpdateStaffRequest {
    QString fullName;
    QString phone;
    QString role;
    bool isActive = true;

    json toJson() const;
};

namespace StaffRoles {
inline const QString admin = QStringLiteral("TenantAdmin");
inline const QString pharmacist = QStringLiteral("Pharmacist");
inline const QString cashier = QStringLiteral("Cashier");
} // namespace StaffRoles

} // namespace kelvora
