#include "routes/record_shape.h"

#include <cmath>

namespace kelvora::server {

namespace {

QString named(const MemberRule& rule, const char* what)
{
    return QStringLiteral("%1 must be %2").arg(QLatin1String(rule.member), QLatin1String(what));
}

// The longest text a number member takes as its number ("5000", as a tenant's service may keep a credit
// limit): more digits than a double tells apart, and a sign, a point and an exponent.
constexpr qsizetype kNumberTextLimit = 32;

// The value of a number member: a number, or a short text that reads as one; none for anything else.
std::optional<double> numberOf(const json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (!value.is_string() || value.get_ref<const std::string&>().size() > size_t(kNumberTextLimit))
        return std::nullopt;
    bool ok = false;
    const double number = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// Why `value` is not what `rule` takes; none when it is.
std::optional<QString> problemOf(const MemberRule& rule, const json& value)
{
    if (value.is_null())
        return std::nullopt;
    switch (rule.kind) {
    case MemberKind::Text:
        if (!value.is_string())
            return named(rule, "a text");
        if (longerThan(value.get_ref<const std::string&>(), rule.limit))
            return pastItsLimit(rule.member, rule.limit);
        return std::nullopt;
    case MemberKind::Number:
    case MemberKind::Whole: {
        const char* const kind = rule.kind == MemberKind::Whole ? "a whole number" : "a number";
        const std::optional<double> number = numberOf(value);
        if (!number)
            return named(rule, kind);
        if (!std::isfinite(*number) || std::abs(*number) > kNumberBound)
            return QStringLiteral("%1 must be between -%2 and %2")
                .arg(QLatin1String(rule.member), characters(qsizetype(kNumberBound)));
        if (rule.kind == MemberKind::Whole && std::floor(*number) != *number)
            return named(rule, kind);
        return std::nullopt;
    }
    case MemberKind::Flag:
        return value.is_boolean() ? std::nullopt : std::optional(named(rule, "true or false"));
    }
    return std::nullopt;
}

}  // namespace

const MemberRule* memberRule(RecordShape shape, std::string_view member)
{
    for (const MemberRule& rule : shape)
        if (member == rule.member)
            return &rule;
    return nullptr;
}

qsizetype textLimitOf(RecordShape shape, std::string_view member)
{
    const MemberRule* rule = memberRule(shape, member);
    return rule && rule->kind == MemberKind::Text ? rule->limit : kTypedTextLimit;
}

std::optional<QString> keepRecordMembers(json& body, RecordShape shape)
{
    if (!body.is_object())
        return std::nullopt;
    // The kept members move to an object of their own: erasing the others one by one from a body of
    // thousands of members would move the rest along at every one.
    json kept = json::object();
    for (auto it = body.begin(); it != body.end(); ++it) {
        const MemberRule* rule = memberRule(shape, it.key());
        if (!rule)
            continue;
        if (auto why = problemOf(*rule, it.value()))
            return why;
        kept[it.key()] = std::move(it.value());
    }
    body = std::move(kept);
    return std::nullopt;
}

std::optional<Response> refusalOfMembers(json& body, RecordShape shape)
{
    if (auto why = keepRecordMembers(body, shape))
        return Response::error(400, *why);
    return std::nullopt;
}

}  // namespace kelvora::server
