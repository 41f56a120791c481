#pragma once

#include <QString>

#include <exception>

namespace kelvora {

// The message of a caught exception, for logs and error texts; "unknown error" for one that is no
// std::exception.
inline QString exceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace kelvora
