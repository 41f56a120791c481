#pragma once

// The main of a benchmark program: the process set up as the client's own main sets it up (the time zone
// read once), the application object of the kind the benchmarks need, every registered benchmark run.
//
//   int main(int argc, char** argv) { return kelvora::bench::runBenchmarks<QApplication>(argc, argv); }

#include "core/clock.h"

#include <benchmark/benchmark.h>

namespace kelvora::bench {

template <class App>
int runBenchmarks(int argc, char** argv)
{
    Clock::readTimeZoneOnce();
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kelvora::bench
