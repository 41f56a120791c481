// Time from starting the client to its first painted window (goal: under 100 ms) and the memory the client
// owns at that moment (Private_Dirty of its smaps_rollup), over repeated runs on the offscreen platform;
// its peak resident memory, mostly shared clean pages of libraries, beside them. A bare Qt Widgets window
// started the same way, the runs alternating, shows how busy the machine was. The client prints its
// figures and quits after its first paint when KELVORA_EXIT_AFTER_FIRST_PAINT is set.
// KELVORA_CLIENT_BIN in the environment picks another build. docs/startup.md keeps the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Run {
    double ms = 0;      // process start to the marker
    double peakMb = 0;     // peak resident memory
    double privateMb = -1; // the client's private memory at the first paint, when it says
    double codeMb = -1;    // the client's own code resident at the first paint, when it says
    bool ok = false;
};

std::string clientBin()
{
    const char* fromEnv = std::getenv("KELVORA_CLIENT_BIN");
    return fromEnv && *fromEnv ? fromEnv : KELVORA_CLIENT_BIN;
}

Run startOnce(const std::string& bin, const std::string& configHome)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("QT_QPA_PLATFORM=", 0) && entry.rfind("XDG_CONFIG_HOME=", 0))
            env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("KELVORA_EXIT_AFTER_FIRST_PAINT=1");
    env.push_back("KELVORA_SECRET_STORE=memory");
    env.push_back("XDG_CONFIG_HOME=" + configHome);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string argv0 = bin;
    char* argv[] = {argv0.data(), nullptr};

    Run run;
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return run;
    }
    std::string seen;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
        seen.append(buf, static_cast<size_t>(n));
        if (!run.ok && seen.find("KELVORA_FIRST_PAINT") != std::string::npos) {
            run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            run.ok = true;
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakMb = usage.ru_maxrss / 1024.0; // kilobytes on Linux
    const auto mb = [&seen](const std::string& mark) {
        const size_t at = seen.find(mark);
        return at == std::string::npos ? -1.0 : std::atof(seen.c_str() + at + mark.size()) / 1024.0;
    };
    run.privateMb = mb("KELVORA_PRIVATE_DIRTY_KB ");
    run.codeMb = mb("KELVORA_PROGRAM_CODE_KB ");
    run.ok = run.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

struct Figures {
    std::vector<double> times, peaks, privates, code;
    void add(const Run& run)
    {
        times.push_back(run.ms);
        peaks.push_back(run.peakMb);
        if (run.privateMb >= 0)
            privates.push_back(run.privateMb);
        if (run.codeMb >= 0)
            code.push_back(run.codeMb);
    }
};

void BM_StartupToFirstPaint(benchmark::State& state)
{
    const std::string bin = clientBin();
    const std::string bare = KELVORA_BARE_WINDOW_BIN;
    char dirTemplate[] = "/tmp/kelvora-bench-XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (!dir) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // One run of each to warm the file cache, not counted.
    startOnce(bin, dir);
    startOnce(bare, dir);

    Figures client, window;
    for (auto _ : state) {
        const Run run = startOnce(bin, dir);
        const Run reference = startOnce(bare, dir);
        if (!run.ok || !reference.ok) {
            state.SkipWithError(run.ok ? "the bare window did not report its first paint"
                                       : "the client did not report its first paint");
            break;
        }
        state.SetIterationTime(run.ms / 1000.0);
        client.add(run);
        window.add(reference);
    }
    const double clientMs = median(client.times), bareMs = median(window.times);
    const double clientMb = median(client.peaks), bareMb = median(window.peaks);
    const double privateMb = median(client.privates);
    state.counters["median_ms"] = clientMs;
    state.counters["max_ms"] = client.times.empty() ? 0 : *std::max_element(client.times.begin(), client.times.end());
    state.counters["median_private_MB"] = privateMb;
    state.counters["median_peak_MB"] = clientMb;
    state.counters["bare_median_ms"] = bareMs;
    if (!client.times.empty())
        std::printf("first paint: %.1f ms (goal: under 100 ms), private memory %.1f MB (Private_Dirty), peak "
                    "resident %.1f MB; a bare window on the same machine: %.1f ms, %.1f MB\n",
                    clientMs, privateMb, clientMb, bareMs, bareMb);
    if (!client.code.empty()) {
        state.counters["program_code_MB"] = median(client.code);
        std::printf("the client's own code resident at the first paint: %.2f MB\n", median(client.code));
    }
    std::string cleanup = std::string("rm -rf '") + dir + "'";
    [[maybe_unused]] const int ignored = std::system(cleanup.c_str());
}

} // namespace

BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
