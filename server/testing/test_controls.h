#pragma once

#include "core/http.h"

#include <QHash>

#include <optional>
#include <vector>

namespace kelvora::server {

// What a fault does to a request it catches.
enum class FaultMode {
    Delay,         // wait delayMs, then answer as usual
    Status,        // answer with status (and body/contentType when given) instead of handling
    Unauthorized,  // answer 401 {"message":"Unauthorized"} instead of handling
    Drop,          // close the connection without an answer
    Malformed,     // answer 200 with a body that is not valid JSON
};

std::optional<FaultMode> faultModeFromText(const QString& text);
QString faultModeText(FaultMode mode);

struct Fault {
    QString pathPrefix;          // caught requests: those whose path starts with this
    QString method;              // empty: any method
    FaultMode mode = FaultMode::Status;
    int remaining = 1;           // how many more requests it catches; -1: every one until cleared
    int delayMs = 0;
    int status = 500;
    QByteArray body;
    QByteArray contentType;
    bool afterHandling = false;  // Drop/Malformed: handle the request first (its changes are kept), then misbehave
};

// State behind the test-only control routes (on only with --test-controls): faults to inject, every
// request seen, and the last one-time code sent to each address.
class TestControls {
public:
    void addFault(Fault fault);
    void clearFaults();
    // The first fault that catches this request, with its count taken down by one.
    std::optional<Fault> takeFault(const QString& method, const QString& path);
    json faultsJson() const;

    void recordRequest(const QString& method, const QString& path, const QByteArray& body);
    int requestCount(const QString& pathPrefix, const QString& method) const;
    // The bodies of those requests, in the order they came.
    QList<QByteArray> requestBodies(const QString& pathPrefix, const QString& method) const;
    void clearRequests();

    void recordCode(const QString& email, const QString& purpose, const QString& code);
    std::optional<std::pair<QString, QString>> lastCode(const QString& email) const;  // (code, purpose)
    void clearCodes();

private:
    std::vector<Fault> faults_;
    struct SeenRequest {
        QString method;
        QString path;
        QByteArray body;
    };
    std::vector<SeenRequest> requests_;
    QHash<QString, std::pair<QString, QString>> codes_;
};

}  // namespace kelvora::server
