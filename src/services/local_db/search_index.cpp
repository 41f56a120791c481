/*
 * Answers name searches from one string holding the lower-cased names, separated by newlines and
 * in name order, so a hit's offset leads back to its entry by binary search and the scan order is
 * already the result order. build fills the string and its parallel tables from the database;
 * refresh repeats that when the stored data version no longer matches. search then takes one of
 * four paths (given candidates, wildcards, plain without expiry, plain with expiry) and returns
 * rowids. An entry's number is its position in name order and indexes the parallel tables alike.
 */
#include "services/local_db/search_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// x64 always includes SSE2, so _M_X64 is enough for compilers that do not define __SSE2__. Without
// the macro, find runs its byte-by-byte loop alone.
#define KELVORA_SSE2 1
#endif

namespace kelvora::localdb {

namespace {

// Lowers only A to Z, as SQLite's built-in LOWER does; other UTF-8 bytes pass unchanged. A newline
// inside a name becomes a space because newline is the separator in m_buffer, and the byte length
// stays the same.
void appendAsciiLower(std::string& out, const QByteArray& utf8)
{
    for (char c : utf8) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (c == '\n')
            c = ' ';
        out.push_back(c);
    }
}

// SQLite's LIKE on lower-cased text: % any run of characters, _ one character (UTF-8 aware).
bool likeMatch(const char* s, const char* sEnd, const char* p, const char* pEnd)
{
    while (p < pEnd) {
        if (*p == '%') {
            // A run of % means the same as one, and skipping it here saves a level of recursion
            // for each. A pattern that ends in % accepts whatever is left, even nothing.
            while (p < pEnd && *p == '%')
                ++p;
            if (p == pEnd)
                return true;
            // Tries the rest of the pattern at each remaining byte. sEnd itself is included so
            // that a rest which matches empty text still gets its chance.
            for (const char* from = s; from <= sEnd; ++from)
                if (likeMatch(from, sEnd, p, pEnd))
                    return true;
            return false;
        }
        if (s == sEnd)
            return false;
        if (*p == '_') {
            ++s;
            while (s < sEnd && (static_cast<unsigned char>(*s) & 0xC0) == 0x80)
                ++s; // the rest of a multi-byte character
            ++p;
            continue;
        }
        if (*p != *s)
            return false;
        ++p;
        ++s;
    }
    // The pattern is used up, so the text has to be as well: "ab" does not match "abc", while
    // "ab%" does.
    return s == sEnd;
}

// SQLite changes this number when another connection commits, not for commits made on db itself.
// Own writes therefore have to be reported through invalidate().
qint64 dataVersion(Connection& db) { return db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong(); }

} // namespace

void NameIndex::build(Connection& db, const char* table, bool withExpiry)
{
    // With the leading newline the first name starts at 1. "Aspirin" and "Zinc" give
    // "\naspirin\nzinc\n", with starts 1 and 9 and ends 8 and 13, each end being the offset of the
    // separator.
    m_buffer.assign("\n");
    m_byteCount.fill(0);
    m_starts.clear();
    m_rowids.clear();
    m_expiry.clear();
    m_hasExpiry.clear();
    m_byRowid.clear();
    // The order by name is what the rest relies on: entry numbers serve as sort positions, and
    // buckets filled in scan order need no sorting.
    const QString sql = withExpiry
                            ? QStringLiteral("SELECT rowid, name, expiryDate FROM %1 ORDER BY name, rowid").arg(QLatin1String(table))
                            : QStringLiteral("SELECT rowid, name FROM %1 ORDER BY name").arg(QLatin1String(table));
    Statement st = db.prepare(sql);
    while (st.step()) {
        const qint64 rowid = st.column(0).toLongLong();
        // The size before the push is the number this row is about to get, so the map entry has to
        // be made first. The start offset below is likewise taken before the name is appended.
        m_byRowid.emplace(rowid, quint32(m_rowids.size()));
        m_rowids.push_back(rowid);
        m_starts.push_back(quint32(m_buffer.size()));
        appendAsciiLower(m_buffer, st.column(1).toString().toUtf8());
        m_buffer.push_back('\n');
        if (withExpiry) {
            const QVariant e = st.column(2);
            const QString text = e.isNull() ? QString() : e.toString();
            // Presence of text is kept apart from the parsed date, since text that is no date and
            // no text at all fall into different expiry classes. Only the first ten characters are
            // parsed, which drops a time of day behind the date.
            m_hasExpiry.push_back(text.isEmpty() ? 0 : 1);
            m_expiry.push_back(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")));
        }
    }
    for (unsigned char c : m_buffer)
        ++m_byteCount[c];
    // A counting sort by first byte: counts go one slot up, so the running sum turns slot b into
    // the start of b's range. With two names in "a" and one in "b", the slots for a, b and c
    // become 0, 2 and 3. Empty names have no first byte and are left out.
    m_firstByteStart.fill(0);
    for (size_t entry = 0; entry < m_starts.size(); ++entry)
        if (m_starts[entry] < entryEnd(entry))
            ++m_firstByteStart[size_t(static_cast<unsigned char>(m_buffer[m_starts[entry]])) + 1];
    for (size_t b = 0; b < 256; ++b)
        m_firstByteStart[b + 1] += m_firstByteStart[b];
    m_byFirstByte.assign(m_firstByteStart[256], 0);
    {
        // next holds the write position of each byte's range. Entries are visited in ascending
        // order, so every range stays in name order.
        std::array<quint32, 256> next{};
        std::copy(m_firstByteStart.begin(), m_firstByteStart.end() - 1, next.begin());
        for (size_t entry = 0; entry < m_starts.size(); ++entry)
            if (m_starts[entry] < entryEnd(entry))
                m_byFirstByte[next[static_cast<unsigned char>(m_buffer[m_starts[entry]])]++] = quint32(entry);
    }
    m_dataVersion = dataVersion(db);
    m_valid = true;
}

// Leaves m_valid alone: an invalidated index still counts as stale afterwards.
void NameIndex::markCurrent(Connection& db) { m_dataVersion = dataVersion(db); }

bool NameIndex::isCurrent(Connection& db) const { return m_valid && dataVersion(db) == m_dataVersion; }

void NameIndex::refresh(Connection& db, const char* table, bool withExpiry)
{
    if (!m_valid || dataVersion(db) != m_dataVersion)
        build(db, table, withExpiry);
}

NameIndex::ExpiryKey NameIndex::expiryAt(size_t entry, const QDate& today) const
{
    // Without loaded expiry values every row gets the same key as a row without a date.
    if (m_hasExpiry.empty())
        return {2, 9999999.0};
    return keyOf(m_hasExpiry[entry] != 0, m_expiry[entry], today);
}

NameIndex::ExpiryKey NameIndex::expiryKeyOf(const QVariant& expiryDate, const QDate& today)
{
    const QString text = expiryDate.isNull() ? QString() : expiryDate.toString();
    return keyOf(!text.isEmpty(), QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), today);
}

NameIndex::ExpiryKey NameIndex::keyOf(bool hasExpiry, const QDate& d, const QDate& today)
{
    if (!hasExpiry)
        return {2, 9999999.0};
    if (!d.isValid())
        return {1, -1e18}; // SQLite reads no date: not expired, and a null key sorts first
    // The negated day puts the most recently expired first: expired 3 days ago sorts before
    // expired 30 days ago. A date equal to today is not yet expired and falls through to class 1,
    // where the nearest date leads.
    if (d < today)
        return {3, -double(d.toJulianDay())};
    return {1, double(d.toJulianDay())};
}

std::optional<NameIndex::ExpiryKey> NameIndex::expiryOf(qint64 rowid, const QDate& today) const
{
    auto it = m_byRowid.find(rowid);
    if (it == m_byRowid.end())
        return std::nullopt;
    return expiryAt(it->second, today);
}

std::optional<NameIndex::ExpiryKey> NameIndex::expiryOfEntry(int entry, const QDate& today) const
{
    if (entry < 0 || size_t(entry) >= m_rowids.size())
        return std::nullopt;
    return expiryAt(size_t(entry), today);
}

int NameIndex::orderOf(qint64 rowid) const
{
    auto it = m_byRowid.find(rowid);
    return it == m_byRowid.end() ? -1 : int(it->second);
}

const char* NameIndex::find(const char* from, const char* end, const QByteArray& needle) const
{
    const qsizetype n = needle.size();
    // An empty needle finds nothing here rather than matching everywhere, and a needle longer than
    // the remaining text ends before last is computed.
    if (n <= 0 || end - from < n)
        return nullptr;
    const char* text = needle.constData();
    if (n == 1)
        return static_cast<const char*>(std::memchr(from, text[0], size_t(end - from)));
    // Two of the needle's rarest bytes, at their places, pick the few spots worth comparing in full.
    const auto count = [this, text](qsizetype i) { return m_byteCount[static_cast<unsigned char>(text[i])]; };
    // m_byteCount covers the whole buffer, so a byte that occurs in no name counts 0 and is chosen
    // at once; the scan then meets no candidate. The second byte needs a place other than a, hence
    // its starting value.
    qsizetype a = 0;
    for (qsizetype i = 1; i < n; ++i)
        if (count(i) < count(a))
            a = i;
    qsizetype b = a == 0 ? 1 : 0;
    for (qsizetype i = 0; i < n; ++i)
        if (i != a && count(i) < count(b))
            b = i;
    const char* p = from;
    const char* last = end - n; // the last place a match can begin
#ifdef KELVORA_SSE2
    const __m128i byteA = _mm_set1_epi8(text[a]);
    const __m128i byteB = _mm_set1_epi8(text[b]);
    // Each round loads 16 bytes at p + a and at p + b, so the farther load must still end within
    // the text.
    const qsizetype reach = std::max(a, b) + 16;
    for (; end - p >= reach && p <= last; p += 16) {
        const __m128i atA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + a));
        const __m128i atB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + b));
        auto mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(atA, byteA), _mm_cmpeq_epi8(atB, byteB))));
        // Bit i is set when p + i has both bytes in place. Taking the lowest bit first and then
        // clearing it returns the leftmost match.
        for (; mask; mask &= mask - 1) {
            const char* start = p + std::countr_zero(mask);
            // A block can offer starts beyond last. With n = 10, a = 0, b = 1 and 17 bytes left, p
            // + 15 passes the load check but a match there would need 25 bytes.
            if (start <= last && std::memcmp(start, text, size_t(n)) == 0)
                return start;
        }
    }
#endif
    // Handles the places too near the end for a full 16-byte load, or all of them without SSE2.
    for (; p <= last; ++p)
        if (p[a] == text[a] && p[b] == text[b] && std::memcmp(p, text, size_t(n)) == 0)
            return p;
    return nullptr;
}

std::vector<quint32> NameIndex::namesBeginningWith(const QByteArray& needle, size_t limit) const
{
    std::vector<quint32> out;
    if (needle.isEmpty())
        return out;
    const auto first = static_cast<unsigned char>(needle[0]);
    for (quint32 i = m_firstByteStart[first]; i < m_firstByteStart[size_t(first) + 1] && out.size() < limit; ++i) {
        const quint32 entry = m_byFirstByte[i];
        // The length is compared first so that memcmp stays inside this name.
        if (entryEnd(entry) - m_starts[entry] >= quint32(needle.size())
            && std::memcmp(m_buffer.data() + m_starts[entry], needle.constData(), size_t(needle.size())) == 0)
            out.push_back(entry);
    }
    return out;
}

size_t NameIndex::entryAt(quint32 offset) const
{
    // The last start at or before offset is the entry. With starts 1 and 9, offset 5 gives entry 0
    // and offset 0, the leading separator, gives size_t(-1).
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    return it == m_starts.begin() ? size_t(-1) : size_t(it - m_starts.begin()) - 1;
}

quint32 NameIndex::entryEnd(size_t entry) const
{
    // One past the name's last byte, which is its separator. The last entry has no following
    // start, so the buffer's final newline marks its end.
    return entry + 1 < m_starts.size() ? m_starts[entry + 1] - 1 : quint32(m_buffer.size() - 1);
}

std::optional<std::vector<qint64>> NameIndex::search(const QString& query, int limit, const QDate& today,
                                                    const std::vector<qint64>* among) const
{
    const QString lowered = query.toLower();
    // Newlines were turned into spaces in the buffer, so such a query is handed back as
    // unanswerable. An empty query or a limit of 0 is different: it is answered, with no rows.
    if (lowered.contains(QLatin1Char('\n')))
        return std::nullopt;
    const QByteArray needle = lowered.toUtf8();
    if (needle.isEmpty() || limit <= 0)
        return std::vector<qint64>{};
    const bool byExpiry = !m_hasExpiry.empty();
    // Buckets in name order: [prefix|contains][expiry class 1..3], each kept to `limit` entries.
    std::vector<quint32> buckets[2][3];
    const auto inOrder = [&] {
        std::vector<qint64> rows;
        for (int group = 0; group < 2; ++group)
            for (int cls = 0; cls < 3; ++cls)
                for (quint32 entry : buckets[group][cls]) {
                    if (int(rows.size()) >= limit)
                        return rows;
                    rows.push_back(m_rowids[entry]);
                }
        return rows;
    };
    // Candidates come in rowid order; turning them into entry numbers and sorting those restores
    // name order. One rowid unknown to this index drops the whole list in favour of a full scan.
    if (among && !needle.contains('%') && !needle.contains('_')) {
        std::vector<quint32> entries;
        entries.reserve(among->size());
        bool inStep = true;
        for (qint64 rowid : *among) {
            const auto it = m_byRowid.find(rowid);
            if (it == m_byRowid.end()) {
                inStep = false; // made from other data: look at every name
                break;
            }
            entries.push_back(it->second);
        }
        if (inStep) {
            std::sort(entries.begin(), entries.end());
            const std::string_view wanted(needle.constData(), size_t(needle.size()));
            for (quint32 entry : entries) {
                const std::string_view name(m_buffer.data() + m_starts[entry], entryEnd(entry) - m_starts[entry]);
                const size_t at = name.find(wanted);
                if (at == std::string_view::npos)
                    continue;
                const int group = at == 0 ? 0 : 1;
                // Without expiry every entry goes into slot 0, which leaves the order to group and
                // name alone.
                const int cls = byExpiry ? expiryAt(entry, today).cls - 1 : 0;
                // A bucket can supply at most limit rows to the result, so anything past that
                // could not be returned.
                if (int(buckets[group][cls].size()) < limit)
                    buckets[group][cls].push_back(entry);
            }
            return inOrder();
        }
    }
    if (needle.contains('%') || needle.contains('_')) {
        // The typed text holds LIKE's own wildcards: every name is matched as SQLite would match it.
        const QByteArray contains = "%" + needle + "%";
        const QByteArray prefix = needle + "%";
        // Only names holding the longest plain run of the text can match.
        QByteArray literal;
        // For "a%bc_d" the parts are "a", "bc" and "d", and "bc" is searched for. The first of
        // equally long parts wins; a query of wildcards alone leaves literal empty, and every name
        // becomes a candidate.
        for (const QByteArray& part : QByteArray(needle).replace('_', '%').split('%'))
            if (part.size() > literal.size())
                literal = part;
        std::vector<size_t> candidates;
        if (literal.isEmpty()) {
            for (size_t entry = 0; entry < m_starts.size(); ++entry)
                candidates.push_back(entry);
        } else {
            const char* base = m_buffer.data();
            const char* end = base + m_buffer.size();
            for (const char* from = base; from < end;) {
                const char* hit = find(from, end, literal);
                if (!hit)
                    break;
                const size_t entry = entryAt(quint32(hit - base));
                if (entry == size_t(-1)) {
                    from = hit + 1;
                    continue;
                }
                candidates.push_back(entry);
                // Going on behind the separator lists a name once, however often it holds the
                // literal.
                from = base + entryEnd(entry) + 1;
            }
        }
        for (size_t entry : candidates) {
            const char* s = m_buffer.data() + m_starts[entry];
            const char* e = m_buffer.data() + entryEnd(entry);
            if (!likeMatch(s, e, contains.constData(), contains.constData() + contains.size()))
                continue;
            // Matching contains only shows that the text occurs somewhere; the second pattern,
            // without the leading %, decides whether the name begins with it.
            const int group = likeMatch(s, e, prefix.constData(), prefix.constData() + prefix.size()) ? 0 : 1;
            const int cls = byExpiry ? expiryAt(entry, today).cls - 1 : 0;
            if (int(buckets[group][cls].size()) < limit)
                buckets[group][cls].push_back(quint32(entry));
        }
        std::vector<qint64> rows;
        for (int group = 0; group < 2; ++group)
            for (int cls = 0; cls < 3; ++cls)
                for (quint32 entry : buckets[group][cls])
                    if (int(rows.size()) < limit)
                        rows.push_back(m_rowids[entry]);
        return rows;
    }
    const char* base = m_buffer.data();
    const char* end = base + m_buffer.size();
    if (!byExpiry) {
        // Names that begin with the text come first: found among the names with its first byte. When
        // there are fewer than limit, the scan for names that only contain it stops at the first
        // limit minus their number.
        std::vector<quint32> first = namesBeginningWith(needle, size_t(limit));
        std::vector<qint64> rows;
        for (quint32 entry : first)
            rows.push_back(m_rowids[entry]);
        for (const char* from = base; from < end && int(rows.size()) < limit;) {
            const char* hit = find(from, end, needle);
            if (!hit)
                break;
            const size_t entry = entryAt(quint32(hit - base));
            if (entry == size_t(-1) || quint32(hit - base) + quint32(needle.size()) > entryEnd(entry)) {
                from = hit + 1; // inside the leading separator, or across the end of a name
                continue;
            }
            // The first hit at the very start means the name begins with the text and is already
            // in rows: this loop runs only when namesBeginningWith stayed below limit and so gave
            // all of them.
            if (quint32(hit - base) != m_starts[entry])
                rows.push_back(m_rowids[entry]);
            from = base + entryEnd(entry) + 1; // one hit per name is enough
        }
        return rows;
    }
    // With expiry the scan cannot stop at limit rows: a name near the end of the buffer may belong
    // to class 1 and go ahead of earlier ones in class 3.
    const char* from = base;
    while (from < end) {
        const char* hit = find(from, end, needle);
        if (!hit)
            break;
        const auto offset = quint32(static_cast<const char*>(hit) - base);
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
        if (it == m_starts.begin()) { // inside the leading separator
            from = static_cast<const char*>(hit) + 1;
            continue;
        }
        const size_t entry = size_t(it - m_starts.begin()) - 1;
        const quint32 entryEnd = entry + 1 < m_starts.size() ? m_starts[entry + 1] - 1 : quint32(m_buffer.size() - 1);
        if (offset + quint32(needle.size()) > entryEnd) { // ran across the separator
            from = static_cast<const char*>(hit) + 1;
            continue;
        }
        const int group = offset == m_starts[entry] ? 0 : 1;
        const int cls = byExpiry ? expiryAt(entry, today).cls - 1 : 0;
        if (int(buckets[group][cls].size()) < limit)
            buckets[group][cls].push_back(quint32(entry));
        from = base + entryEnd + 1; // one hit per name is enough
    }
    return inOrder();
}

} // namespace kelvora::localdb
