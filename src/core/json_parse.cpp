#include "core/json_parse.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvora {
namespace {

using json = nlohmann::ordered_json;

// nlohmann's own document builder, stopped as soon as an array or object opens below the deepest level
// allowed. The parser itself keeps its nesting on the heap; only what is built from it recurses.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    explicit DepthLimitedBuilder(json& root) : json_sax_dom_parser(root, /*allow_exceptions=*/false) {}

    bool start_object(std::size_t size)
    {
        return enter() && json_sax_dom_parser::start_object(size);
    }
    bool end_object()
    {
        --m_depth;
        return json_sax_dom_parser::end_object();
    }
    bool start_array(std::size_t size)
    {
        return enter() && json_sax_dom_parser::start_array(size);
    }
    bool end_array()
    {
        --m_depth;
        return json_sax_dom_parser::end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error)
    {
        m_message = error.what();
        return json_sax_dom_parser::parse_error(position, token, error);
    }

    bool tooDeep() const { return m_tooDeep; }
    const std::string& message() const { return m_message; }

private:
    bool enter()
    {
        if (++m_depth > kMaxJsonDepth) {
            m_tooDeep = true;
            return false;
        }
        return true;
    }

    int m_depth = 0;
    bool m_tooDeep = false;
    std::string m_message;
};

} // namespace

JsonParseResult parseJson(std::string_view text)
{
    JsonParseResult result;
    json built;
    {
        DepthLimitedBuilder builder(built);
        const bool parsed = json::sax_parse(text.begin(), text.end(), &builder);
        if (builder.tooDeep()) {
            result.error = JsonParseResult::Error::TooDeep;
            result.message = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        } else if (!parsed || builder.is_errored()) {
            result.error = JsonParseResult::Error::Malformed;
            result.message = builder.message().empty() ? std::string("not valid JSON") : builder.message();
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

JsonParseResult parseJson(const QByteArray& text)
{
    return parseJson(std::string_view(text.constData(), std::size_t(text.size())));
}

JsonParseResult parseJson(const QString& text)
{
    return parseJson(text.toUtf8());
}

} // namespace kelvora
