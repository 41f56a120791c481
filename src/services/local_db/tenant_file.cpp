#include "services/local_db/tenant_file.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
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
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject claims = doc.object();
    QJsonValue claim = claims.value(QStringLiteral("tenantId"));
    if (claim.isUndefined() || claim.isNull())
        claim = claims.value(QStringLiteral("TenantId"));
    if (!claim.isString())
        return std::nullopt;
    return claim.toString();
}

QString tenantFileKey(const QString& tenantId)
{
    if (tenantId.isEmpty())
        return {};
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
