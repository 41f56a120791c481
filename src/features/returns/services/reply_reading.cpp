/*
 * Sorts replies for readReply: hasBody decides whether a body gets read, the others choose a
 * Failure's text and status.
 */
#include "features/returns/services/reply_reading.h"

namespace kelvora::returns_replies {

bool hasBody(const ApiResponse& reply, int status)
{
    // With 201 expected, a 200 fails here, and so does a 201 with a null body.
    return reply.statusCode == status && !reply.data.is_null();
}

std::optional<QString> bodyMessage(const json& body)
{
    const json* message = jsonField(body, "message");
    if (!message || message->is_null())
        return std::nullopt;
    return jsonText(*message);
}

Failure transportFailure(const ApiError& error, bool serverMessageFirst)
{
    if (serverMessageFirst && error.response())
        if (auto message = bodyMessage(error.response()->data))
            return Failure(*message);
    return Failure(error.message().isEmpty() ? QStringLiteral("Network error") : error.message());
}

Failure shapeFailure(const QString& fixedText, const std::exception& error, int status)
{
    // One arg call fills both places, so a "%2" inside fixedText stays as it is.
    return Failure(QStringLiteral("%1: %2").arg(fixedText, QString::fromUtf8(error.what())), status);
}

} // namespace kelvora::returns_replies
