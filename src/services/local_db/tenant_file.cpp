/*
 * Turns an access token into the name of that tenant's database file. tenantIdFromToken() digs the
 * id out of the token's payload, and databaseFileName() builds the name around the key that
 * tenantFileKey() makes from an id.
 */
#include "services/local_db/tenant_file.h"

#include "core/json_parse.h"
#include "core/json_readers.h"

#include <QCryptographicHash>
#include <QStringList>

namespace kelvora::localdb {

std::optional<QString> tenantIdFromToken(const QString& token)
{
    if (token.isEmpty())
        return std::nullopt;
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    QByteArray payload = parts[1].toLatin1();
    // Base64 works in groups of four, and a JWT leaves out the padding: a payload of 6 characters
    // gets two '=' to reach 8.
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const json claims = parseJson(*decoded).value;
    const json* claim = jsonField(claims, "tenantId");
    // A null `tenantId` counts as absent, but one of another type, such as a number, does not fall
    // through to `TenantId`.
    if (!claim || claim->is_null())
        claim = jsonField(claims, "TenantId");
    if (!claim || !claim->is_string())
        return std::nullopt;
    return QString::fromStdString(claim->get<std::string>());
}

QString tenantFileKey(const QString& tenantId)
{
    if (tenantId.isEmpty())
        return {};
    // 64 allowed characters are kept as they are; 65 are hashed.
    bool plain = tenantId.size() <= 64;
    for (const QChar c : tenantId) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
                        || u == '-';
        if (!ok) {
            plain = false;
            break;
        }
    }
    if (plain)
        return tenantId;
    const QByteArray hash = QCryptographicHash::hash(tenantId.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("t_") + QString::fromLatin1(hash.left(32));
}

QString databaseFileName(const QString& tenantId)
{
    return QStringLiteral("app_data_") + tenantFileKey(tenantId) + QStringLiteral(".db");
}

} // namespace kelvora::localdb
