// The shared JSON reader (parseJson) on hostile shapes of 1 MiB and 26 MiB (the stand-in's largest body):
// an object of distinct names ("0":0,"1":0,...) beside an array of the same names and values, the
// floor a reader of that much text cannot go below. The object should cost a small multiple of the
// array; a reader that scans the members so far for each new name costs four times as much at each
// doubling (seconds at 1 MiB).
#include "core/json_parse.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace kelvora;

namespace {

std::string text(std::size_t bytes, bool object)
{
    std::string out = object ? "{" : "[";
    for (long i = 0; out.size() + 16 < bytes; ++i) {
        if (i)
            out += ',';
        out += '"' + std::to_string(i) + (object ? "\":0" : "\",0");
    }
    return out + (object ? "}" : "]");
}

void read(benchmark::State& state, bool object)
{
    const std::string input = text(std::size_t(state.range(0)) << 20, object);
    for (auto _ : state) {
        const JsonParseResult result = parseJson(input);
        if (!result.ok())
            state.SkipWithError(result.message.c_str());
        benchmark::DoNotOptimize(result.value.size());
    }
    state.SetBytesProcessed(state.iterations() * qint64(input.size()));
}

void distinct_names(benchmark::State& state) { read(state, true); }
void same_names_in_an_array(benchmark::State& state) { read(state, false); }

} // namespace

BENCHMARK(distinct_names)->Arg(1)->Arg(26)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(same_names_in_an_array)->Arg(1)->Arg(26)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
