#pragma once

// What the tests of a master's service over the stand-in server share: the server, a client signed in
// to it and the service on that client (`startService` in initTestCase), and the table of refused
// replies: each row a call, the status and body the stand-in answers it with, the message the service
// gives and the status it keeps (0: none).
//
//   class TestSupplierService : public ServiceTest<SupplierService> { Q_OBJECT ... };

#include "support/signed_in_api.h"
#include "support/test_server.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTest>

#include <memory>

namespace kelvora::testing {

template <class Service>
class ServiceTest : public QObject {
protected:
    bool startService()
    {
        if (!server.start())
            return false;
        client = std::make_unique<SignedInApi>(server);
        service = std::make_unique<Service>(*client->api);
        return true;
    }

    TestServer server;
    std::unique_ptr<SignedInApi> client;
    std::unique_ptr<Service> service;
};

struct RefusedReply {
    QString call;
    QString message;
    int seenStatus = 0;
};

inline void refusedReplyColumns()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("seenStatus"); // 0: none
}

// The current row, the stand-in set to answer `path` with its status and body (JSON when there is one);
// false when the stand-in did not take it.
inline bool answerRefusedReply(TestServer& server, const QString& path, RefusedReply& row)
{
    QFETCH(QString, call);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(int, seenStatus);
    row = {call, message, seenStatus};
    const QByteArray type = body.isEmpty() ? QByteArray() : QByteArray("application/json");
    return server.addFault(ServerFault::answer(path, status, body, {}, type));
}

} // namespace kelvora::testing
