#pragma once

// Timings of a benchmark's runs as counters in milliseconds: p50, p99 and the longest.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace kelvora::bench {

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

inline void reportTimes(benchmark::State& state, const std::vector<double>& ms)
{
    state.counters["p50_ms"] = percentile(ms, 0.50);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

} // namespace kelvora::bench
