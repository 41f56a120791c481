#include "core/record_shape.h"

#include <cmath>

namespace kelvora::server {

namespace {

QString named(const QString& path, const char* what)
{
    return QStringLiteral("%1 must be %2").arg(path, QLatin1String(what));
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

// A bound as the refusals write it: "0", "100", "3,650", "1,000,000,000,000", "0.5".
QString boundText(double bound)
{
    if (std::floor(bound) == bound)
        return characters(qsizetype(bound));
    return QString::number(bound, 'g', 12);
}

// Why `value` is not a number of `rule` (a whole one for a Whole), and otherwise `value` written as
// that number: a JSON number, a whole one as an integer, whatever the client wrote.
std::optional<QString> holdNumber(const QString& path, json& value, const MemberRule& rule)
{
    const bool whole = rule.kind == MemberKind::Whole;
    const char* const kind = whole ? "a whole number" : "a number";
    const std::optional<double> number = numberOf(value);
    if (!number || !std::isfinite(*number))
        return named(path, kind);
    if (whole && std::floor(*number) != *number)
        return named(path, kind);
    if (*number < rule.least || *number > rule.most) {
        if (rule.belowRange && *number < rule.least)
            return QString::fromUtf8(rule.belowRange);
        if (rule.least > -kNumberBound && rule.most >= kNumberBound && *number < rule.least)
            return QStringLiteral("%1 must be %2 or more").arg(path, boundText(rule.least));
        return QStringLiteral("%1 must be between %2 and %3")
            .arg(path, rule.least <= -kNumberBound ? QLatin1Char('-') + boundText(kNumberBound) : boundText(rule.least),
                 boundText(rule.most));
    }
    if (whole)
        value = qint64(*number);
    else if (!value.is_number())
        value = *number;
    return std::nullopt;
}

std::optional<QString> textProblem(const QString& path, const json& value, qsizetype limit)
{
    if (!value.is_string())
        return named(path, "a text");
    if (longerThan(value.get_ref<const std::string&>(), limit))
        return QStringLiteral("%1 must be at most %2 characters").arg(path, characters(limit));
    return std::nullopt;
}

// The bytes `value` takes written out, counted without writing it; stops once past `limit`.
qsizetype writtenSize(const json& value, qsizetype limit)
{
    switch (value.type()) {
    case json::value_t::object: {
        qsizetype size = 2;
        for (auto it = value.begin(); it != value.end() && size <= limit; ++it)
            size += qsizetype(it.key().size()) + 4 + writtenSize(it.value(), limit - size);
        return size;
    }
    case json::value_t::array: {
        qsizetype size = 2;
        for (auto it = value.begin(); it != value.end() && size <= limit; ++it)
            size += 1 + writtenSize(*it, limit - size);
        return size;
    }
    case json::value_t::string:
        return qsizetype(value.get_ref<const std::string&>().size()) + 2;
    default:
        return 24;  // a number, a flag or null: never more than a double's digits
    }
}

std::optional<QString> keepMembers(json& body, RecordShape shape, const QString& prefix);

// Why `value` is not what `rule` takes, `value` held to it on the way (nested records lose what they do
// not have); none when it is.
std::optional<QString> holdMember(const MemberRule& rule, json& value, const QString& path)
{
    if (value.is_null())
        return std::nullopt;
    switch (rule.kind) {
    case MemberKind::Text:
        return textProblem(path, value, rule.limit);
    case MemberKind::Number:
    case MemberKind::Whole:
        return holdNumber(path, value, rule);
    case MemberKind::Flag:
        return value.is_boolean() ? std::nullopt : std::optional(named(path, "true or false"));
    case MemberKind::Scalar:
        if (value.is_boolean())
            return std::nullopt;
        if (value.is_number())
            return holdNumber(path, value, MemberRule{rule.member, MemberKind::Number, 0, nullptr, 0, rule.least, rule.most});
        if (value.is_string())
            return textProblem(path, value, rule.limit);
        return named(path, "a text, a number or true or false");
    case MemberKind::Texts: {
        if (!value.is_array())
            return named(path, "a list of texts");
        qsizetype index = 0;
        for (const json& entry : value) {
            const QString at = QStringLiteral("%1[%2]").arg(path).arg(index++);
            if (entry.is_null())
                return named(at, "a text");
            if (auto why = textProblem(at, entry, rule.limit))
                return why;
        }
        return std::nullopt;
    }
    case MemberKind::Record:
        if (!value.is_object())
            return named(path, "a record");
        return keepMembers(value, rule.members(), path + QLatin1Char('.'));
    case MemberKind::Records: {
        if (!value.is_array())
            return named(path, "a list of records");
        qsizetype index = 0;
        for (json& entry : value) {
            const QString at = QStringLiteral("%1[%2]").arg(path).arg(index++);
            if (!entry.is_object())
                return named(at, "a record");
            if (auto why = keepMembers(entry, rule.members(), at + QLatin1Char('.')))
                return why;
        }
        return std::nullopt;
    }
    case MemberKind::Json:
        if (writtenSize(value, rule.limit) > rule.limit)
            return QStringLiteral("%1 must take at most %2 bytes").arg(path, characters(rule.limit));
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> keepMembers(json& body, RecordShape shape, const QString& prefix)
{
    // The kept members move to an object of their own: erasing the others one by one from a body of
    // thousands of members would move the rest along at every one.
    json kept = json::object();
    for (auto it = body.begin(); it != body.end(); ++it) {
        const MemberRule* rule = memberRule(shape, it.key());
        // A null is an unset text; of any other kind it is read as absent.
        if (!rule || (it.value().is_null() && rule->kind != MemberKind::Text && !rule->keepsNull))
            continue;
        if (auto why = holdMember(*rule, it.value(), prefix + QString::fromStdString(it.key())))
            return why;
        kept[it.key()] = std::move(it.value());
    }
    body = std::move(kept);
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

BodyRule BodyRule::none()
{
    return BodyRule(Kind::None, MemberRule{"body"});
}

BodyRule BodyRule::record(RecordShape shape)
{
    return BodyRule(Kind::Json, MemberRule{"body", MemberKind::Record, 0, shape.data(), shape.size()});
}

BodyRule BodyRule::records(RecordShape shape)
{
    return BodyRule(Kind::Json, MemberRule{"body", MemberKind::Records, 0, shape.data(), shape.size()});
}

BodyRule BodyRule::value(MemberRule rule)
{
    rule.member = "body";
    return BodyRule(Kind::Json, rule);
}

BodyRule BodyRule::upload(RecordShape fields)
{
    return BodyRule(Kind::Upload, MemberRule{"body", MemberKind::Record, 0, fields.data(), fields.size()});
}

std::optional<QString> BodyRule::hold(json& body) const
{
    if (m_kind != Kind::Json) {
        body = json(json::value_t::discarded);
        return std::nullopt;
    }
    if (body.is_discarded())
        return std::nullopt;
    switch (m_rule.kind) {
    case MemberKind::Json:
        return holdMember(m_rule, body, QStringLiteral("body"));
    case MemberKind::Record:
        if (!body.is_object())
            break;
        return keepMembers(body, m_rule.members(), QString());
    case MemberKind::Records: {
        if (!body.is_array())
            break;
        qsizetype index = 0;
        for (json& entry : body) {
            const QString at = QStringLiteral("[%1]").arg(index++);
            if (!entry.is_object())
                return QStringLiteral("%1 must be a record").arg(at);
            if (auto why = keepMembers(entry, m_rule.members(), at + QLatin1Char('.')))
                return why;
        }
        return std::nullopt;
    }
    default:
        // A bare null is read as no body, as a null member is read as absent.
        if (body.is_null() || body.is_object() || body.is_array() != (m_rule.kind == MemberKind::Texts))
            break;
        return holdMember(m_rule, body, QStringLiteral("body"));
    }
    // Not of the rule's form: the handler sees no JSON, and answers as for a body that is not JSON.
    body = json(json::value_t::discarded);
    return std::nullopt;
}

std::optional<QString> BodyRule::holdFormField(const QString& name, const QByteArray& data) const
{
    if (m_kind != Kind::Upload)
        return std::nullopt;
    const MemberRule* rule = memberRule(m_rule.members(), name.toStdString());
    if (!rule || rule->kind != MemberKind::Text || data.size() <= rule->limit)
        return std::nullopt;
    if (longerThan(data.toStdString(), rule->limit))
        return pastItsLimit(rule->member, rule->limit);
    return std::nullopt;
}

}  // namespace kelvora::server
