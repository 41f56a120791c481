// The stand-in server's sign-in family, over HTTP against the real server program.

#include "support/test_server.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using kelvora::testing::TestServer;
using json = nlohmann::ordered_json;

namespace {

// Decodes one dot-separated part of a JWT, 0 for the header and 1 for the claims, without checking
// the signature. A token that does not have three parts gives null, and bytes that are not JSON
// give a discarded value. Neither is an object, so `text()` reads both as an empty string and the
// comparison fails instead of throwing.
json jwtPart(const QString& token, int index)
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return {};
    const QByteArray bytes = QByteArray::fromBase64(parts[index], QByteArray::Base64UrlEncoding);
    // The last argument turns parse exceptions off, so a malformed part comes back as a discarded
    // value rather than ending the test with an exception.
    return json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

// Builds an altered token: the claims, and the header when one is given, are encoded anew while
// the third part keeps the signature of the original. That signature then no longer matches what
// it stands behind. The token must have at least two parts, as `parts[1]` is written without a
// check.
QString jwtWithClaims(const QString& token, const json& claims, const json& header = {})
{
    QList<QByteArray> parts = token.toLatin1().split('.');
    // JWT parts use the URL-safe alphabet without `=` padding. With padding left in, the server
    // could refuse the token for its form, and the signature check would go untested.
    constexpr auto encoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    if (!header.is_null())
        parts[0] = QByteArray::fromStdString(header.dump()).toBase64(encoding);
    parts[1] = QByteArray::fromStdString(claims.dump()).toBase64(encoding);
    return QString::fromLatin1(parts.join('.'));
}

// Reads a text member leniently: a value that is not an object, a missing key and a member of
// another kind all give an empty string. A check against a non-empty text therefore fails cleanly
// on an unexpected reply, but an empty result does not tell which of these cases it was.
QString text(const json& object, const char* key)
{
    return object.is_object() && object.contains(key) && object[key].is_string()
               ? QString::fromStdString(object[key].get<std::string>())
               : QString();
}

QString message(const TestServer::Reply& reply)
{
    return text(reply.json(), "message");
}

}  // namespace

// Runs the sign-in routes against one server process shared by the slots. Qt Test calls them in
// the order they are declared, and changes to accounts last: a password changed in one slot stays
// changed for the later ones. A new test that alters an account should come after those that use
// its demo password, or make its own account. Tests that need other options start a server of
// their own.
class ServerAuth : public QObject {
    Q_OBJECT

private:
    // Empty until `initTestCase()` fills it; the helpers below use it without a check.
    std::unique_ptr<TestServer> server;

    // Trades a refresh token at the shared server. A successful call spends the token, so a test
    // that goes on must take the next one from the reply.
    TestServer::Reply refresh(const QString& refreshToken)
    {
        return server->sendJson("POST", "/api/auth/refresh", json{{"refreshToken", refreshToken.toStdString()}});
    }

    // The cheapest way to ask whether an access token is accepted: 200 if so, 401 if not. The
    // default version equals the latest one the server offers, as `heartbeatOffersNewerVersion`
    // shows.
    TestServer::Reply heartbeat(const QString& token, const char* appVersion = "1.5.9")
    {
        return server->sendJson("POST", "/api/heartbeat", json{{"appVersion", appVersion}, {"deviceFingerprint", "t"}},
                                token);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The lifetime is set here so that `accessTokenClaimsAndChecks` can compare `exp - iat`
        // with the same 600. Change both together.
        server = std::make_unique<TestServer>(TestServer::Options{.tokenTtlSeconds = 600});
        // When this fails, Qt Test skips the remaining test functions, and the server's log is
        // printed as the reason.
        QVERIFY2(server->start(), qPrintable(server->log()));
    }

    // The values of a row must follow the order and types of these columns, and `signIn()` fetches
    // them by the same names.
    void signIn_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("subdomain");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");  // the role on success, else the message

        QTest::newRow("admin, no subdomain") << "admin@greenlife.test" << "Demo@1234" << "" << 200 << "TenantAdmin";
        // The sub-domain is typed with capitals, yet the reply must name `greenlife`: case does
        // not count.
        QTest::newRow("admin, own subdomain") << "admin@greenlife.test" << "Demo@1234" << "GreenLife" << 200 << "TenantAdmin";
        // Spaces around the address and capitals within it are both accepted; the reply is
        // expected to carry the trimmed, lower-case form.
        QTest::newRow("pharmacist, e-mail in capitals") << " Pharmacist@GreenLife.test " << "Demo@1234" << "" << 200
                                                        << "Pharmacist";
        // Differs from the right password in the case of its first letter alone, so passwords are
        // compared with case, unlike addresses.
        QTest::newRow("wrong password") << "admin@greenlife.test" << "demo@1234" << "" << 401 << "Invalid email or password";
        // Same status and message as a wrong password, so the answer does not tell whether the
        // address exists.
        QTest::newRow("unknown e-mail") << "nobody@greenlife.test" << "Demo@1234" << "" << 401 << "Invalid email or password";
        QTest::newRow("unknown subdomain") << "admin@greenlife.test" << "Demo@1234" << "nowhere" << 404 << "Tenant not found";
        // This tenant exists, so the answer is not the 404 of the row above but the 401 of a wrong
        // password: an account is looked up within the tenant named.
        QTest::newRow("another tenant's subdomain") << "admin@greenlife.test" << "Demo@1234" << "carewell" << 401
                                                    << "Invalid email or password";
        QTest::newRow("no password") << "admin@greenlife.test" << "" << "" << 400 << "Email and password are required";
    }

    void signIn()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, subdomain);
        QFETCH(int, status);
        QFETCH(QString, expected);
        const auto reply = server->sendJson("POST", "/api/auth/login",
                                            json{{"email", email.toStdString()},
                                                 {"password", password.toStdString()},
                                                 {"subdomain", subdomain.toStdString()}});
        QCOMPARE(reply.status, status);
        const json body = reply.json();
        // For a refusal `expected` holds the message. The reply must also carry no token, and the
        // checks of a session below do not apply.
        if (status != 200) {
            QCOMPARE(message(reply), expected);
            QVERIFY(!body.contains("accessToken"));
            return;
        }
        QCOMPARE(text(body, "role"), expected);
        QCOMPARE(text(body, "email"), email.trimmed().toLower());
        // Fixed values are enough here, since the rows that succeed all belong to this one
        // pharmacy.
        QCOMPARE(text(body, "tenantId"), QStringLiteral("greenlife"));
        QCOMPARE(text(body, "subdomain"), QStringLiteral("greenlife"));
        QCOMPARE(text(body, "pharmacyName"), QStringLiteral("GreenLife Pharmacy"));
        QCOMPARE(text(body, "tenantKind"), QStringLiteral("pharmacy"));
        QVERIFY(!text(body, "userFullName").isEmpty());
        QVERIFY(!text(body, "phone").isEmpty());
        QVERIFY(!text(body, "refreshToken").isEmpty());
        // Asks for the JSON kind as well as the presence of these members, and names the key that
        // fails.
        const QStringList keys{"accessToken", "refreshToken", "email", "subdomain", "tenantId", "userFullName", "role",
                               "phone", "pharmacyName"};
        for (const QString& key : keys)
            QVERIFY2(body[key.toStdString()].is_string(), qPrintable(key));
    }

    // The access token is a signed JWT naming the tenant; the server takes nothing else for one.
    void accessTokenClaimsAndChecks()
    {
        const json session = server->signIn(TestServer::kHospitalAdminEmail);
        const QString token = text(session, "accessToken");
        QCOMPARE(token.count('.'), 2);
        const json header = jwtPart(token, 0);
        const json claims = jwtPart(token, 1);
        QCOMPARE(text(header, "alg"), QStringLiteral("HS256"));
        QCOMPARE(text(claims, "tenantId"), QStringLiteral("carewell"));
        QCOMPARE(text(claims, "role"), QStringLiteral("TenantAdmin"));
        // The lifetime given in `initTestCase()`, in seconds.
        QCOMPARE(claims["exp"].get<qint64>() - claims["iat"].get<qint64>(), 600);

        // The untouched token must pass first; otherwise the 401s below would prove nothing about
        // the alterations.
        QCOMPARE(heartbeat(token).status, 200);
        QCOMPARE(heartbeat({}).status, 401);
        // Changes the tenant alone and keeps the old signature, so a token cannot be turned into
        // one for another pharmacy.
        json otherTenant = claims;
        otherTenant["tenantId"] = "greenlife";
        QCOMPARE(heartbeat(jwtWithClaims(token, otherTenant)).status, 401);
        // The same for the lifetime: an hour is added to `exp`, and the signature no longer covers
        // it.
        json longer = claims;
        longer["exp"] = claims["exp"].get<qint64>() + 3600;
        QCOMPARE(heartbeat(jwtWithClaims(token, longer)).status, 401);
        // The header now claims that no signature is used, while the claims stay as they were. The
        // server must go by its own algorithm, not by the one the token names.
        const QString unsigned_ = jwtWithClaims(token, claims, json{{"alg", "none"}, {"typ", "JWT"}});
        // Cuts the signature but keeps the last dot, the usual form of an unsigned token: `h.c.s`
        // becomes `h.c.`. The next check sends the same header with the old signature still in
        // place.
        QCOMPARE(heartbeat(unsigned_.left(unsigned_.lastIndexOf('.') + 1)).status, 401);
        QCOMPARE(heartbeat(unsigned_).status, 401);
        // The probe answers without a token, and whatever token comes with it.
        QCOMPARE(server->send("HEAD", "/api/heartbeat").status, 200);
        QCOMPARE(server->send("HEAD", "/api/heartbeat", {}, "garbage").status, 200);
    }

    void heartbeatOffersNewerVersion()
    {
        const QString token = server->accessToken(TestServer::kAdminEmail);
        // `dump()` turns the member into its JSON text, so the boolean false compares as `false`,
        // while a string would come with its quotes and fail.
        auto offered = [&](const char* version) { return heartbeat(token, version).json()["updateAvailable"].dump(); };
        QCOMPARE(offered("1.5.9"), "false");
        QCOMPARE(offered("1.5.8"), "true");
        // The version that was current a moment ago now counts as old, so the offer follows the
        // setting and not a fixed number.
        QVERIFY(server->setLatestVersion("1.6.0"));
        QCOMPARE(offered("1.5.9"), "true");
        // Put back because the server is shared with the slots that follow.
        QVERIFY(server->setLatestVersion("1.5.9"));
    }

    void expiredTokenRefusedAndRefreshRotates()
    {
        // A server of its own, as a lifetime of one second would make the tokens of the other
        // tests expire midway.
        TestServer shortLived(TestServer::Options{.tokenTtlSeconds = 1});
        QVERIFY(shortLived.start());
        const json session = shortLived.signIn(TestServer::kAdminEmail);
        const QString token = text(session, "accessToken");
        const QString refresh1 = text(session, "refreshToken");
        // Local versions of `heartbeat` and `refresh` are needed because the class's helpers talk
        // to the shared server, which does not know these sessions.
        auto beat = [&](const QString& bearer) {
            return shortLived.sendJson("POST", "/api/heartbeat", json{{"appVersion", "1.5.9"}}, bearer);
        };
        // Sends a new heartbeat at each try until the message appears, for up to 10 seconds. This
        // avoids a fixed sleep: while the token is still valid the message differs and the loop
        // simply goes on.
        QTRY_COMPARE_WITH_TIMEOUT(message(beat(token)), QStringLiteral("Token expired"), 10000);
        QCOMPARE(beat(token).status, 401);

        auto refresh = [&](const QString& refreshToken) {
            return shortLived.sendJson("POST", "/api/auth/refresh", json{{"refreshToken", refreshToken.toStdString()}});
        };
        // The access token has expired by now, so this also shows that a refresh token outlives
        // it.
        const auto first = refresh(refresh1);
        QCOMPARE(first.status, 200);
        const QString refresh2 = text(first.json(), "refreshToken");
        const QString newToken = text(first.json(), "accessToken");
        QVERIFY(!refresh2.isEmpty() && refresh2 != refresh1);
        QCOMPARE(text(jwtPart(newToken, 1), "tenantId"), QStringLiteral("greenlife"));
        // A used refresh token is spent; its successor works once.
        QCOMPARE(refresh(refresh1).status, 401);
        QCOMPARE(message(refresh(refresh1)), QStringLiteral("Invalid or expired refresh token"));
        // `refresh1` was replayed twice just above, so this also shows that replaying a spent
        // token does not end its successor.
        QCOMPARE(refresh(refresh2).status, 200);
        QCOMPARE(refresh(refresh2).status, 401);
        // An unknown token is a failed sign-in, 401; a body without the member is a malformed
        // request, 400.
        QCOMPARE(refresh("not-a-token").status, 401);
        QCOMPARE(shortLived.sendJson("POST", "/api/auth/refresh", json::object()).status, 400);
    }

    // Follows a sign-up from request to session. The order matters: wrong tries and the resend
    // come before the right code, which creates the tenant, and the checks for taken names need
    // that tenant to exist.
    void signUpWithEmailedCode()
    {
        const json request{{"pharmacyName", "Sunrise Medicals"}, {"subdomain", "sunrise-med"},
                           {"ownerName", "Meera Das"},           {"email", "owner@sunrise.test"},
                           {"phone", "+91 98765 43000"},         {"password", "secret1"}};
        QCOMPARE(server->sendJson("POST", "/api/auth/signup", request).status, 201);
        const QString firstCode = server->lastCode("owner@sunrise.test");
        QCOMPARE(firstCode.size(), 6);
        // Kept for the test controls; the log tells only that a code went out (codes reach it with --log-codes).
        QVERIFY(!server->log().contains(firstCode));
        QVERIFY(server->log().contains(QStringLiteral("[mail] signup code sent to owner@sunrise.test")));
        QVERIFY(server->signIn("owner@sunrise.test", "secret1").is_null());  // no account before the code

        auto verify = [&](const QString& email, const QString& subdomain, const QString& otp) {
            return server->sendJson("POST", "/api/auth/verify-signup-otp",
                                    json{{"email", email.toStdString()},
                                         {"subdomain", subdomain.toStdString()},
                                         {"otp", otp.toStdString()}});
        };
        // Picks a code sure to differ from the real one: if that is `000000`, it sends `111111`.
        const QString wrong = firstCode == "000000" ? "111111" : "000000";
        QCOMPARE(verify("owner@sunrise.test", "sunrise-med", wrong).status, 400);
        // The right code with another sub-domain is refused: a code belongs to the address and
        // sub-domain it was asked for.
        QCOMPARE(verify("owner@sunrise.test", "other-sub", firstCode).status, 400);

        const auto resend = server->sendJson("POST", "/api/auth/resend-signup-otp",
                                             json{{"email", "owner@sunrise.test"}, {"subdomain", "sunrise-med"}});
        QCOMPARE(resend.status, 200);
        const QString secondCode = server->lastCode("owner@sunrise.test");
        // The new code may by chance equal the first. Sending it here would then complete the
        // sign-up and leave nothing for the real check below, so the step is skipped.
        if (secondCode != firstCode)
            QCOMPARE(verify("owner@sunrise.test", "sunrise-med", firstCode).status, 400);  // replaced

        const auto verified = verify("owner@sunrise.test", "sunrise-med", secondCode);
        QCOMPARE(verified.status, 200);
        const json session = verified.json();
        QCOMPARE(text(session, "tenantId"), QStringLiteral("sunrise-med"));
        QCOMPARE(text(session, "role"), QStringLiteral("TenantAdmin"));
        QCOMPARE(text(session, "pharmacyName"), QStringLiteral("Sunrise Medicals"));
        QCOMPARE(text(session, "userFullName"), QStringLiteral("Meera Das"));
        QCOMPARE(heartbeat(text(session, "accessToken")).status, 200);
        QCOMPARE(verify("owner@sunrise.test", "sunrise-med", secondCode).status, 400);  // used up
        QCOMPARE(text(server->signIn("owner@sunrise.test", "secret1", "sunrise-med"), "role"), QStringLiteral("TenantAdmin"));

        // Taken sub-domains and addresses, and bad input, are refused before any code is sent.
        json again = request;
        // A new address with the sub-domain just taken.
        again["email"] = "second@sunrise.test";
        QCOMPARE(server->sendJson("POST", "/api/auth/signup", again).status, 409);
        // Starting again from `request` brings back the registered address, now with a free
        // sub-domain, so the address alone causes the 409.
        again = request;
        again["subdomain"] = "sunrise-two";
        QCOMPARE(server->sendJson("POST", "/api/auth/signup", again).status, 409);
        // Address and sub-domain are both unused from here on, so that the refusals come from the
        // form of the input: first a sub-domain of two letters, then a password of five
        // characters.
        again["email"] = "third@sunrise.test";
        again["subdomain"] = "ab";
        QCOMPARE(message(server->sendJson("POST", "/api/auth/signup", again)), QStringLiteral("Invalid subdomain"));
        again["subdomain"] = "sunrise-two";
        again["password"] = "12345";
        QCOMPARE(server->sendJson("POST", "/api/auth/signup", again).status, 400);
        // The refused sign-ups left nothing pending for this address, so there is no code to send
        // again.
        QCOMPARE(server->sendJson("POST", "/api/auth/resend-signup-otp",
                                  json{{"email", "third@sunrise.test"}, {"subdomain", "sunrise-two"}})
                     .status,
                 404);
        QVERIFY(server->lastCode("third@sunrise.test").isEmpty());
    }

    // Leaves the pharmacist with the password `NewPass@1` on the shared server; later slots cannot
    // sign in to this account with the demo password.
    void forgottenPasswordReset()
    {
        const QString email = TestServer::kPharmacistEmail;
        // Opened before the reset, to show at the end that the reset reaches sessions that already
        // exist.
        const QString oldRefresh = text(server->signIn(email), "refreshToken");
        auto forgot = [&](const QString& address) {
            return server->sendJson("POST", "/api/auth/forgot-password",
                                    json{{"email", address.toStdString()}, {"subdomain", ""}});
        };
        auto reset = [&](const QString& code, const QString& newPassword) {
            return server->sendJson("POST", "/api/auth/reset-password",
                                    json{{"email", email.toStdString()},
                                         {"subdomain", "greenlife"},
                                         {"resetCode", code.toStdString()},
                                         {"newPassword", newPassword.toStdString()}});
        };
        // An unknown address gets the same answer and no code.
        const auto unknown = forgot("ghost@greenlife.test");
        QCOMPARE(unknown.status, 200);
        QVERIFY(server->lastCode("ghost@greenlife.test").isEmpty());
        const auto known = forgot(email);
        QCOMPARE(known.status, 200);
        // Compares the two answers with each other, not with a fixed text: what matters is that
        // they do not tell a known address from an unknown one.
        QCOMPARE(message(known), message(unknown));
        const QString code = server->lastCode(email);
        QCOMPARE(code.size(), 6);

        QCOMPARE(reset(code == "999999" ? "999998" : "999999", "NewPass@1").status, 400);
        // The right code with a password of five characters. The same code succeeds on the next
        // line, so a refused password does not use it up.
        QCOMPARE(reset(code, "short").status, 400);
        const auto done = reset(code, "NewPass@1");
        QCOMPARE(done.status, 200);
        QCOMPARE(reset(code, "Another@1").status, 400);  // a code works once
        QVERIFY(server->signIn(email, TestServer::kDemoPassword).is_null());
        QCOMPARE(text(server->signIn(email, "NewPass@1"), "role"), QStringLiteral("Pharmacist"));
        // Sessions opened with the old password end at their next refresh.
        QCOMPARE(server->sendJson("POST", "/api/auth/refresh", json{{"refreshToken", oldRefresh.toStdString()}}).status,
                 401);
    }

    // Five wrong tries are the limit tested here. The sixth request carries the right code and
    // must fail as well.
    void wrongResetCodesExhaustTheCode()
    {
        const QString email = QStringLiteral("admin@carewell.test");
        QCOMPARE(server->sendJson("POST", "/api/auth/forgot-password", json{{"email", email.toStdString()}, {"subdomain", "carewell"}})
                     .status,
                 200);
        const QString code = server->lastCode(email);
        const QString wrong = code == "123456" ? "654321" : "123456";
        auto reset = [&](const QString& resetCode) {
            return server->sendJson("POST", "/api/auth/reset-password",
                                    json{{"email", email.toStdString()},
                                         {"subdomain", "carewell"},
                                         {"resetCode", resetCode.toStdString()},
                                         {"newPassword", "Guessed@1"}});
        };
        for (int i = 0; i < 5; ++i)
            QCOMPARE(reset(wrong).status, 400);
        QCOMPARE(reset(code).status, 400);  // too many guesses: the right code is dead too
        // The demo password still works, so none of the six requests set the new one.
        QVERIFY(!server->signIn(email, TestServer::kDemoPassword).is_null());
    }

    // Uses two sign-ins of one user, to tell the session that makes the change from the others.
    // The account keeps `Changed@1` afterwards.
    void changePassword()
    {
        const QString email = TestServer::kHospitalAdminEmail;
        const json mine = server->signIn(email);
        const QString token = text(mine, "accessToken");
        const QString otherRefresh = text(server->signIn(email), "refreshToken");  // the same user elsewhere
        auto change = [&](const QString& bearer, const char* current, const char* next) {
            return server->sendJson("POST", "/api/auth/change-password",
                                    json{{"currentPassword", current}, {"newPassword", next}}, bearer);
        };
        // Without a token the request is refused although the current password is right.
        QCOMPARE(change({}, "Demo@1234", "Changed@1").status, 401);
        const auto wrong = change(token, "not-it", "Changed@1");
        QCOMPARE(wrong.status, 401);
        // A missing token and a wrong current password both answer 401, so the message is what
        // tells them apart.
        QCOMPARE(message(wrong), QStringLiteral("Current password is incorrect"));
        // The current password is right here, so the five characters of the new one cause the
        // refusal.
        QCOMPARE(change(token, "Demo@1234", "12345").status, 400);
        QCOMPARE(change(token, "Demo@1234", "Changed@1").status, 200);
        QVERIFY(server->signIn(email, TestServer::kDemoPassword).is_null());
        QVERIFY(!server->signIn(email, "Changed@1").is_null());
        QCOMPARE(heartbeat(token).status, 200);  // the user stays signed in
        // The user's other sign-in ends at its next refresh; the one that made the change goes on.
        QCOMPARE(refresh(otherRefresh).status, 401);
        // Renews twice in a row, so the surviving session is seen to continue through its
        // successor token and not just for one last refresh.
        const auto renewed = refresh(text(mine, "refreshToken"));
        QCOMPARE(renewed.status, 200);
        QCOMPARE(refresh(text(renewed.json(), "refreshToken")).status, 200);
    }

    // The data file holds password hashes and the token key: no other local user may read it.
    void dataFileIsPrivate()
    {
        // Declared before the server, hence destroyed after it: the folder is still there while
        // the server object is being torn down.
        QTemporaryDir dir;
        // None of the folders in this path exist yet. The server has to create them, so the
        // permissions checked below are its own doing.
        TestServer own(TestServer::Options{.dataFile = dir.filePath("made/by/server/server.db")});
        QVERIFY2(own.start(), qPrintable(own.log()));
        QVERIFY(!own.signIn(TestServer::kAdminEmail).is_null());
        // Tests that no group or other bit is set: mode 0600 passes, 0640 fails on `ReadGroup`.
        // The path must exist too, or a missing file, having no permission bits, would pass.
        const auto ownerOnly = [](const QString& path) {
            const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                              | QFile::WriteOther | QFile::ExeOther;
            return QFileInfo::exists(path) && !(QFileInfo(path).permissions() & others);
        };
        for (const char* folder : {"made", "made/by", "made/by/server"})
            QVERIFY2(ownerOnly(dir.filePath(folder)), folder);
        // The empty suffix is the database itself; `-wal` and `-shm` are the files SQLite keeps
        // beside it in write-ahead mode. They are checked while `own` is still alive, as SQLite
        // normally removes them when the last connection closes.
        for (const char* file : {"", "-wal", "-shm"})
            QVERIFY2(ownerOnly(own.dataPath() + file), file);
    }

    // An address an administrator typed is not known to reach anyone until a code sent to it is used: the
    // sign-in and the dashboard say it is unverified (the dashboard's banner), and a reset by mailed code
    // verifies it. Sign-ups and the demo's accounts are verified.
    void anAddedStaffAddressIsVerifiedByAMailedCode()
    {
        const QString admin = server->accessToken(TestServer::kAdminEmail);
        const auto created = server->sendJson("POST", "/api/users",
                                              json{{"fullName", "Night Pharmacist"},
                                                   {"email", "night@greenlife.test"},
                                                   {"password", "Night@1234"},
                                                   {"role", "Pharmacist"}},
                                              admin);
        QVERIFY2(created.status == 200 || created.status == 201, created.body.constData());
        // Signs in afresh and asks both places that report the state. The default of true makes
        // the first check below fail if either reply lacks the member.
        auto verified = [&](const QString& password) {
            const json session = server->signIn("night@greenlife.test", password);
            const auto dashboard = server->send("GET", "/api/dashboard", {}, text(session, "accessToken"));
            return std::pair{session.value("isEmailVerified", true), dashboard.json().value("isEmailVerified", true)};
        };
        QCOMPARE(verified("Night@1234"), std::pair(false, false));

        QCOMPARE(server->sendJson("POST", "/api/auth/forgot-password",
                                  json{{"email", "night@greenlife.test"}, {"subdomain", "greenlife"}})
                     .status,
                 200);
        // Takes the code from the test controls, as the staff member would from the mail.
        QCOMPARE(server->sendJson("POST", "/api/auth/reset-password",
                                  json{{"email", "night@greenlife.test"},
                                       {"subdomain", "greenlife"},
                                       {"resetCode", server->lastCode("night@greenlife.test").toStdString()},
                                       {"newPassword", "Night@5678"}})
                     .status,
                 200);
        // Must sign in with the new password, since the reset replaced the old one.
        QCOMPARE(verified("Night@5678"), std::pair(true, true));

        // The default is false here, so a missing member fails the check instead of passing for
        // verified.
        const json owner = server->signIn(TestServer::kAdminEmail);
        QCOMPARE(owner.value("isEmailVerified", false), true);
        QCOMPARE(server->send("GET", "/api/dashboard", {}, admin).json().value("isEmailVerified", false), true);
    }

    // Here the administrator sets the new password, without a mailed code. The account is made for
    // this test, so no other slot is affected.
    void staffPasswordResetByAdminEndsTheirSessions()
    {
        const QString admin = server->accessToken(TestServer::kAdminEmail);
        const auto created = server->sendJson("POST", "/api/users",
                                              json{{"fullName", "Relief Cashier"},
                                                   {"email", "relief@greenlife.test"},
                                                   {"password", "Relief@123"},
                                                   {"role", "Cashier"}},
                                              admin);
        QVERIFY2(created.status == 200 || created.status == 201, created.body.constData());
        // The session must be open before the reset, or there would be nothing for it to end.
        const QString staffRefresh = text(server->signIn("relief@greenlife.test", "Relief@123"), "refreshToken");
        QVERIFY(!staffRefresh.isEmpty());
        const QString id = text(created.json(), "id");
        QCOMPARE(server->sendJson("POST", "/api/users/" + id + "/reset-password", json{{"newPassword", "Reset@1234"}},
                                  admin)
                     .status,
                 200);
        QCOMPARE(refresh(staffRefresh).status, 401);
        // The account itself still works with the new password; it was the old session that ended.
        QVERIFY(!server->signIn("relief@greenlife.test", "Reset@1234").is_null());
    }
};

// Runs without a GUI application. The generated `.moc` is included below because a class with
// `Q_OBJECT` is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(ServerAuth)
#include "tst_server_auth.moc"
