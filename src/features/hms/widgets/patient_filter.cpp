#include "features/hms/widgets/patient_filter.h"

#include "core/clock.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvora {

namespace {

// What closes each field in the list's one text; a query holding it is matched field by field.
constexpr QChar kFieldEnd(u'\0');

// Where `needle` (not empty) first stands in `text` at or after `from`; -1 nowhere. The candidates are
// the places holding both the needle's first and its last character, a vector's width of places a step;
// each is then compared whole. A keystroke's query is short and its first letter common, so this reads
// the text once where a search for the first letter alone would stop at nearly every patient. `Char`
// is char16_t (the text as it is) or uchar (a text all in Latin-1, one byte a character).
template <class Char>
qsizetype findIn(const Char* text, qsizetype size, const Char* needle, qsizetype length, qsizetype from)
{
    const Char first = needle[0];
    const Char last = needle[length - 1];
    const auto restMatches = [&](qsizetype at) {
        return length <= 2 || std::memcmp(text + at + 1, needle + 1, size_t(length - 2) * sizeof(Char)) == 0;
    };
    qsizetype at = from;
#if defined(__SSE2__)
    constexpr qsizetype step = 16 / sizeof(Char);
    const auto equal = [](__m128i a, __m128i b) {
        if constexpr (sizeof(Char) == 1)
            return _mm_cmpeq_epi8(a, b);
        else
            return _mm_cmpeq_epi16(a, b);
    };
    const auto spread = [](Char c) {
        if constexpr (sizeof(Char) == 1)
            return _mm_set1_epi8(char(c));
        else
            return _mm_set1_epi16(short(c));
    };
    const __m128i firsts = spread(first);
    const __m128i lasts = spread(last);
    for (; at + step + length - 1 <= size; at += step) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + length - 1));
        // One bit a byte: a character of two bytes sets two.
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(equal(starts, firsts), equal(ends, lasts))));
        while (mask) {
            const int place = std::countr_zero(mask) / int(sizeof(Char));
            if (restMatches(at + place))
                return at + place;
            mask &= ~(((1u << sizeof(Char)) - 1) << (place * int(sizeof(Char))));
        }
    }
#endif
    for (; at + length <= size; ++at)
        if (text[at] == first && text[at + length - 1] == last && restMatches(at))
            return at;
    return -1;
}

} // namespace

PatientFilter::PatientFilter(QObject* parent) : QAbstractTableModel(parent) {}

void PatientFilter::setSourceModel(QAbstractItemModel* source)
{
    m_source = source;
    connect(source, &QAbstractItemModel::modelReset, this, &PatientFilter::refilter);
    connect(source, &QAbstractItemModel::dataChanged, this, [this] {
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    refilter();
}

void PatientFilter::setPatients(const std::vector<HmsPatientDto>& patients)
{
    m_keys.clear();
    m_keys.reserve(patients.size());
    m_fields.clear();
    m_rowStart.clear();
    m_rowStart.reserve(patients.size() + 1);
    for (const HmsPatientDto& p : patients) {
        hms::PatientSearchKey key = hms::PatientSearchKey::of(p);
        m_rowStart.push_back(m_fields.size());
        for (const QString* field : {&key.firstName, &key.lastName, &key.mrn})
            m_fields += *field + kFieldEnd;
        if (key.phone)
            m_fields += *key.phone + kFieldEnd;
        m_keys.push_back(std::move(key));
    }
    m_rowStart.push_back(m_fields.size());
    // In one byte a character when every field is in Latin-1 (the usual list): half the text to read.
    const bool latin1 = std::all_of(m_fields.cbegin(), m_fields.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    m_latin1 = latin1 ? m_fields.toLatin1() : QByteArray();
    if (latin1)
        m_fields.clear();
    m_now = Clock::now();
    refilter();
}

void PatientFilter::setQuery(const QString& typed)
{
    const QString lowered = typed.toLower();
    if (lowered == m_query)
        return;
    m_query = lowered;
    refilter();
}

void PatientFilter::setRegistered(const QString& filter)
{
    if (filter == m_registered)
        return;
    m_registered = filter;
    m_now = Clock::now();
    refilter();
}

void PatientFilter::refilter()
{
    beginResetModel();
    m_kept.clear();
    const int rows = m_source ? std::min(m_source->rowCount(), int(m_keys.size())) : 0;
    const auto keep = [this](int r) {
        if (hms::registeredWithin(m_keys[size_t(r)].createdAt, m_registered, m_now))
            m_kept.push_back(r);
    };
    if (m_query.isEmpty() || m_query.contains(kFieldEnd)) {
        for (int r = 0; r < rows; ++r)
            if (hms::matchesQuery(m_keys[size_t(r)], m_query))
                keep(r);
    } else {
        // Each place the query stands in the text is inside one field (it cannot hold a field's end): the
        // patient whose fields hold it is kept, and the scan goes on from the next patient's. The places
        // come in the text's order, so the patient is found walking on from the last one kept.
        int r = 0;
        const auto scan = [&](const auto* text, qsizetype size, const auto* needle) {
            for (qsizetype from = 0, at; (at = findIn(text, size, needle, m_query.size(), from)) >= 0;) {
                while (m_rowStart[size_t(r) + 1] <= at)
                    ++r;
                if (r >= rows)
                    break;
                keep(r);
                from = m_rowStart[size_t(r) + 1];
            }
        };
        if (m_fields.isEmpty()) {
            // A query outside Latin-1 stands nowhere in a text all in it.
            const bool narrow = std::all_of(m_query.cbegin(), m_query.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
            const QByteArray query = narrow ? m_query.toLatin1() : QByteArray();
            if (narrow)
                scan(reinterpret_cast<const uchar*>(m_latin1.constData()), m_latin1.size(),
                     reinterpret_cast<const uchar*>(query.constData()));
        } else {
            scan(reinterpret_cast<const char16_t*>(m_fields.constData()), m_fields.size(),
                 reinterpret_cast<const char16_t*>(m_query.constData()));
        }
    }
    endResetModel();
}

int PatientFilter::sourceRow(int row) const { return row >= 0 && row < int(m_kept.size()) ? m_kept[size_t(row)] : -1; }

int PatientFilter::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_kept.size()); }

int PatientFilter::columnCount(const QModelIndex& parent) const { return parent.isValid() || !m_source ? 0 : m_source->columnCount(); }

QVariant PatientFilter::data(const QModelIndex& index, int role) const
{
    const int row = sourceRow(index.row());
    return row < 0 || !m_source ? QVariant() : m_source->data(m_source->index(row, index.column()), role);
}

QVariant PatientFilter::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_source ? m_source->headerData(section, orientation, role) : QVariant();
}

} // namespace kelvora
