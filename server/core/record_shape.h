#pragma once

// What a request may bring: the members of each record the client creates or edits, and what each may
// be. Every route that takes a body names its rule when it is registered (`BodyRule`, core/router.h),
// and the dispatcher holds the body to it before the handler runs: a member the record does not have is
// dropped, whatever it holds; a text past what its form takes, a number outside its member's range or a
// member not of its kind is refused with 400 naming it, and the handler never runs. So no request can
// make the server keep, and send with every list, megabytes riding on a record, nor hand a handler a
// member it reads another way than it was checked. Server-owned members (a customer's dues, a sale's
// returned quantities) are no members of the tables: they never come from a request. The tables
// themselves live in server/records/, one per record.
//
// What the handler then sees of a member is what the door checked, in one form whatever the client wrote:
//   - a Text is a text, or null (unset: a category, a rack, an expiry left empty), which `textField` reads
//     as empty;
//   - a Number is a JSON number within its member's range (a short text that reads as a number arrives
//     as that number), read with `num`;
//   - a Whole is a JSON integer within its member's range, which a machine integer holds;
//   - a Flag is true or false; Texts a list of texts; a Record an object held to its table, Records a
//     list of them;
//   - a null member of any kind but Text is read as absent: it is dropped, so a create takes the
//     handler's default and an edit keeps what the record holds; unless its rule says `orNull()`, when
//     it is kept as an unset value the handler reads as none (`num` gives its fallback).

#include "core/http.h"
#include "core/text_limits.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace kelvora::server {

// The largest number a record takes, either way: far past any price, quantity or credit limit a store
// has, and still whole paise in a double.
inline constexpr double kNumberBound = 1e12;

enum class MemberKind {
    Text,    // a text of at most `limit` characters
    Number,  // a number within [least, most] (or a short text that reads as one)
    Whole,   // a whole number within [least, most] (or a short text that reads as one)
    Flag,    // true or false
    Scalar,  // a text of at most `limit` characters, a number within kNumberBound or a flag
    Texts,   // a list of texts, each of at most `limit` characters
    Record,  // an object held to the nested table
    Records, // a list of objects, each held to the nested table
    Json,    // any JSON of at most `limit` bytes as written out: a member whose shape the client leaves open
};

struct MemberRule;
using RecordShape = std::span<const MemberRule>;

// A member named alone ({"name"}) is a one-line text: kTypedTextLimit characters. A nested record names
// its table with record() or records() below.
struct MemberRule {
    const char* member;
    MemberKind kind = MemberKind::Text;
    qsizetype limit = kTypedTextLimit;  // Text, Scalar, Texts: characters, as the client counts them; Json: bytes
    const MemberRule* nested = nullptr; // Record, Records: the table of each
    std::size_t nestedCount = 0;
    double least = -kNumberBound;        // Number, Whole, Scalar's numbers: the range the handler holds
    double most = kNumberBound;
    // The refusal of a number below its range, where the route has always worded it itself and the
    // client shows it ("Line amounts must be above zero"); otherwise, and past the range, the member and
    // its range are named.
    const char* belowRange = nullptr;
    // A null is kept, as an unset value an edit clears the member with (an incoming challan's bill total
    // no longer known); otherwise a null of any kind but a text is read as absent.
    bool keepsNull = false;

    RecordShape members() const { return {nested, nestedCount}; }
    constexpr MemberRule saying(const char* refusal) const
    {
        MemberRule worded = *this;
        worded.belowRange = refusal;
        return worded;
    }
    constexpr MemberRule orNull() const
    {
        MemberRule nullable = *this;
        nullable.keepsNull = true;
        return nullable;
    }
};

// A member that is a record of its own (an object held to `shape`).
template <std::size_t N>
constexpr MemberRule record(const char* member, const MemberRule (&shape)[N])
{
    return MemberRule{member, MemberKind::Record, 0, shape, N};
}

// A member that is a list of records (each an object held to `shape`): a bill's lines.
template <std::size_t N>
constexpr MemberRule records(const char* member, const MemberRule (&shape)[N])
{
    return MemberRule{member, MemberKind::Records, 0, shape, N};
}

// A number of a record and the range its handler holds. Every number member says its range through one
// of these: a quantity, a price, an amount or a discount is `amount` (0 or more), a percentage or a GST
// rate `percent` (0 to 100), a whole number read as a machine integer `whole` with the range its handler
// holds (days of alert 0 to 3,650), and a number that may be below 0 (a stock echoed back from a batch
// sold past it) `signedNumber`.
constexpr MemberRule number(const char* member, double least, double most = kNumberBound)
{
    return MemberRule{member, MemberKind::Number, 0, nullptr, 0, least, most};
}
constexpr MemberRule amount(const char* member) { return number(member, 0); }
constexpr MemberRule percent(const char* member) { return number(member, 0, 100); }
constexpr MemberRule signedNumber(const char* member) { return number(member, -kNumberBound); }
constexpr MemberRule whole(const char* member, double least, double most)
{
    return MemberRule{member, MemberKind::Whole, 0, nullptr, 0, least, most};
}
constexpr MemberRule flag(const char* member) { return MemberRule{member, MemberKind::Flag}; }

// A record's id where the client may name it: the store's ids are UUIDs, the demo's a few characters.
inline constexpr qsizetype kIdLimit = 100;

// The client's text areas (a party's address, a category's description, a note) set no length of their
// own: they take what a line field takes, as their cells in a spreadsheet do.
inline constexpr qsizetype kTextAreaLimit = kTypedTextLimit;

// The rule of `member`; null when the record has no such member.
const MemberRule* memberRule(RecordShape shape, std::string_view member);

// The most characters a text member takes; kTypedTextLimit for a member the record does not have.
qsizetype textLimitOf(RecordShape shape, std::string_view member);

// What a route takes as its body, named when the route is registered and held by the dispatcher before
// the handler runs (server/README.md, "Limits").
class BodyRule {
public:
    // The route reads no body: whatever comes is not read, and the handler sees none.
    static BodyRule none();
    // A JSON object held to `shape`. A body that is no object reaches the handler as no JSON at all, so
    // it answers as it does for a body that is not JSON.
    static BodyRule record(RecordShape shape);
    // A JSON list of objects, each held to `shape`; another body as for record().
    static BodyRule records(RecordShape shape);
    // A bare JSON value held as a member of `rule` (Text, Number, Whole, Flag, Scalar, Texts) is, and
    // handed on in the same form; a bare null is no body.
    static BodyRule value(MemberRule rule);
    // A multipart form: its parts named in `fields` are texts held to their limits (400 naming the part
    // past its limit); its other parts (the file) are the route's to read within its own limits. A body
    // that is no multipart form is not read.
    static BodyRule upload(RecordShape fields = {});

    enum class Kind { None, Json, Upload };
    Kind kind() const { return m_kind; }
    // The whole body as one member named "body": a record's or a list's table in its nested members, a
    // bare value's kind and range; an upload's form fields.
    const MemberRule& shape() const { return m_rule; }
    // Whether the rule holds some text parts of an upload's form (a form with none is not read here).
    bool holdsFormFields() const { return m_kind == Kind::Upload && m_rule.nestedCount > 0; }

    // Holds a JSON body to the rule: the refusal's text, or none with `body` as the handler is to see it
    // (discarded, as for a body that is not JSON, when it is not of the rule's form).
    std::optional<QString> hold(json& body) const;
    // Holds the text parts of a multipart form to the rule's fields (an upload's).
    std::optional<QString> holdFormField(const QString& name, const QByteArray& data) const;

private:
    BodyRule(Kind kind, MemberRule rule) : m_kind(kind), m_rule(rule) {}
    Kind m_kind;
    MemberRule m_rule;  // the whole body as one member named "body" (a Json kind's), or the form's fields
};

}  // namespace kelvora::server
