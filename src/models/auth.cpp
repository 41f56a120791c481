#include "models/auth.h"

#include <stdexcept>

namespace kelvora {

namespace {

json object(std::initializer_list<std::pair<const char*, const QString*>> fields)
{
    json out = json::object();
    for (const auto& [key, value] : fields)
        out[key] = value->toStdString();
    return out;
}

[[noreturn]] void unreadable(const char* why)
{
    throw std::runtime_error(std::string("The server's sign-in reply could not be read: ") + why);
}

QString textField(const json& body, const char* key)
{
    const json* value = jsonField(body, key);
    if (!value || value->is_null())
        return {};
    if (!value->is_string())
        unreadable(key);
    return QString::fromStdString(value->get<std::string>());
}

} // namespace

json LoginRequestDto::toJson() const
{
    return object({{"email", &email}, {"password", &password}, {"subdomain", &subdomain}});
}

json SignupRequestDto::toJson() const
{
    return object({{"pharmacyName", &pharmacyName},
                   {"subdomain", &subdomain},
                   {"ownerName", &ownerName},
                   {"email", &email},
                   {"phone", &phone},
                   {"password", &password}});
}

json VerifyOtpRequestDto::toJson() const
{
    return object({{"email", &email}, {"subdomain", &subdomain}, {"otp", &otp}});
}

json ResendOtpRequestDto::toJson() const
{
    return object({{"email", &email}, {"subdomain", &subdomain}});
}

json ForgotPasswordRequestDto::toJson() const
{
    return object({{"email", &email}, {"subdomain", &subdomain}});
}

json ResetPasswordRequestDto::toJson() const
{
    return object({{"email", &email}, {"subdomain", &subdomain}, {"resetCode", &resetCode}, {"newPassword", &newPassword}});
}

LoginResponseDto LoginResponseDto::fromJson(const json& body)
{
    if (!body.is_object())
        unreadable("not an object");
    if (const json* verified = jsonField(body, "isEmailVerified"); verified && !verified->is_null() && !verified->is_boolean())
        unreadable("isEmailVerified");
    LoginResponseDto dto;
    dto.accessToken = textField(body, "accessToken");
    dto.refreshToken = textField(body, "refreshToken");
    dto.email = textField(body, "email");
    dto.subdomain = textField(body, "subdomain");
    dto.tenantId = textField(body, "tenantId");
    dto.userFullName = textField(body, "userFullName");
    dto.role = textField(body, "role");
    dto.phone = textField(body, "phone");
    dto.pharmacyName = textField(body, "pharmacyName");
    return dto;
}

} // namespace kelvora
