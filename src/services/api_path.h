#pragma once

#include <QString>
#include <QUrlQuery>

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace kelvora {

// A request path below the base URL, kept in its encoded form.
//
// The fixed part can only be a string literal written in our own code ("/api/medicine"); text that
// comes from outside (ids, names, anything typed or received) joins as whole segments through `/`,
// which percent-encodes everything but the unreserved characters, so it can never add a segment,
// a query or a fragment of its own (an empty, "." or ".." segment makes the path invalid):
//
//   ApiPath("/api/medicine") / medicineId          ->  /api/medicine/abc%2F..%3Fx%20y
//   ApiPath("/api/ledger") / accountId / "entries"
class ApiPath {
public:
    ApiPath() = default;

    template <std::size_t N>
    ApiPath(const char (&literal)[N]) : m_encoded(QString::fromLatin1(literal, N - 1))
    {
    }

    // Appends one segment, encoded.
    ApiPath& operator/=(const QString& segment);
    ApiPath& operator/=(const char* segment) { return *this /= QString::fromUtf8(segment); }
    template <std::integral I>
    ApiPath& operator/=(I id)
    {
        return *this /= QString::number(id);
    }

    template <class S>
    friend ApiPath operator/(ApiPath path, const S& segment)
    {
        path /= segment;
        return path;
    }

    // The path as it goes on the wire ("/api/medicine/a%20b").
    const QString& encoded() const { return m_encoded; }

    // False when a segment was empty, "." or "..": such a path would name another resource, and the
    // client refuses to send it.
    bool isValid() const { return m_valid; }

    // Whether the path belongs to the sign-in family (`/api/auth/...`), which never triggers a
    // token refresh.
    bool isAuthPath() const;

    friend bool operator==(const ApiPath&, const ApiPath&) = default;

private:
    QString m_encoded;
    bool m_valid = true;
};

// Query parameters, in order. Values are encoded completely ("+", "&", "=" and "#" included), so a
// server that reads "+" as a blank still sees the text as it was given.
class ApiQuery {
public:
    ApiQuery() = default;
    ApiQuery(std::initializer_list<std::pair<QString, QString>> items) : m_items(items) {}

    ApiQuery& add(const QString& key, const QString& value)
    {
        m_items.emplace_back(key, value);
        return *this;
    }

    bool isEmpty() const { return m_items.empty(); }
    const std::vector<std::pair<QString, QString>>& items() const { return m_items; }

    QUrlQuery toUrlQuery() const;

private:
    std::vector<std::pair<QString, QString>> m_items;
};

} // namespace kelvora
