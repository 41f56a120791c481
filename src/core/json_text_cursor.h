#pragma once

// A place in a JSON text for the readers that walk it by hand (the direct reader of a document, the
// search's pass over a stored sale's top level): where it is, where the text ends, and the two steps
// every one of them takes.

#include <string_view>

namespace kelvora {

class JsonTextCursor {
protected:
    explicit JsonTextCursor(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) {}

    // Past JSON's white space.
    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    // Past `c` when it comes next.
    bool take(char c)
    {
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }

    const char* m_at;
    const char* m_end;
};

} // namespace kelvora
