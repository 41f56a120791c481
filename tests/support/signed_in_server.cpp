#include "support/signed_in_server.h"

namespace kelvora::testing {

bool SignedInServer::start(TestServer::Options options, const QString& email)
{
    m_server = std::make_unique<TestServer>(std::move(options));
    if (!m_server->start()) {
        m_problem = QStringLiteral("the server did not start:\n") + m_server->log();
        return false;
    }
    m_token = m_server->accessToken(email);
    if (m_token.isEmpty()) {
        m_problem = QStringLiteral("%1 could not sign in:\n%2").arg(email, m_server->log());
        return false;
    }
    return true;
}

TestServer::Reply SignedInServer::send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body)
{
    return m_server->send(method, pathAndQuery, body, m_token);
}

TestServer::Reply SignedInServer::sendJson(const QByteArray& method, const QString& pathAndQuery,
                                           const nlohmann::ordered_json& body)
{
    return m_server->sendJson(method, pathAndQuery, body, m_token);
}

} // namespace kelvora::testing
