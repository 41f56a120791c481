/*
 * Keeps one TestServer together with a user's access token, and reduces the server's accounting
 * lists to whole paise that a test can compare. start() has to succeed before the other requests
 * are made, because they go through the server it creates and carry the token it stores. An
 * unexpected status becomes a warning and a null document in ok(), or a warning and no rows in the
 * list readers, so a failed request shows up as missing data. gaps() builds on postedBalances()
 * and sets it against the customer, supplier and day book lists.
 */
#include "support/signed_in_server.h"

#include "support/json_fields.h"

#include <QDate>

namespace kelvora::testing {

bool SignedInServer::start(TestServer::Options options, const QString& email)
{
    // The object stays in place when a later step fails, so its log can still be read through
    // operator->.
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

nlohmann::ordered_json SignedInServer::ok(const QByteArray& method, const QString& pathAndQuery,
                                          const nlohmann::ordered_json& body, int status)
{
    // A null body is sent as no body at all; sendJson() would send the four characters "null".
    const TestServer::Reply reply = body.is_null() ? send(method, pathAndQuery) : sendJson(method, pathAndQuery, body);
    const int expected = status ? status : (method == "POST" ? 201 : 200);
    if (reply.status != expected)
        qWarning("%s %s answered %d: %s", method.constData(), qPrintable(pathAndQuery), reply.status,
                 reply.body.constData());
    return reply.status == expected ? reply.json() : nlohmann::ordered_json();
}

namespace {

// A list reply's rows; none, with a warning, when the server did not answer 200.
nlohmann::ordered_json rowsOf(const TestServer::Reply& reply)
{
    if (reply.status != 200)
        qWarning("a list answered %d: %s", reply.status, reply.body.left(300).constData());
    return reply.status == 200 ? listRows(reply.json()) : nlohmann::ordered_json::array();
}

} // namespace

std::map<std::string, qint64> SignedInServer::postedBalances(const QString& token)
{
    std::map<std::string, qint64> out;
    const QString as = token.isEmpty() ? m_token : token;
    for (const nlohmann::ordered_json& row : rowsOf(m_server->send("GET", QStringLiteral("/api/v1/accounting/trial-balance"), {}, as)))
        out[text(row, "code")] = paise(number(row, "debitBalance")) - paise(number(row, "creditBalance"));
    return out;
}

SignedInServer::Gaps SignedInServer::gaps(const QString& token)
{
    const QString as = token.isEmpty() ? m_token : token;
    Gaps g;
    auto books = postedBalances(as);
    for (const auto& [code, balance] : books)
        g.unbalanced += balance;
    // operator[] yields 0 for an account the trial balance does not list.
    g.receivables = books["1100"];
    // Credit balances are negative in the map, so the sign is turned: -5000 becomes 5000 owed.
    g.payables = -books["2001"];
    // One page of 500 is read, so the debts of customers beyond it would stay in the gap.
    for (const nlohmann::ordered_json& c : rowsOf(m_server->send("GET", QStringLiteral("/api/customer?page=1&pageSize=500"), {}, as)))
        g.receivables -= paise(number(c, "outstandingAmount"));
    for (const nlohmann::ordered_json& s : rowsOf(m_server->send("GET", QStringLiteral("/api/supplier?page=1&pageSize=500"), {}, as)))
        g.payables -= paise(number(s, "outstandingAmount"));
    // The day comes from this machine's clock, not from a moment given to the server with
    // setClock().
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (const nlohmann::ordered_json& voucher : rowsOf(m_server->send("GET", QStringLiteral("/api/v1/accounting/daybook?date=") + today, {}, as)))
        if (paise(number(voucher, "debitTotal")) != paise(number(voucher, "creditTotal")))
            ++g.unbalancedVouchers;
    return g;
}

nlohmann::ordered_json SignedInServer::stripBatch(const QString& name, const QString& batchNumber, double stock)
{
    // unitOptions travels as a string holding JSON, not as a nested array.
    return ok("POST", QStringLiteral("/api/medicine"),
              nlohmann::ordered_json{{"name", name.toStdString()}, {"batchNumber", batchNumber.toStdString()},
                                     {"stockQuantity", stock}, {"purchasePrice", 8.0}, {"sellingPrice", 10.0},
                                     {"mrpPrice", 15.0}, {"gstPercent", 12.0},
                                     {"unitOptions", R"([{"Unit":"Strip","Price":10,"ConversionToBase":1},)"
                                                     R"({"Unit":"Box","Price":100,"ConversionToBase":10}])"}});
}

} // namespace kelvora::testing
