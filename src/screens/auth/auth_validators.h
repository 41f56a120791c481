#pragma once

// The field rules of the sign-in pages. Each returns the message to show, or nothing when the text is
// acceptable. "Blank" means empty after trimming blanks from both ends.

#include <QString>

#include <optional>

namespace kelvora::authRules {

using Message = std::optional<QString>;

// Sign-in and forgotten password: "Email is required", "Enter a valid email".
Message loginEmail(const QString& text);
// Sign-in: "Password is required" (blanks count as text).
Message loginPassword(const QString& text);
// Sign-up: blank gives "Required".
Message required(const QString& text);
// Sign-up domain: "Required", "Invalid format" (3 to 31 letters, digits and hyphens, not starting with
// a hyphen; capitals allowed).
Message domain(const QString& text);
// Sign-up e-mail: "Required", "Invalid email".
Message signupEmail(const QString& text);
// Sign-up phone: "Required", "10-15 digits" (only the digits count).
Message phone(const QString& text);
// New passwords: "Required" (blanks count as text), "Min 6 chars".
Message newPassword(const QString& text);
// "Required", "Does not match".
Message confirmPassword(const QString& text, const QString& password);
// Sign-up code: "OTP is required", "Enter exactly 6 digits" (the length only).
Message otp(const QString& text);
// Reset code: "Required", "Must be 6 digits" (the length only).
Message resetCode(const QString& text);

} // namespace kelvora::authRules
