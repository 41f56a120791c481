// The tenant's staff accounts below /api/users. Everyone signed in may list them; only the role
// "TenantAdmin" may add, change, reset or delete, and administrator accounts cannot be changed here.

#include "auth/account_store.h"
#include "auth/token_service.h"
#include "core/document_store.h"
#include "core/route_family.h"
#include "core/router.h"
#include "core/server_context.h"
#include "records/store_records.h"

#include <stdexcept>

namespace kelvora::server {

namespace {

// Compared with QString::size(), so it counts UTF-16 units. The refusals in createUser and
// resetPassword spell the 8 out in their text, so the number and both messages change together.
constexpr int kMinPasswordLength = 8;
const QString kUsers = QStringLiteral("users");
// refuseTarget looks for this role, and isAssignableRole does not accept it, so these routes can
// neither touch an administrator nor turn somebody into one.
const QString kAdminRole = QStringLiteral("TenantAdmin");

// Matches exactly, case included: "Cashier" passes, "cashier" and an empty role do not.
bool isAssignableRole(const QString& role)
{
    return role == QLatin1String("Pharmacist") || role == QLatin1String("Cashier");
}

Response listUsers(ServerContext& ctx, Request& request)
{
    auto users = ctx.store.list(request.tenantId(), kUsers).items;
    return Response::ofJson(json(users));
}

// Checks the fields one after another and answers with the first that fails, so nothing reaches
// the account store until all of them pass.
Response createUser(ServerContext& ctx, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("Invalid request body"));
    AccountStore::NewUser user;
    user.fullName = textField(*body, "fullName").trimmed();
    user.email = textField(*body, "email").trimmed();
    // Taken as typed, unlike the texts around it: spaces at either end belong to the password and
    // count towards its length.
    user.password = textField(*body, "password");
    user.phone = textField(*body, "phone").trimmed();
    user.role = textField(*body, "role");
    user.emailVerified = false;  // nothing has been sent to the address yet
    // The texts are already trimmed here, so a name of nothing but spaces is refused as empty.
    if (user.fullName.isEmpty() || user.email.isEmpty())
        return Response::error(400, QStringLiteral("Full name and email are required"));
    if (!user.email.contains(QLatin1Char('@')))
        return Response::error(400, QStringLiteral("Invalid email address"));
    if (user.password.size() < kMinPasswordLength)
        return Response::error(400, QStringLiteral("Password must be at least 8 characters"));
    if (!isAssignableRole(user.role))
        return Response::error(400, QStringLiteral("Role must be Pharmacist or Cashier"));
    // The account store reports an address already in use by throwing std::invalid_argument.
    // Whatever throws that type in here is answered as a 409 about the email, so input that is
    // wrong for another reason has to be refused above.
    try {
        return Response::ofJson(ctx.accounts.createUser(request.tenantId(), user));
    } catch (const std::invalid_argument&) {
        return Response::error(409, QStringLiteral("A user with this email already exists"));
    }
}

// The member to change: not found, or an administrator, refuses.
std::optional<Response> refuseTarget(const std::optional<json>& user)
{
    // The missing user comes first because the role check below dereferences the optional.
    if (!user)
        return Response::error(404, QStringLiteral("User not found"));
    if (textField(*user, "role") == kAdminRole)
        return Response::error(403, QStringLiteral("Administrator accounts cannot be changed here"));
    // An empty result means the caller may go on, and also that its own optional holds a user.
    return std::nullopt;
}

// Edits the stored record and writes it back whole, so members not set here keep their values. An
// email or password in the body is not read: the password has its own route.
Response updateUser(ServerContext& ctx, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("Invalid request body"));
    auto user = ctx.accounts.user(request.tenantId(), request.param("id"));
    if (auto refused = refuseTarget(user))
        return *refused;
    const QString fullName = textField(*body, "fullName").trimmed();
    const QString role = textField(*body, "role");
    if (fullName.isEmpty())
        return Response::error(400, QStringLiteral("Full name is required"));
    if (!isAssignableRole(role))
        return Response::error(400, QStringLiteral("Role must be Pharmacist or Cashier"));
    (*user)["fullName"] = toStd(fullName);
    (*user)["phone"] = toStd(textField(*body, "phone").trimmed());
    (*user)["role"] = toStd(role);
    // Optional, unlike the name and role: when it is left out or is not a boolean, the stored
    // value stays. A phone left out, by contrast, is stored as an empty text.
    const auto active = body->find("isActive");
    if (active != body->end() && active->is_boolean())
        (*user)["isActive"] = *active;
    return Response::ofJson(ctx.store.put(request.tenantId(), kUsers, request.param("id"), *user));
}

// Since refuseTarget turns administrators away, an administrator cannot delete their own account
// here either.
Response deleteUser(ServerContext& ctx, Request& request)
{
    const auto user = ctx.accounts.user(request.tenantId(), request.param("id"));
    if (auto refused = refuseTarget(user))
        return *refused;
    ctx.accounts.removeUser(request.tenantId(), request.param("id"));
    return Response::message(QStringLiteral("User deleted"));
}

Response resetPassword(ServerContext& ctx, Request& request)
{
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("Invalid request body"));
    // The record is needed for more than the refusal: the steps below find the account by the
    // email and id it holds, not by anything in the body.
    const auto user = ctx.accounts.user(request.tenantId(), request.param("id"));
    if (auto refused = refuseTarget(user))
        return *refused;
    const QString password = textField(*body, "newPassword");
    if (password.size() < kMinPasswordLength)
        return Response::error(400, QStringLiteral("Password must be at least 8 characters"));
    // The three steps share one transaction because they belong together: a new password that left
    // old sessions or refresh tokens alive would not shut out whoever held them. The first two go
    // by email, the last by user id.
    ctx.store.transaction([&] {
        ctx.accounts.setPassword(textField(*user, "email"), password);
        // Whoever was signed in with the old password is signed out at once.
        ctx.accounts.endSessions(textField(*user, "email"));
        ctx.tokens.revokeRefreshTokens(textField(*user, "id"));
    });
    return Response::message(QStringLiteral("Password reset"));
}

void registerUserRoutes(ServerContext& ctx)
{
    // Turns a plain handler into the one-argument callable the router takes. The handler pointer
    // is copied, since the parameter is gone once bind returns; ctx is held by reference and must
    // outlive the routes.
    auto bind = [&ctx](Response (*handler)(ServerContext&, Request&)) {
        return [&ctx, handler](Request& request) { return handler(ctx, request); };
    };
    auto& router = ctx.router;
    router.get(QStringLiteral("/api/users"), Access::Tenant, bind(listUsers));
    router.post(QStringLiteral("/api/users"), Access::Admin, BodyRule::record(kUserMembers), bind(createUser));
    router.put(QStringLiteral("/api/users/{id}"), Access::Admin, BodyRule::record(kUserMembers), bind(updateUser));
    router.del(QStringLiteral("/api/users/{id}"), Access::Admin, bind(deleteUser));
    router.post(QStringLiteral("/api/users/{id}/reset-password"), Access::Admin, BodyRule::record(kUserPasswordMembers),
                bind(resetPassword));
}

}  // namespace

KELVORA_ROUTE_FAMILY(users, registerUserRoutes, nullptr)

}  // namespace kelvora::server
