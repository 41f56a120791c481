/*
 * Gives handlers a request's headers, query values and JSON body, and builds the JSON or empty
 * responses they return. The JSON document sits behind a shared pointer filled by setJsonBody() or
 * by the first jsonBody() call, so copies of a request made after that share it instead of parsing
 * again. The free functions read single members or texts and give a fallback when one is absent or
 * of another type.
 */
#include "core/http.h"

#include "core/json_parse.h"

#include <cmath>
#include <stdexcept>

namespace kelvora::server {

QByteArray Request::header(const QByteArray& name) const
{
    // The first match wins when a name is repeated; names compare without regard to case.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

const QString& Request::tenantId() const
{
    if (!user)
        throw std::logic_error("tenantId() asked on a route that needs no token");
    return user->tenantId;
}

QString Request::queryValue(const QString& key) const
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

const json& Request::jsonBody() const
{
    // A request the dispatcher did not see (one built by a test) is read here, the same way.
    if (!m_jsonBody)
        m_jsonBody = std::make_shared<const json>(parseJson(body, kRequestJsonLimits).value);
    return *m_jsonBody;
}

void Request::setJsonBody(json document)
{
    m_jsonBody = std::make_shared<const json>(std::move(document));
}

std::optional<json> Request::jsonObject() const
{
    const json& value = jsonBody();
    if (!value.is_object())
        return std::nullopt;
    // This copies the whole document into the optional, so a handler may change its copy.
    return value;
}

Response Response::ofJson(const json& value, int status)
{
    Response response;
    response.status = status;
    response.body = QByteArray::fromStdString(value.dump());
    return response;
}

Response Response::error(int status, const QString& message)
{
    return ofJson(json{{"message", toStd(message)}}, status);
}

Response Response::message(const QString& message, int status)
{
    return ofJson(json{{"message", toStd(message)}}, status);
}

Response Response::empty(int status)
{
    Response response;
    response.status = status;
    // With no content type, HttpConnection::write() leaves the Content-Type line out.
    response.contentType.clear();
    return response;
}

bool isSafeHeaderValue(const QByteArray& value)
{
    for (const char c : value) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
        // character below 0x20 without this cast.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F)
            return false;
    }
    return true;
}

QString textField(const json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

std::string textOf(const json& object, const char* key, const std::string& fallback)
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

double num(const json& object, const char* key, double fallback)
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

double money(double amount)
{
    // Halves go away from zero: 0.125 becomes 12.5, then 13, then 0.13, and -0.125 gives -0.13.
    return std::round(amount * 100.0) / 100.0;
}

int positive(const QString& text, int fallback)
{
    bool ok = false;
    // toInt() clears ok for text that is no number and for one past the range of int, so both give
    // the fallback, as "0" and "-3" do.
    const int value = text.toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

bool flagOf(const json& object, const char* key, bool fallback)
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string toStd(const QString& text)
{
    return text.toStdString();
}

}  // namespace kelvora::server
