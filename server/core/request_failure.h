#pragma once

// A request that cannot be carried out, found once its handler is under way (it may have written
// already). Thrown out of the handler, it passes through the handler's transactions, the outermost of
// which rolls back everything the request did, and the dispatcher (core/http_server.cpp) answers it with
// its status and {"message": ...}: the user reads why, where any other fault gets a bare 500.

#include <QString>

#include <stdexcept>

namespace kelvora::server {

class RequestFailure : public std::runtime_error {
public:
    RequestFailure(int status, const QString& message)
        : std::runtime_error(message.toStdString()), status_(status), message_(message)
    {
    }

    int status() const { return status_; }
    const QString& message() const { return message_; }

private:
    int status_;
    QString message_;
};

}  // namespace kelvora::server
