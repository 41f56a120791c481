/*
 * Issues, checks and removes e-mailed codes, with one stored record per normalized address. That
 * record holds the current code's hash, expiry and wrong guesses beside the count of codes issued,
 * so issue can replace the code while carrying the count forward.
 */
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

std::optional<QString> OneTimeCodes::issue(const QString& email, const json& data)
{
    const QString key = AccountStore::normalizeEmail(email);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto earlier = store_.get(kGlobalScope, collection_, key);
    // With no record the window starts at 0, long past, so the test below opens a fresh one.
    qint64 windowStart = earlier ? earlier->value("issuedSince", qint64(0)) : 0;
    int issued = earlier ? earlier->value("issued", 0) : 0;
    // The window runs from its first code and does not slide: if five codes go out between 10:00
    // and 10:10, the next is possible at 11:00.
    if (now - windowStart >= kIssueWindowSeconds) {
        windowStart = now;
        issued = 0;
    }
    if (issued >= kMaxIssues)
        return std::nullopt;
    // Padding keeps leading zeros, so 42 becomes "000042".
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QChar('0'));
    store_.put(kGlobalScope, collection_, key,
               json{{"codeHash", toStd(sha256Hex(code))},
                    {"expiresAt", now + kLifetimeSeconds},
                    {"attempts", 0},
                    {"issuedSince", windowStart},
                    {"issued", issued + 1},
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
    const QString hash = textField(*record, "codeHash");
    // An empty hash marks a dead code, and a code is already expired in the second expiresAt
    // names.
    if (hash.isEmpty() || record->value("expiresAt", qint64(0)) <= QDateTime::currentSecsSinceEpoch())
        return std::nullopt;
    // A match leaves the record in place, so the caller must call remove to stop the code being
    // accepted again before it expires.
    if (constantTimeEquals(sha256Hex(code.trimmed()).toLatin1(), hash.toLatin1()))
        return record;
    const int attempts = record->value("attempts", 0) + 1;
    (*record)["attempts"] = attempts;
    if (attempts >= kMaxAttempts)
        (*record)["codeHash"] = "";  // dead: no guess matches any more
    store_.put(kGlobalScope, collection_, key, *record);
    return std::nullopt;
}

void OneTimeCodes::remove(const QString& email)
{
    store_.remove(kGlobalScope, collection_, AccountStore::normalizeEmail(email));
}

}  // namespace kelvora::server
