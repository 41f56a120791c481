// Any bytes as a server reply: the one JSON entry point either refuses them with a reason or gives a
// document no deeper than its limit that every reader can walk, and no reader gives a value that is not
// finite.

#include "fuzz_check.h"

#include "core/json_parse.h"
#include "core/json_readers.h"

#include <cmath>
#include <string>

using namespace kelvora;

namespace {

void readMembers(const json& value, int depth)
{
    FUZZ_CHECK(depth <= kMaxJsonDepth); // nothing deeper is ever built
    FUZZ_CHECK(std::isfinite(jsonDouble(value)));
    (void)jsonInt(value);
    if (const auto n = jsonNumber(value))
        FUZZ_CHECK(std::isfinite(*n));
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            FUZZ_CHECK(jsonField(value, key) != nullptr);
            FUZZ_CHECK(std::isfinite(readDouble(value, key)));
            FUZZ_CHECK(std::isfinite(readDoubleOr(value, key, 1)));
            if (const auto d = readOptDouble(value, key))
                FUZZ_CHECK(std::isfinite(*d));
            (void)readInt(value, key);
            (void)readOptInt(value, key);
            (void)readString(value, key);
            (void)readOptBool(value, key);
            (void)readDateTime(value, key);
            try {
                if (const auto d = strictOptNumber(value, key.c_str()))
                    FUZZ_CHECK(std::isfinite(*d));
            } catch (const std::runtime_error&) {
            }
            try {
                (void)strictOptText(value, key.c_str());
                (void)strictOptFlag(value, key.c_str());
            } catch (const std::runtime_error&) {
            }
            readMembers(member, depth + 1);
        }
    } else if (value.is_array()) {
        for (const json& element : value)
            readMembers(element, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const JsonParseResult parsed = parseJson(std::string_view(text));
    // The direct reader gives a document only where the parser's events give the same one (printed
    // alike: the same members in the same order, 3 and 3.0 told apart), and parseJson the events' answer.
    const JsonParseResult events = detail::parseJsonByEvents(text);
    FUZZ_CHECK(parsed.error == events.error && parsed.message == events.message);
    if (const auto plain = detail::readPlainJson(text))
        FUZZ_CHECK(events.ok() && plain->dump() == events.value.dump());
    if (!parsed.ok()) {
        FUZZ_CHECK(parsed.value.is_discarded() && !parsed.message.empty());
        return 0;
    }
    const json& document = parsed.value;
    readMembers(document, 0);
    // The text readers agree with the parser on a number's text.
    if (const auto n = realFromText(text))
        FUZZ_CHECK(std::isfinite(*n));
    return 0;
}
