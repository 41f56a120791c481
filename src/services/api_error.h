#pragma once

#include "core/json_readers.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace kelvora {

// One reply of the server, whatever its status.
struct ApiResponse {
    int statusCode = 0;
    // The decoded body when the reply came with a JSON content type (null when that body was empty);
    // null for replies of any other content type.
    json data;
    bool isJson = false;
    // The body as it came (the file of a download, the text of an HTML error page).
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The body as UTF-8 text.
    QString text() const { return QString::fromUtf8(body); }
    // A reply header (case-insensitive name); empty when absent.
    QByteArray header(const QByteArray& name) const;
};

// A call that produced no usable reply. Thrown by ApiClient; services catch it and make their own
// message, or let it reach the state holder.
class ApiError : public std::exception {
public:
    enum class Kind {
        BadResponse, // a reply whose status the call does not accept (5xx for the shared client)
        Timeout,     // connecting, sending or waiting for the reply took too long
        Connection,  // no connection, refused, dropped, TLS failure...
        Cancelled,   // the client went away while the call was waiting
        Unreadable,  // the reply said JSON but its body could not be decoded
        Invalid,     // the request was not sent: its path had an empty, "." or ".." segment
    };

    // For a time-out: what was taking too long.
    enum class Phase { None, Connect, Send, Receive };

    ApiError(Kind kind, QString message, std::optional<ApiResponse> response = std::nullopt);
    static ApiError timeout(Phase phase, QString message);

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const std::optional<ApiResponse>& response() const { return m_response; }
    // The status of the reply, 0 when there was none.
    int statusCode() const { return m_response ? m_response->statusCode : 0; }
    // Phase::None unless the kind is Timeout.
    Phase timeoutPhase() const { return m_phase; }

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_message;
    std::optional<ApiResponse> m_response;
    Phase m_phase = Phase::None;
    std::string m_what;
};

// The message of a bad-response error of the shared client: "Server error (502)", or the server's own
// `message`, with "\n\nDetails: " and the server's `details` appended when it sent them.
QString serverErrorText(const ApiResponse& response);

} // namespace kelvora
