#include "core/json_parse.h"

#include <algorithm>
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

} // namespace

JsonParseResult parseJson(std::string_view text, const JsonLimits& limits)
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
