#pragma once

// FTS5's bm25() as the master list's rank computes it, to the bit (k1 1.2, b 0.75, every column weighing
// 1, the same figures combined in the same order), and the few best rows of a ranking as ORDER BY rank
// gives them. The in-memory index and the saved row lengths both rank through these, so that the two
// agree with FTS5 and with each other.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace kelvora::localdb::bm25 {

// A phrase's weight over a list of `rows` rows of which `hits` hold it.
inline double idf(long long rows, long long hits)
{
#pragma clang fp contract(off)
    double value = std::log((double(rows) - double(hits) + 0.5) / (double(hits) + 0.5));
    if (value <= 0.0)
        value = 1e-6;
    return value;
}

// A row's score: `freq[i]` the times phrase i stands in it, `length` its length in tokens, `averageLength`
// the list's. Higher is better; the rank is its negation.
inline double score(const double* idf, const double* freq, std::size_t phrases, double length, double averageLength)
{
#pragma clang fp contract(off)
    constexpr double k1 = 1.2, b = 0.75;
    double sum = 0.0;
    for (std::size_t i = 0; i < phrases; ++i)
        sum += idf[i] * ((freq[i] * (k1 + 1.0)) / (freq[i] + k1 * (1 - b + b * length / averageLength)));
    return sum;
}

// The `count` best of the rows offered, in rank order: the highest score first, rows of equal score in
// the order of their keys (keys that follow the rowids give FTS5's order). A bounded heap with the worst
// on top.
template <class Key>
class Best {
public:
    explicit Best(std::size_t count) : m_count(count) { m_chosen.reserve(count + 1); }

    void offer(double score, Key key)
    {
        const Ranked r{-1.0 * score, key};
        if (m_chosen.size() < m_count) {
            m_chosen.push_back(r);
            std::push_heap(m_chosen.begin(), m_chosen.end());
        } else if (m_count && r < m_chosen.front()) {
            std::pop_heap(m_chosen.begin(), m_chosen.end());
            m_chosen.back() = r;
            std::push_heap(m_chosen.begin(), m_chosen.end());
        }
    }

    // The keys, best first; the ranking is spent.
    std::vector<Key> take()
    {
        std::sort_heap(m_chosen.begin(), m_chosen.end());
        std::vector<Key> keys;
        keys.reserve(m_chosen.size());
        for (const Ranked& r : m_chosen)
            keys.push_back(r.second);
        m_chosen.clear();
        return keys;
    }

private:
    using Ranked = std::pair<double, Key>;
    std::size_t m_count;
    std::vector<Ranked> m_chosen;
};

} // namespace kelvora::localdb::bm25
