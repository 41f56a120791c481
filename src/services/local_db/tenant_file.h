#pragma once

#include <QString>

#include <optional>

namespace kelvora::localdb {

// The tenant claim of a JWT access token (`tenantId`, else `TenantId`), read without checking the
// signature. Nothing when the token is missing, malformed or the claim is not text.
std::optional<QString> tenantIdFromToken(const QString& token);

// The part of the database file name that names the tenant: the id itself when it is made only of
// [A-Za-z0-9_-] (and not overly long), otherwise "t_" and a hash of it, so that no tenant text can
// reach outside the folder or collide with another tenant's file. Empty for an empty id.
QString tenantFileKey(const QString& tenantId);

// "app_data_<key>.db"
QString databaseFileName(const QString& tenantId);

} // namespace kelvora::localdb
