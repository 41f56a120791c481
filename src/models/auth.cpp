/*
 * Converts the sign-in and account requests to JSON bodies and reads the login reply back into a
 * DTO. The toJson methods share one helper that writes text fields, while fromJson reads strictly
 * and turns a field of the wrong kind into one readable error.
 */
#include "models/auth.h"

#include <stdexcept>

namespace kelvora {

namespace {

// Takes pointers to the fields to avoid copying the strings, so they need to live only until the
// call returns. Each value is written as UTF-8, and an empty string is still sent as a key with an
// empty value.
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
    LoginResponseDto dto;
    try {
        // Nothing is stored from this call; it matters only if it throws, which rejects the reply
        // before any text is read.
        strictOptFlag(body, "isEmailVerified");
        dto.accessToken = strictText(body, "accessToken");
        dto.refreshToken = strictText(body, "refreshToken");
        dto.email = strictText(body, "email");
        dto.subdomain = strictText(body, "subdomain");
        dto.tenantId = strictText(body, "tenantId");
        dto.userFullName = strictText(body, "userFullName");
        dto.role = strictText(body, "role");
        dto.phone = strictText(body, "phone");
        dto.pharmacyName = strictText(body, "pharmacyName");
    } catch (const JsonKindError& e) {
        // Reading stops at the first bad field and only its key goes into the message: a bad
        // "role" ends it with "could not be read: role".
        unreadable(e.key().c_str());
    }
    return dto;
}

} // namespace kelvora
