#include "core/json_parse.h"

#include "core/json_text_cursor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <QByteArrayView>
#include <QHashFunctions>

#include <memory>
#include <utility>
#include <vector>

namespace kelvora {
namespace {

using json = nlohmann::ordered_json;
// An object's members in their order: ordered_json keeps them in a vector.
using Members = json::object_t::Container;

// An object of fewer members than this (any record: they have a few dozen) is searched member by member
// while read, as cheap as it gets; a larger one gets an index (a hash table of the members' places), so
// that a hostile object of many thousands of distinct names costs one look a member instead of a scan
// of all before it.
constexpr std::size_t kIndexFrom = 64;

// The places of an object's members by name: open addressing, never more than half full. The names are
// hashed with the process's random seed (Qt's keyed hash), so no sender can choose names that collide.
class MemberIndex {
public:
    explicit MemberIndex(const Members& members) : m_members(members) { m_slots.resize(4 * kIndexFrom); }

    // The member at `place` indexed, unless one of the same name is: the place of the one kept.
    std::size_t add(std::size_t place)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const std::string& name = m_members[place].first;
        const std::size_t hash = qHash(QByteArrayView(name.data(), qsizetype(name.size())), m_seed);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.place == kNone) {
                slot = {hash, place};
                ++m_count;
                return place;
            }
            if (slot.hash == hash && m_members[slot.place].first == name)
                return slot.place;
        }
    }

private:
    static constexpr std::size_t kNone = std::size_t(-1);
    struct Slot {
        std::size_t hash = 0;
        std::size_t place = kNone;
    };

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.place == kNone)
                continue;
            std::size_t i = slot.hash & mask;
            while (m_slots[i].place != kNone)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    const Members& m_members;
    const std::size_t m_seed = QHashSeed::globalSeed();
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

std::string withThousands(std::size_t n)
{
    std::string digits = std::to_string(n);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(std::size_t(at), ",");
    return digits;
}

// Builds the document from nlohmann's parser events, refusing it as soon as a bound is passed. The
// parser itself keeps its nesting on the heap; only what is built from it recurses.
class DocumentBuilder {
public:
    DocumentBuilder(json& root, const JsonLimits& limits) : m_root(root), m_limits(limits) {}

    bool null() { return place(json(nullptr)); }
    bool boolean(bool value) { return place(json(value)); }
    bool number_integer(json::number_integer_t value) { return place(json(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return place(json(value)); }
    bool number_float(json::number_float_t value, const json::string_t&) { return place(json(value)); }
    bool string(json::string_t& value) { return place(json(std::move(value))); }
    bool binary(json::binary_t&) { return false; }  // JSON text has none

    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& name)
    {
        Open& top = m_open.back();
        auto& members = static_cast<Members&>(top.value->get_ref<json::object_t&>());
        if (!top.index && members.size() < kIndexFrom) {
            for (auto& [key, value] : members)
                if (key == name) {
                    m_member = &value;
                    return true;
                }
        } else if (!top.index) {
            top.index = std::make_unique<MemberIndex>(members);
            for (std::size_t place = 0; place < members.size(); ++place)
                top.index->add(place);
        }
        // Added first, so that the index takes it or finds a member of the same name in one look.
        members.emplace_back(std::move(name), nullptr);
        if (top.index) {
            const std::size_t kept = top.index->add(members.size() - 1);
            if (kept != members.size() - 1) {
                members.pop_back();
                m_member = &members[kept].second;
                return true;
            }
        }
        if (m_limits.maxMembers != 0 && members.size() > m_limits.maxMembers)
            return fail(JsonParseResult::Error::TooManyMembers);
        m_member = &members.back().second;
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error)
    {
        if (m_error == JsonParseResult::Error::None) {
            m_error = JsonParseResult::Error::Malformed;
            m_message = error.what();
        }
        return false;
    }

    JsonParseResult::Error error() const { return m_error; }
    const std::string& message() const { return m_message; }

private:
    struct Open {
        json* value;
        std::unique_ptr<MemberIndex> index;  // an object's, once it is large
    };

    bool fail(JsonParseResult::Error error)
    {
        m_error = error;
        switch (error) {
        case JsonParseResult::Error::TooDeep:
            m_message = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
            break;
        case JsonParseResult::Error::TooManyMembers:
            m_message = "an object of more than " + withThousands(m_limits.maxMembers) + " members";
            break;
        case JsonParseResult::Error::TooManyValues:
            m_message = "more than " + withThousands(m_limits.maxValues) + " values";
            break;
        default:
            break;
        }
        return false;
    }

    // Puts a value where the document is at: the root, the end of the open array, or the member of the
    // open object whose name came last. Null when a bound refuses it.
    json* put(json&& value)
    {
        if (m_limits.maxValues != 0 && ++m_values > m_limits.maxValues) {
            fail(JsonParseResult::Error::TooManyValues);
            return nullptr;
        }
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        json& parent = *m_open.back().value;
        if (parent.is_array()) {
            auto& items = parent.get_ref<json::array_t&>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *m_member = std::move(value);
        return m_member;
    }

    bool place(json&& value) { return put(std::move(value)) != nullptr; }

    bool open(json::value_t type)
    {
        if (m_open.size() >= std::size_t(kMaxJsonDepth))
            return fail(JsonParseResult::Error::TooDeep);
        json* made = put(json(type));
        if (!made)
            return false;
        m_open.push_back({made, nullptr});
        return true;
    }

    bool close()
    {
        m_open.pop_back();
        return true;
    }

    json& m_root;
    const JsonLimits& m_limits;
    std::vector<Open> m_open;
    json* m_member = nullptr;
    std::size_t m_values = 0;
    JsonParseResult::Error m_error = JsonParseResult::Error::None;
    std::string m_message;
};

// A direct reader of the documents this program writes and stores (what nlohmann's dump() prints: no
// \u escapes, numbers as plain as can be, objects of a few dozen members), about twice as fast as the
// parser's events through DocumentBuilder: no lexer token buffer, numbers read in place, and each object
// and list put in its vector once, at its full size. It reads only what it is sure of, and gives up on
// anything else (\u escapes, numbers out of the range of their kind, objects of kIndexFrom members or
// more, nesting past kPlainDepth, text that is not valid): parseJson then reads the text the other way,
// and gives that reader's document or its error. So where it gives a document it is the one the events
// give: the same members in the same order (a repeated member in its first place, with its last value),
// the same kind of each number (3 an unsigned, -3 a signed, 3.0 a real; reals rounded as strtod does).
class PlainReader : private JsonTextCursor {
public:
    explicit PlainReader(std::string_view text) : JsonTextCursor(text)
    {
        // Enough for a record and its lines without growing.
        m_members.reserve(64);
        m_items.reserve(16);
    }

    bool read(json& into)
    {
        skipSpace();
        if (!value(into, 0))
            return false;
        skipSpace();
        return m_at == m_end;
    }

private:
    // Nesting the reader takes on itself (each level is one call deeper); deeper documents are rare
    // and read by the events, which also tell where kMaxJsonDepth is passed.
    static constexpr int kPlainDepth = 32;

    bool value(json& into, int depth)
    {
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '{':
            return object(into, depth);
        case '[':
            return array(into, depth);
        case '"': {
            ++m_at;
            json::string_t text;
            if (!string(text))
                return false;
            into = std::move(text);
            return true;
        }
        case 't':
            return literal("true", json(true), into);
        case 'f':
            return literal("false", json(false), into);
        case 'n':
            return literal("null", json(nullptr), into);
        default:
            return number(into);
        }
    }

    bool literal(std::string_view word, json&& made, json& into)
    {
        if (std::size_t(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        into = std::move(made);
        return true;
    }

    bool object(json& into, int depth)
    {
        if (depth >= kPlainDepth)
            return false;
        ++m_at; // {
        const std::size_t first = m_members.size();
        skipSpace();
        if (!take('}')) {
            for (;;) {
                if (!take('"'))
                    return false;
                json::string_t name;
                if (!string(name))
                    return false;
                skipSpace();
                if (!take(':'))
                    return false;
                skipSpace();
                // A repeated member keeps its first place and takes its last value.
                std::size_t place = first;
                while (place < m_members.size() && m_members[place].first != name)
                    ++place;
                if (place == m_members.size()) {
                    if (place - first >= kIndexFrom)
                        return false;
                    m_members.emplace_back(std::move(name), json());
                }
                if (!nested(m_members, place, depth))
                    return false;
                skipSpace();
                if (take('}'))
                    break;
                if (!take(','))
                    return false;
                skipSpace();
            }
        }
        json::object_t members;
        auto& list = static_cast<Members&>(members);
        list.reserve(m_members.size() - first);
        for (std::size_t i = first; i < m_members.size(); ++i)
            list.emplace_back(std::move(m_members[i].first), std::move(m_members[i].second));
        m_members.resize(first);
        into = std::move(members);
        return true;
    }

    // Reads the value of the member or item at `place` of `list` (m_members or m_items). A list or
    // object is read aside and moved there, as reading it may move `list`; any other value is read
    // in place.
    template <class List>
    bool nested(List& list, std::size_t place, int depth)
    {
        const auto at = [&]() -> json& {
            if constexpr (std::is_same_v<typename List::value_type, json>)
                return list[place];
            else
                return list[place].second;
        };
        if (m_at < m_end && (*m_at == '{' || *m_at == '[')) {
            json read;
            if (!value(read, depth + 1))
                return false;
            at() = std::move(read);
            return true;
        }
        return value(at(), depth + 1);
    }

    bool array(json& into, int depth)
    {
        if (depth >= kPlainDepth)
            return false;
        ++m_at; // [
        const std::size_t first = m_items.size();
        skipSpace();
        if (!take(']')) {
            for (;;) {
                m_items.emplace_back();
                if (!nested(m_items, m_items.size() - 1, depth))
                    return false;
                skipSpace();
                if (take(']'))
                    break;
                if (!take(','))
                    return false;
                skipSpace();
            }
        }
        json::array_t items(std::make_move_iterator(m_items.begin() + std::ptrdiff_t(first)),
                            std::make_move_iterator(m_items.end()));
        m_items.resize(first);
        into = std::move(items);
        return true;
    }

    // The rest of a text after its opening quote, to and past its closing one.
    bool string(json::string_t& out)
    {
        // Most texts are plain to their closing quote: found at once, and checked in one pass.
        if (const auto* quote = static_cast<const char*>(std::memchr(m_at, '"', std::size_t(m_end - m_at)))) {
            bool plain = true;
            for (const char* at = m_at; at < quote; ++at) {
                const auto c = static_cast<unsigned char>(*at);
                plain &= (c != '\\') & (c >= 0x20) & (c < 0x80);
            }
            if (plain) {
                out.assign(m_at, quote);
                m_at = quote + 1;
                return true;
            }
        }
        for (;;) {
            const char* start = m_at;
            while (m_at < m_end) {
                const auto c = static_cast<unsigned char>(*m_at);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                    break;
                ++m_at;
            }
            out.append(start, std::size_t(m_at - start));
            if (m_at == m_end)
                return false;
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c < 0x20)
                return false; // a control character must be escaped
            if (c >= 0x80) {
                const std::size_t length = utf8Length();
                if (length == 0)
                    return false;
                out.append(m_at, length);
                m_at += length;
                continue;
            }
            // A backslash.
            if (++m_at == m_end)
                return false;
            switch (*m_at) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default: return false; // \u (read by the events, surrogate pairs and all) or no escape at all
            }
            ++m_at;
        }
    }

    // The length of the well-formed UTF-8 sequence at m_at (two to four bytes: no overlong form, no
    // surrogate, nothing past U+10FFFF), or 0.
    std::size_t utf8Length() const
    {
        const auto byte = [&](std::size_t i) {
            return m_at + i < m_end ? static_cast<unsigned char>(m_at[i]) : 0u;
        };
        const auto tail = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
            const unsigned b = byte(i);
            return b >= low && b <= high;
        };
        const unsigned lead = byte(0);
        if (lead >= 0xC2 && lead <= 0xDF)
            return tail(1) ? 2 : 0;
        if (lead == 0xE0)
            return tail(1, 0xA0) && tail(2) ? 3 : 0;
        if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
            return tail(1) && tail(2) ? 3 : 0;
        if (lead == 0xED)
            return tail(1, 0x80, 0x9F) && tail(2) ? 3 : 0;
        if (lead == 0xF0)
            return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
        if (lead >= 0xF1 && lead <= 0xF3)
            return tail(1) && tail(2) && tail(3) ? 4 : 0;
        if (lead == 0xF4)
            return tail(1, 0x80, 0x8F) && tail(2) && tail(3) ? 4 : 0;
        return 0;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?: without a fraction or an exponent an unsigned
    // (a signed when negative), else a real.
    bool number(json& into)
    {
        const char* start = m_at;
        const bool negative = take('-');
        if (m_at == m_end || !isDigit(*m_at))
            return false;
        if (*m_at == '0')
            ++m_at;
        else
            skipDigits();
        bool real = false;
        if (take('.')) {
            if (m_at == m_end || !isDigit(*m_at))
                return false;
            skipDigits();
            real = true;
        }
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            if (!take('+'))
                take('-');
            if (m_at == m_end || !isDigit(*m_at))
                return false;
            skipDigits();
            real = true;
        }
        if (real) {
            double value = 0;
            const auto [end, error] = std::from_chars(start, m_at, value);
            if (error != std::errc() || end != m_at || !std::isfinite(value))
                return false; // out of range: the events tell an overflow, or round an underflow as strtod
            into = value;
        } else if (negative) {
            json::number_integer_t value = 0;
            const auto [end, error] = std::from_chars(start, m_at, value);
            if (error != std::errc() || end != m_at)
                return false; // beyond a signed: the events make it a real
            into = value;
        } else {
            json::number_unsigned_t value = 0;
            const auto [end, error] = std::from_chars(start, m_at, value);
            if (error != std::errc() || end != m_at)
                return false;
            into = value;
        }
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    void skipDigits()
    {
        while (m_at < m_end && isDigit(*m_at))
            ++m_at;
    }

    // The members and items read so far of the objects and lists still open, innermost last.
    std::vector<std::pair<json::string_t, json>> m_members;
    std::vector<json> m_items;
};

} // namespace

namespace detail {

std::optional<json> readPlainJson(std::string_view text)
{
    json value;
    if (!PlainReader(text).read(value))
        return std::nullopt;
    return value;
}

JsonParseResult parseJsonByEvents(std::string_view text, const JsonLimits& limits)
{
    JsonParseResult result;
    json built;
    {
        DocumentBuilder builder(built, limits);
        const bool parsed = json::sax_parse(text.begin(), text.end(), &builder);
        result.error = builder.error();
        result.message = builder.message();
        if (result.error == JsonParseResult::Error::None && !parsed) {
            result.error = JsonParseResult::Error::Malformed;
            result.message = "not valid JSON";
        }
    }
    if (result.ok())
        result.value = std::move(built);
    return result;
}

} // namespace detail

JsonParseResult parseJson(std::string_view text, const JsonLimits& limits)
{
    // Bounds are for text from peers not trusted: counted by the events as they come.
    if (limits.maxMembers == 0 && limits.maxValues == 0) {
        if (auto plain = detail::readPlainJson(text)) {
            JsonParseResult result;
            result.value = std::move(*plain);
            return result;
        }
    }
    return detail::parseJsonByEvents(text, limits);
}

int jsonDepth(const json& value, int stopAbove)
{
    int deepest = 0;
    std::vector<std::pair<const json*, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured())
            continue;
        deepest = std::max(deepest, depth + 1);
        if (deepest > stopAbove)
            return deepest;
        for (const json& child : *node)
            if (child.is_structured())
                pending.emplace_back(&child, depth + 1);
    }
    return deepest;
}

JsonParseResult parseJson(const QByteArray& text, const JsonLimits& limits)
{
    return parseJson(std::string_view(text.constData(), std::size_t(text.size())), limits);
}

JsonParseResult parseJson(const QString& text, const JsonLimits& limits)
{
    return parseJson(text.toUtf8(), limits);
}

} // namespace kelvora
