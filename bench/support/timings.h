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

} // namespace kelvora::bench
