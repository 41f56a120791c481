#pragma once

// The stand-in server started once for a whole test and signed in as one of its demo users, for tests
// that send it requests of their own. In initTestCase:
//
//     QVERIFY2(server.start(), qPrintable(server.problem()));
//
// then server.send(...) calls with the user's token, and server-> reaches the TestServer itself.

#include "support/test_server.h"

#include <map>
#include <memory>
#include <string>

namespace kelvora::testing {

class SignedInServer {
public:
    // Starts a server with these options and signs in as `email`; false when either failed, and
    // problem() says which (with the server's log).
    bool start(TestServer::Options options = {}, const QString& email = TestServer::kAdminEmail);
    QString problem() const { return m_problem; }

    TestServer* operator->() const { return m_server.get(); }
    TestServer& operator*() const { return *m_server; }
    const QString& token() const { return m_token; }

    // Requests carrying the signed-in user's token.
    TestServer::Reply send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {});
    TestServer::Reply sendJson(const QByteArray& method, const QString& pathAndQuery, const nlohmann::ordered_json& body);
    // The reply's document when the status is the expected one (`status`, else 201 for a POST and 200
    // otherwise); null, with a warning naming the request and the reply, when it is not.
    nlohmann::ordered_json ok(const QByteArray& method, const QString& pathAndQuery,
                              const nlohmann::ordered_json& body = nullptr, int status = 0);
    // Every account's posted balance by code, debit-positive, in paise (the trial balance). Of the tenant
    // `token` signs in to, the signed-in user's when it is empty; so too below.
    std::map<std::string, qint64> postedBalances(const QString& token = {});
    // The books' receivables and payables less what the customers and suppliers owe by their lists (0
    // and 0 when they agree), the trial balance's debits less its credits, and the vouchers of today's
    // day book whose debits are not their credits.
    struct Gaps {
        qint64 receivables = 0, payables = 0, unbalanced = 0, unbalancedVouchers = 0;
        bool operator==(const Gaps&) const = default;
    };
    Gaps gaps(const QString& token = {});
    // A new medicine of its own batch holding `stock`, sold by the strip (10.00 before its 12 % GST,
    // bought at 8.00) and by the box of ten; null when it could not be made.
    nlohmann::ordered_json stripBatch(const QString& name, const QString& batchNumber, double stock);

private:
    std::unique_ptr<TestServer> m_server;
    QString m_token;
    QString m_problem;
};

} // namespace kelvora::testing
