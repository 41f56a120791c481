#pragma once

#include "core/http.h"

#include <optional>

namespace kelvora::server {

class DocumentStore;

// Six-digit codes sent by e-mail (sign-up, password reset), one per address in a collection of the
// global scope. Codes are kept only as hashes, expire after kLifetimeSeconds and die after kMaxAttempts
// wrong guesses. An address gets at most kMaxIssues codes within kIssueWindowSeconds, so a million
// possible codes cannot be guessed by asking for new ones: the record of an address, with its count,
// outlives its dead or expired codes and goes only with remove() (a code used).
class OneTimeCodes {
public:
    static constexpr qint64 kLifetimeSeconds = 15 * 60;
    static constexpr int kMaxAttempts = 5;
    static constexpr int kMaxIssues = 5;
    static constexpr qint64 kIssueWindowSeconds = 60 * 60;

    OneTimeCodes(DocumentStore& store, QString collection);

    // A new code for the address, replacing any earlier one; data is kept with it (under "data").
    // Nothing when the address has had kMaxIssues codes within the window.
    std::optional<QString> issue(const QString& email, const json& data);
    // The record (with its "data") when one exists for the address, whatever its code.
    std::optional<json> pending(const QString& email);
    // The record when code is the address's current, unexpired, live code; a wrong code counts as an
    // attempt.
    std::optional<json> check(const QString& email, const QString& code);
    void remove(const QString& email);

private:
    DocumentStore& store_;
    QString collection_;
};

}  // namespace kelvora::server
