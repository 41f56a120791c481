/*
 * Finds reply headers, builds ApiError values and turns a failed reply into message text.
 */
#include "services/api_error.h"

namespace kelvora {

QByteArray ApiResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// m_what is copied from m_message because the parameter has already been moved from; this relies
// on m_message being declared before m_what.
ApiError::ApiError(Kind kind, QString message, std::optional<ApiResponse> response)
    : m_kind(kind), m_message(std::move(message)), m_response(std::move(response)), m_what(m_message.toStdString())
{
}

ApiError ApiError::timeout(Phase phase, QString message)
{
    ApiError error(Kind::Timeout, std::move(message));
    error.m_phase = phase;
    return error;
}

QString serverErrorText(const ApiResponse& response)
{
    QString message = QStringLiteral("Server error (%1)").arg(response.statusCode);
    if (response.isJson && response.data.is_object()) {
        // A JSON null counts as absent, and the two fields are independent: a 502 with only
        // details "x" gives "Server error (502)", a blank line, then "Details: x".
        if (const json* serverMessage = jsonField(response.data, "message"); serverMessage && !serverMessage->is_null())
            message = jsonText(*serverMessage);
        if (const json* details = jsonField(response.data, "details"); details && !details->is_null())
            message += QStringLiteral("\n\nDetails: ") + jsonText(*details);
    }
    return message;
}

} // namespace kelvora
