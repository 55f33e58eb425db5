// The benchmark program's main: runs every benchmark, then prints each performance target next
// to the figure this run measured, as a ratio against an anchor from the same run where one
// fits (a plain virtual call, a static empty program, the 60 fps frame, real time), so a loaded
// machine shifts both.
//
// The runs go to the reporter that --benchmark_format asks for (console, json or csv) and, with
// --benchmark_out, to that file as well. The table goes to standard output after a console
// report, and to standard error after a json or csv one, so the report stays one whole document.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct Result {
    double seconds = 0;     // real time per iteration
    double cpuSeconds = 0;  // CPU time of the calling thread per iteration
    std::map<std::string, double> counters;
    bool ok = false;
};

// Keeps every run's figures and hands the runs on to the reporter the command line chose.
class Collector : public benchmark::BenchmarkReporter {
public:
    explicit Collector(std::unique_ptr<benchmark::BenchmarkReporter> shown) : shown_(std::move(shown)) {}
    std::map<std::string, Result> results;

    bool ReportContext(const Context& context) override {
        shown_->SetOutputStream(&GetOutputStream());
        shown_->SetErrorStream(&GetErrorStream());
        return shown_->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            Result& r = results[run.benchmark_name()];
            r.ok = !run.error_occurred && run.iterations > 0;
            if (r.ok) {
                r.seconds = run.real_accumulated_time / double(run.iterations);
                r.cpuSeconds = run.cpu_accumulated_time / double(run.iterations);
            }
            for (auto& [name, counter] : run.counters) r.counters[name] = counter.value;
        }
        shown_->ReportRuns(runs);
    }
    void Finalize() override { shown_->Finalize(); }

    const Result* Find(const std::string& name) const {
        auto it = results.find(name);
        return it != results.end() && it->second.ok ? &it->second : nullptr;
    }
    // The successful results whose names start with `prefix` and end with `suffix`, each with
    // the part between (the scene or replay).
    std::vector<std::pair<std::string, const Result*>> Matching(std::string_view prefix,
                                                                std::string_view suffix = "") const {
        std::vector<std::pair<std::string, const Result*>> out;
        for (auto& [name, r] : results)
            if (r.ok && name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) &&
                name.ends_with(suffix))
                out.push_back({name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()), &r});
        return out;
    }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> shown_;
};

double Counter(const Result& r, const char* name) {
    auto it = r.counters.find(name);
    return it != r.counters.end() ? it->second : 0;
}

// One row of the table. Every figure is formatted by the caller into plain text.
class Table {
public:
    explicit Table(std::FILE* out) : out_(out) {
        std::fprintf(out_, "\nTargets (figures from this run)\n");
        Line("target", "figure", "goal", "");
    }
    void Row(const std::string& target, const std::string& figure, const std::string& goal, bool met) {
        Line(target, figure, goal, met ? "met" : "NOT MET");
    }
    void Missing(const std::string& target, const std::string& goal) {
        Line(target, "(not measured in this run)", goal, "");
    }

private:
    void Line(const std::string& a, const std::string& b, const std::string& c, const char* d) {
        std::fprintf(out_, "%-52s %-58s %-12s %s\n", a.c_str(), b.c_str(), c.c_str(), d);
    }
    std::FILE* out_;
};

// printf's formatting; the compiler checks the arguments against `format`.
[[gnu::format(printf, 1, 2)]] std::string Text(const char* format, ...) {
    char text[64];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    return text;
}

// The result with the largest (or, with `least`, smallest) value of `value` among `results`.
template <class Value>
std::pair<std::string, double> Extreme(const std::vector<std::pair<std::string, const Result*>>& results, Value value,
                                       bool least = false) {
    std::pair<std::string, double> best{"", 0};
    bool any = false;
    for (auto& [name, r] : results) {
        double v = value(*r);
        if (!any || (least ? v < best.second : v > best.second)) best = {name, v};
        any = true;
    }
    return any ? best : std::pair<std::string, double>{"", -1};
}

std::string Scene(std::string name) { return name.substr(0, name.find('/')); }

// What a pair of rows, `prefix` SCENE `on` and `prefix` SCENE `off`, adds, most over the scenes
// measured: the scene, the time with it and the time it adds (with -1 when none was measured).
struct Added {
    std::string scene;
    double with = -1, added = -1;
};
Added MostAdded(const Collector& c, std::string_view prefix, std::string_view on, std::string_view off) {
    Added most;
    for (auto& [scene, with] : c.Matching(prefix, on)) {
        const Result* without = c.Find(std::string(prefix) + scene + std::string(off));
        if (!without) continue;
        const double added = with->seconds - without->seconds;
        if (most.with < 0 || added > most.added) most = {scene, with->seconds, added};
    }
    return most;
}

void PrintTargets(const Collector& c, std::FILE* out) {
    Table table(out);
    constexpr double kFrame = 1.0 / 60;
    const Result* floor = c.Find("BM_StartUp/Floor/iterations:10/real_time");

    // Start-up to the end of the first frame, whole headless process, the store kept from an
    // earlier run; and how much a fresh data directory (the store made) adds.
    for (auto [scene, goal] : {std::pair{"MainMenu", 5e-3}, std::pair{"Level10", 8e-3}}) {
        const std::string name = std::string("start-up to first frame, ") + scene + ", existing store";
        const Result* kept = c.Find("BM_StartUp/" + std::string(scene) + "/store:existing/iterations:10/real_time");
        const Result* fresh = c.Find("BM_StartUp/" + std::string(scene) + "/store:fresh/iterations:10/real_time");
        const std::string goalText = Text("< %.0f ms", goal * 1e3);
        if (!kept) {
            table.Missing(name, goalText);
            continue;
        }
        std::string figure = Text("%.1f ms", kept->seconds * 1e3);
        if (floor) figure += Text(" (%.1fx a static empty program)", kept->seconds / floor->seconds);
        table.Row(name, figure, goalText, kept->seconds < goal);
        if (fresh)
            table.Row(std::string("  fresh data directory, ") + scene,
                      Text("%+.1f ms over the existing store", (fresh->seconds - kept->seconds) * 1e3), "<= 2 ms",
                      fresh->seconds - kept->seconds <= 2e-3);
    }
    // Whole-process replays with the store on disk, as multiples of the game time they play.
    for (auto [kind, driving, goal] : {std::tuple{"driving", true, 2000.0}, std::tuple{"on foot", false, 3000.0}}) {
        std::vector<std::pair<std::string, const Result*>> replays;
        for (auto& m : c.Matching("BM_WholeReplay/", "/iterations:3/real_time"))
            if (m.first.starts_with("drive_") == driving) replays.push_back(m);
        const std::string name = std::string("whole-process replays, ") + kind + ", slowest";
        const std::string goalText = Text(">= %.0fx", goal);
        auto [replay, times] = Extreme(
            replays, [](const Result& r) { return Counter(r, "game_seconds") / r.seconds; }, /*least=*/true);
        if (times < 0)
            table.Missing(name, goalText);
        else
            table.Row(name, Text("%.0fx real time (", times) + replay + ")", goalText, times >= goal);
    }

    // Scripts: our per-script step over the plain virtual call's, both at 100,000.
    const Result* ours = c.Find("BM_FrameDispatch/100000");
    const Result* plain = c.Find("BM_PlainVirtualCall/100000");
    if (ours && plain) {
        double ratio = ours->seconds / plain->seconds;
        table.Row("moving scripts at 100,000",
                  Text("%.1fx a plain virtual call", ratio) + Text(" (%.1f ns", ours->seconds / 1e5 * 1e9) +
                      Text(" vs %.1f ns)", plain->seconds / 1e5 * 1e9),
                  "<= 3x", ratio <= 3);
    } else {
        table.Missing("moving scripts at 100,000", "<= 3x");
    }

    if (const Result* wide = c.Find("BM_WideChildPathLookup"))
        table.Row("child path, random paths in a 40 x 49 tree", Text("%.1f ns", wide->seconds * 1e9), "< 20 ns",
                  wide->seconds < 20e-9);
    else
        table.Missing("child path, random paths in a 40 x 49 tree", "< 20 ns");

    {
        const Result* none = c.Find("BM_StaticColliders/extra_boxes:0/iterations:600");
        const Result* many = c.Find("BM_StaticColliders/extra_boxes:1000/iterations:600");
        const char* name = "never-moved static colliders, 1,000 extra boxes";
        if (none && many)
            table.Row(name,
                      Text("%+.2f us a driving frame", (many->seconds - none->seconds) * 1e6) +
                          Text(" (%.1f us without them)", none->seconds * 1e6),
                      "< 5 us", many->seconds - none->seconds < 5e-6);
        else
            table.Missing(name, "< 5 us");
    }

    {
        std::vector<std::pair<std::string, const Result*>> frames = c.Matching("BM_SteadyFrame/");
        for (auto& m : c.Matching("BM_DrawFrame/")) frames.push_back(m);
        auto [scene, n] = Extreme(frames, [](const Result& r) { return Counter(r, "allocs_per_frame"); });
        if (n >= 0)
            table.Row("allocations per steady frame, drawing included", Text("%.2f (most: ", n) + Scene(scene) + ")",
                      "0", n == 0);
        else
            table.Missing("allocations per steady frame, drawing included", "0");
    }

    for (auto [suffix, label, goal] :
         {std::tuple{"/factor:1/threads:0/real_time", "software frame 960 x 540, slowest screen", 4e-3},
          std::tuple{"/factor:2/threads:0/real_time", "software frame 1920 x 1080, slowest screen", 8e-3}}) {
        auto [scene, t] = Extreme(c.Matching("BM_DrawFrame/", suffix), [](const Result& r) { return r.seconds; });
        const std::string goalText = Text("< %.0f ms", goal * 1e3);
        if (t < 0)
            table.Missing(label, goalText);
        else
            table.Row(label, Text("%.2f ms (", t * 1e3) + scene + Text(", %.0f%% of a 60 fps frame)", t / kFrame * 100),
                      goalText, t < goal);
    }

    // Fog and blob shadows on the slowest device at the level it runs: the frame with them stays
    // within the software frame's target.
    {
        const Added looks =
            MostAdded(c, "BM_SoftwareLooks/", "/level:0/looks:1/real_time", "/level:0/looks:0/real_time");
        const char* label = "software frame 960 x 540, lowest level, fog + blobs";
        if (looks.with < 0)
            table.Missing(label, "< 4 ms");
        else
            table.Row(
                label,
                Text("%.2f ms (", looks.with * 1e3) + looks.scene + Text(", %+.2f ms for them)", looks.added * 1e3),
                "< 4 ms", looks.with < 4e-3);
    }

    // The GPU renderer at 1920 x 1080: draw calls of a steady frame and the CPU time of the
    // calling thread to submit it. The goal is for the GL front end alone (GALLIUM_NOOP=1, a
    // driver that drops the work); on llvmpipe the submitting thread also shades the vertices.
    {
        const bool frontEndOnly = std::getenv("GALLIUM_NOOP") && std::string_view(std::getenv("GALLIUM_NOOP")) == "1";
        const std::string submitName =
            std::string("GPU frame 1920 x 1080, CPU submit, ") + (frontEndOnly ? "GL front end" : "llvmpipe");
        auto submits = c.Matching("BM_GpuSubmit1080/");
        // The frame's own draws: the sun's shadow pass (level 5) is counted in the high level's
        // budget below.
        auto [scene, calls] = Extreme(
            submits, [](const Result& r) { return Counter(r, "draw_calls") - Counter(r, "shadow_draw_calls"); });
        if (calls < 0)
            table.Missing("GPU frame 1920 x 1080, draw calls, most", "<= 8");
        else
            table.Row("GPU frame 1920 x 1080, draw calls, most",
                      Text("%.0f (", calls) + scene + ", the sun's shadow aside)", "<= 8", calls <= 8);
        auto [slow, t] = Extreme(submits, [](const Result& r) { return r.cpuSeconds; });
        if (t < 0)
            table.Missing(submitName, "< 1 ms");
        else
            table.Row(submitName, Text("%.3f ms (", t * 1e3) + slow + ")", "< 1 ms", t < 1e-3);
    }
    // The GPU frame at each quality level, multisampled or not: the high level's draw calls
    // (the shadow and multisample passes included) and the allocations of any steady frame.
    {
        auto levels = c.Matching("BM_GpuLevel1080/");
        decltype(levels) high;
        for (auto& l : levels)
            if (l.first.find("/level:5/") != std::string::npos) high.push_back(l);
        auto [scene, calls] = Extreme(high, [](const Result& r) { return Counter(r, "draw_calls"); });
        if (calls < 0)
            table.Missing("GPU frame 1920 x 1080, high level, draw calls, most", "<= 60");
        else
            table.Row("GPU frame 1920 x 1080, high level, draw calls, most", Text("%.0f (", calls) + scene + ")",
                      "<= 60", calls <= 60);
        const Added sun = MostAdded(c, "BM_GpuSunShadow1080/", "/sun:1", "/sun:0");
        if (sun.with < 0)
            table.Missing("GPU frame 1920 x 1080, the sun's shadow map adds", "(llvmpipe)");
        else
            table.Row("GPU frame 1920 x 1080, the sun's shadow map adds",
                      Text("%+.2f ms (", sun.added * 1e3) + sun.scene + Text(", %.2f ms with it)", sun.with * 1e3),
                      "(llvmpipe)", true);
        auto [busy, allocations] = Extreme(levels, [](const Result& r) { return Counter(r, "allocs_per_frame"); });
        if (allocations < 0)
            table.Missing("GPU frame 1920 x 1080, every level, allocations", "0");
        else
            table.Row("GPU frame 1920 x 1080, every level, allocations",
                      Text("%.3f per frame (", allocations) + busy + ")", "0", allocations == 0);
    }
}

// The value of --benchmark_<flag>=VALUE on the command line, or `otherwise`.
std::string Flag(int argc, char** argv, std::string_view flag, std::string otherwise) {
    const std::string prefix = "--benchmark_" + std::string(flag) + "=";
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with(prefix)) otherwise = argv[i] + prefix.size();
        if (argv[i] == prefix.substr(0, prefix.size() - 1)) otherwise = "true";  // a bare switch
    }
    return otherwise;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string format = Flag(argc, argv, "format", "console");
    const bool listing = Flag(argc, argv, "list_tests", "false") == "true";
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::unique_ptr<benchmark::BenchmarkReporter> shown;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the csv report is still the library's own
    if (format == "json")
        shown = std::make_unique<benchmark::JSONReporter>();
    else if (format == "csv")
        shown = std::make_unique<benchmark::CSVReporter>();
    else
        shown = std::make_unique<benchmark::ConsoleReporter>(isatty(STDOUT_FILENO)
                                                                 ? benchmark::ConsoleReporter::OO_ColorTabular
                                                                 : benchmark::ConsoleReporter::OO_Tabular);
#pragma GCC diagnostic pop
    Collector collector(std::move(shown));
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::cout.flush();
    if (!listing) PrintTargets(collector, format == "console" ? stdout : stderr);
    benchmark::Shutdown();
    return 0;
}
