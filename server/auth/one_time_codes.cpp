#include "auth/one_time_codes.h"

#include "auth/account_store.h"
#include "auth/crypto.h"
#include "core/document_store.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace kelvora::server {

OneTimeCodes::OneTimeCodes(DocumentStore& store, QString collection)
    : store_(store), collection_(std::move(collection))
{
}

QString OneTimeCodes::issue(const QString& email, const json& data)
{
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QChar('0'));
    store_.put(kGlobalScope, collection_, AccountStore::normalizeEmail(email),
               json{{"codeHash", toStd(sha256Hex(code))},
                    {"expiresAt", QDateTime::currentSecsSinceEpoch() + kLifetimeSeconds},
                    {"attempts", 0},
                    {"data", data}});
    return code;
}

std::optional<json> OneTimeCodes::pending(const QString& email)
{
    return store_.get(kGlobalScope, collection_, AccountStore::normalizeEmail(email));
}

std::optional<json> OneTimeCodes::check(const QString& email, const QString& code)
{
    const QString key = AccountStore::normalizeEmail(email);
    auto record = store_.get(kGlobalScope, collection_, key);
    if (!record)
        return std::nullopt;
    if (record->value("expiresAt", qint64(0)) <= QDateTime::currentSecsSinceEpoch()) {
        store_.remove(kGlobalScope, collection_, key);
        return std::nullopt;
    }
    if (constantTimeEquals(sha256Hex(code.trimmed()).toLatin1(), QString::fromStdString(record->value("codeHash", "")).toLatin1()))
        return record;
    const int attempts = record->value("attempts", 0) + 1;
    if (attempts >= kMaxAttempts) {
        store_.remove(kGlobalScope, collection_, key);
    } else {
        (*record)["attempts"] = attempts;
        store_.put(kGlobalScope, collection_, key, *record);
    }
    return std::nullopt;
}

void OneTimeCodes::remove(const QString& email)
{
    store_.remove(kGlobalScope, collection_, AccountStore::normalizeEmail(email));
}

}  // namespace kelvora::server
