// The benchmark program's main: runs every benchmark, then prints each performance target next
// to the figure this run measured, as a ratio against an anchor from the same run where one
// fits (a plain virtual call, the 60 fps frame, real time), so a loaded machine shifts both.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <tuple>
#include <string>
#include <vector>

namespace {

struct Result {
    double seconds = 0;  // real time per iteration
    std::map<std::string, double> counters;
    bool ok = false;
};

class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    std::map<std::string, Result> results;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            Result& r = results[run.benchmark_name()];
            r.ok = !run.error_occurred && run.iterations > 0;
            if (r.ok) r.seconds = run.real_accumulated_time / double(run.iterations);
            for (auto& [name, counter] : run.counters) r.counters[name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The results whose names start with `prefix` and end with `suffix`, by the part between.
    std::vector<std::pair<std::string, const Result*>> Matching(const std::string& prefix,
                                                                const std::string& suffix = "") const {
        std::vector<std::pair<std::string, const Result*>> out;
        for (auto& [name, r] : results)
            if (r.ok && name.starts_with(prefix) && name.ends_with(suffix) && name.size() >= prefix.size() + suffix.size())
                out.push_back({name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()), &r});
        return out;
    }
    const Result* Find(const std::string& name) const {
        auto it = results.find(name);
        return it != results.end() && it->second.ok ? &it->second : nullptr;
    }
};

void Row(const char* target, const std::string& figure, const std::string& goal, bool met) {
    std::printf("%-46s %-44s %-16s %s\n", target, figure.c_str(), goal.c_str(), met ? "met" : "NOT MET");
}

std::string Format(const char* format, double a, double b = 0, const std::string& s = {}) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, s.c_str());
    return text;
}

void PrintTargets(const Collector& c) {
    std::printf("\nTargets (figures from this run)\n");
    std::printf("%-46s %-44s %-16s %s\n", "target", "figure", "goal", "");
    constexpr double kFrame = 1.0 / 60;
    // Scripts: our per-script step over the plain virtual call's, both at 100,000.
    const Result* ours = c.Find("BM_FrameDispatch/100000");
    const Result* plain = c.Find("BM_PlainVirtualCall/100000");
    if (ours && plain) {
        double ratio = ours->seconds / plain->seconds;
        Row("per-script step, 100,000 scripts", Format("%.1fx a plain virtual call (%.1f ns)", ratio, ours->seconds / 1e5 * 1e9),
            "<= 4x", ratio <= 4);
    }
    if (const Result* wide = c.Find("BM_WideChildPathLookup"))
        Row("child-path lookup, 40 groups of 49", Format("%.1f ns", wide->seconds * 1e9), "< 40 ns", wide->seconds < 40e-9);
    // The slowest screen of each kind.
    auto slowest = [&](const std::string& prefix, const std::string& suffix, const char* counter = nullptr) {
        std::pair<std::string, double> worst{"", -1};
        for (auto& [scene, r] : c.Matching(prefix, suffix)) {
            double v = counter ? (r->counters.count(counter) ? r->counters.at(counter) : 0) : r->seconds;
            if (v > worst.second) worst = {scene, v};
        }
        return worst;
    };
    for (auto [suffix, label, goal] : {std::tuple{"/factor:1/threads:0/real_time", "software frame 960x540, slowest screen", 4e-3},
                                       std::tuple{"/factor:2/threads:0/real_time", "software frame 1920x1080, slowest screen", 8e-3}}) {
        auto [scene, t] = slowest("BM_DrawFrame/", suffix);
        if (t >= 0)
            Row(label, Format("%.2f ms (%3$s), %.0f%% of a 60 fps frame", t * 1e3, t / kFrame * 100, scene),
                Format("< %.0f ms", goal * 1e3), t < goal);
    }
    {
        auto [scene, n] = slowest("BM_SteadyFrame/", "", "allocs_per_frame");
        auto [drawScene, d] = slowest("BM_DrawFrame/", "", "allocs_per_frame");
        if (d > n) scene = drawScene, n = d;
        if (n >= 0) Row("allocations per steady frame, drawing included", Format("%.1f (most: %3$s)", n, 0, scene), "0", n == 0);
    }
    {
        auto [scene, t] = slowest("BM_StartUp/", "");
        if (t >= 0)
            Row("start-up to the first frame (whole process)", Format("%.1f ms (slowest: %3$s)", t * 1e3, 0, scene), "< 10 ms",
                t < 10e-3);
    }
    {
        std::pair<std::string, double> worst{"", -1};
        for (auto& [name, r] : c.Matching("BM_WholeReplay/", "/iterations:3/real_time")) {
            double times = r->counters.count("game_seconds") ? r->counters.at("game_seconds") / r->seconds : 0;
            if (worst.second < 0 || times < worst.second) worst = {name, times};
        }
        if (worst.second >= 0)
            Row("level replay as a whole process, store on disk", Format("%.0fx real time (slowest: %3$s)", worst.second, 0, worst.first),
                ">= 2000x", worst.second >= 2000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    PrintTargets(collector);
    benchmark::Shutdown();
    return 0;
}
