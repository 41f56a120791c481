#pragma once

#include "core/json_parse.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace kelvora::server {

using json = nlohmann::ordered_json;

// What a request body read as JSON may hold: a record has a few dozen members and a list of records a
// few thousand, so an object of more members or a document of more values is a hostile one, refused
// (400) before it is built. With them, no body costs more than a few times its own size to read.
inline constexpr JsonLimits kRequestJsonLimits{.maxMembers = 10'000, .maxValues = 1'000'000};

// Who sent a request with a valid bearer token.
struct AuthUser {
    QString userId;
    QString tenantId;
    QString email;
    QString role;
    QString sessionId;  // one sign-in, kept through the refreshes that follow it
    qint64 sessionEpoch = 0;  // the account's count of ended sessions when the token was made
};

// One HTTP request, copied out of Qt's request object so that it can outlive it (delayed replies).
struct Request {
    QString method;            // "GET", "POST", ... in upper case
    QString path;              // the decoded path, without query
    QStringList segments;      // the path split at '/', each segment decoded on its own
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString peer;              // the address the request came from (what the rate limits count by)

    QHash<QString, QString> params;  // captured by the matched route pattern ("{id}")
    std::optional<AuthUser> user;    // set before the handler runs on routes that need a token

    QByteArray header(const QByteArray& name) const;
    QString param(const QString& name) const { return params.value(name); }
    QString queryValue(const QString& key) const;

    // The body read as JSON, once: the dispatcher reads it (within kRequestJsonLimits) before the handler
    // runs, and every later look is at that document. A discarded value when the body is not JSON.
    const json& jsonBody() const;
    void setJsonBody(json document);
    // The body as a JSON object; empty when the body is not one.
    std::optional<json> jsonObject() const;

    // The signed-in user's tenant; only on routes that need a token (throws elsewhere).
    const QString& tenantId() const;

private:
    // Shared by the copies of a request (a delayed reply keeps one).
    mutable std::shared_ptr<const json> m_jsonBody;
};

// A body made as it is sent, for an answer too large to hold (a test's file of hundreds of megabytes):
// `length` bytes, asked of `chunk(offset, size)` a piece at a time while the peer takes them. A test can
// have the connection cut once `cutAfter` bytes went out, or the sending stop (the connection open)
// after `stallAfter` bytes.
struct StreamedBody {
    qint64 length = 0;
    std::function<QByteArray(qint64 offset, qint64 size)> chunk;
    std::optional<qint64> cutAfter;
    std::optional<qint64> stallAfter;
};

struct Response {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    // More header lines (name, value). A name or value holding a control character is never sent
    // (nor a Content-Type holding one): a text from outside must not add header lines of its own.
    QList<QPair<QByteArray, QByteArray>> headers;
    // When set, the body is this instead of `body`.
    std::shared_ptr<const StreamedBody> stream;

    static Response ofJson(const json& value, int status = 200);
    // {"message": message}: the error shape the client reads.
    static Response error(int status, const QString& message);
    static Response message(const QString& message, int status = 200);
    static Response empty(int status = 204);
};

// A header value without control characters (CR, LF, NUL, DEL...; a tab is allowed), safe to send.
bool isSafeHeaderValue(const QByteArray& value);

// Reads a text field of a JSON object: empty when absent or not a text (null, an unset text, among them).
QString textField(const json& object, const char* key);
// The same as a std::string: `fallback` when absent or not a text.
std::string textOf(const json& object, const char* key, const std::string& fallback = {});
// Reads a number of a JSON object: `fallback` when absent or not a number (null, an unset number, among
// them). What the door hands on of a Number member is read with this.
double num(const json& object, const char* key, double fallback = 0.0);
// An amount rounded to the paisa.
double money(double amount);
// A page parameter (page, pageSize): the whole number above 0 it gives, else `fallback`.
int positive(const QString& text, int fallback);
// Reads a flag of a JSON object: `fallback` when absent or not true or false (null among them), as a
// request's null flag is read as absent.
bool flagOf(const json& object, const char* key, bool fallback);
std::string toStd(const QString& text);

}  // namespace kelvora::server
