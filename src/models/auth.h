#pragma once

// The records of the sign-in family below /api/auth/.

#include "core/json_readers.h"

#include <QString>

namespace kelvora {

struct LoginRequestDto {
    QString email;
    QString password;
    QString subdomain;

    json toJson() const;
};

struct SignupRequestDto {
    QString pharmacyName;
    QString subdomain;
    QString ownerName;
    QString email;
    QString phone;
    QString password;

    json toJson() const;
};

struct VerifyOtpRequestDto {
    QString email;
    QString subdomain;
    QString otp;

    json toJson() const;
};

struct ResendOtpRequestDto {
    QString email;
    QString subdomain;

    json toJson() const;
};

struct ForgotPasswordRequestDto {
    QString email;
    QString subdomain;

    json toJson() const;
};

struct ResetPasswordRequestDto {
    QString email;
    QString subdomain;
    QString resetCode;
    QString newPassword;

    json toJson() const;
};

// The reply of a sign-in and of a verified sign-up code.
struct LoginResponseDto {
    QString accessToken;
    QString refreshToken;
    QString email;
    QString subdomain;
    QString tenantId;
    QString userFullName;
    QString role;
    QString phone;
    QString pharmacyName;

    // A missing or null key gives the empty text. A body that is no object, a key of another kind than
    // text, or an `isEmailVerified` that is neither a boolean nor null make the reply unreadable:
    // throws std::runtime_error.
    static LoginResponseDto fromJson(const json& body);

    friend bool operator==(const LoginResponseDto&, const LoginResponseDto&) = default;
};

} // namespace kelvora
