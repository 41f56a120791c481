#pragma once

// Timings of a benchmark's runs as counters in milliseconds: p50, p99 and the longest.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelvora::bench {

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// `prefix` names the part timed when a benchmark reports several ("json_p50_ms").
inline void reportTimes(benchmark::State& state, const std::vector<double>& ms, const std::string& prefix = {})
{
    state.counters[prefix + "p50_ms"] = percentile(ms, 0.50);
    state.counters[prefix + "p99_ms"] = percentile(ms, 0.99);
    state.counters[prefix + "max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

// A figure against its bare reference taken in the same run: <prefix>p50 and <prefix>p99, each the
// figure's percentile over the reference's.
inline void reportRatios(benchmark::State& state, const std::vector<double>& ms, const std::vector<double>& bare,
                         const std::string& prefix)
{
    for (const auto& [name, p] : {std::pair<const char*, double>{"p50", 0.50}, {"p99", 0.99}})
        state.counters[prefix + name] = percentile(ms, p) / std::max(percentile(bare, p), 1e-9);
}

} // namespace kelvora::bench
