// What the engine's frame costs against the plain C++ a hand-written game loop would use, on
// 10,000 components:
//   - Update dispatch: engine.Step() against a loop calling the same virtual Update over a
//     std::vector of the same components;
//   - routine resumption: routines looping on Wait(0.1) against a binary heap of
//     {time, seq, std::function} callbacks that re-schedule themselves 0.1 s later;
//   - timed calls: InvokeRepeating("Tick", 0, 0.1) against the same callback heap.
// Engine and baseline take turns inside one benchmark, so both see the same machine state.
//
// Two probe components bracket the measured ones in creation order; their Update and LateUpdate
// read the clock, which splits each Step into its phases (see the frame order in engine.h):
// before Update (clock, input, start, physics), Update, timed calls + routines, LateUpdate and
// the end of the frame.
//
// Every frame also counts heap allocations (operator new and the engine's direct mallocs); after
// warm-up a frame should make none. Each benchmark runs a fixed number of frames, five times;
// the summary after the table gives the median of the five, with the targets.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kComponents = 10'000;
constexpr int kWarmupFrames = 24;  // four full 0.1 s periods at 60 Hz
constexpr int kRepetitions = 5;
constexpr float kPeriod = 0.1f;
// The baseline re-schedules +0.1 in double: 0.1f is a hair over 0.1 and would slip a frame.
constexpr double kHeapPeriod = 0.1;

std::uint64_t g_work = 0;  // every resumption and timed call adds one

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}
double Nanos(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

// ---------------------------------------------------------------- components

class Counter final : public engine::Component {
    TRIFORM_COMPONENT(Counter)
    void Update() override { ++updates; }
    void Tick() {
        ++ticks;
        ++g_work;
    }
    engine::Routine Loop() {
        for (;;) {
            Tick();
            co_await engine::Wait(kPeriod);
        }
    }
    std::uint64_t updates = 0;
    std::uint64_t ticks = 0;
};
TRIFORM_DEFINE_TYPE(Counter, t) {
    t.Method("Tick", &Counter::Tick);
}

struct PhaseMarks {
    Clock::time_point updateBegin, updateEnd, lateBegin, lateEnd;
};

class Probe final : public engine::Component {
    TRIFORM_COMPONENT(Probe)
    void Update() override { (first ? marks->updateBegin : marks->updateEnd) = Clock::now(); }
    void LateUpdate() override { (first ? marks->lateBegin : marks->lateEnd) = Clock::now(); }
    PhaseMarks* marks = nullptr;
    bool first = false;
};
TRIFORM_DEFINE_TYPE(Probe, t) {}

// An engine with kComponents counters, each on its own object, between the two probes.
struct World {
    engine::Engine engine;
    PhaseMarks marks;
    std::vector<Counter*> counters;

    World() {
        AddProbe(true);
        counters.reserve(kComponents);
        for (int i = 0; i < kComponents; ++i)
            counters.push_back(engine::GameObject::Create("Counter " + std::to_string(i))
                                   ->AddComponent<Counter>());
        AddProbe(false);
    }
    void AddProbe(bool first) {
        auto* p =
            engine::GameObject::Create(first ? "First probe" : "Last probe")->AddComponent<Probe>();
        p->marks = &marks;
        p->first = first;
    }
};

// The engine's frames, split at the probes.
struct FrameSplit {
    Clock::duration step{}, beforeUpdate{}, update{}, scheduled{}, late{}, endOfFrame{};
    std::uint64_t allocations = 0;
    std::uint64_t frames = 0;

    void Add(World& w) {
        const std::uint64_t a0 = bench::Allocations();
        const auto t0 = Clock::now();
        w.engine.Step();
        const auto t1 = Clock::now();
        allocations += bench::Allocations() - a0;
        ++frames;
        const PhaseMarks& m = w.marks;
        step += t1 - t0;
        beforeUpdate += m.updateBegin - t0;
        update += m.updateEnd - m.updateBegin;
        scheduled += m.lateBegin - m.updateEnd;
        late += m.lateEnd - m.lateBegin;
        endOfFrame += t1 - m.lateEnd;
    }
    double PerFrame(Clock::duration d) const { return Micros(d) / static_cast<double>(frames); }
    double AllocationsPerFrame() const {
        return static_cast<double>(allocations) / static_cast<double>(frames);
    }
};

// ---------------------------------------------------------------- figures and the summary

using Figures = std::map<std::string, double>;
std::map<std::string, std::vector<Figures>> g_runs;  // by benchmark, one entry a repetition

void Record(benchmark::State& state, const char* benchmark, Figures figures) {
    for (const auto& [name, value] : figures) state.counters[name] = value;
    g_runs[benchmark].push_back(std::move(figures));
}

// The median and the range of one figure over a benchmark's repetitions.
struct Spread {
    double median, low, high;
};
Spread SpreadOf(const std::vector<Figures>& runs, const std::string& name) {
    std::vector<double> v;
    for (const Figures& f : runs) v.push_back(f.at(name));
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

// ---------------------------------------------------------------- the callback heap

// What a game without the engine's scheduler would write: a min-heap of callbacks by due time,
// ties in the order they were scheduled, each callback scheduling the next one itself.
class CallbackHeap {
  public:
    void At(double due, std::function<void()> fn) {
        heap_.push_back({due, seq_++, std::move(fn)});
        std::push_heap(heap_.begin(), heap_.end(), Later{});
    }
    void Run(double now) {
        now_ = now;
        // The clock adds 1/60 steps in double, so 0.1 s can land a hair short of six of them.
        while (!heap_.empty() && heap_.front().due <= now + 1e-9) {
            std::pop_heap(heap_.begin(), heap_.end(), Later{});
            Entry e = std::move(heap_.back());
            heap_.pop_back();
            e.fn();
        }
    }
    double now() const { return now_; }
    void Reserve(std::size_t n) { heap_.reserve(n); }

  private:
    struct Entry {
        double due;
        std::uint64_t seq;
        std::function<void()> fn;
    };
    // A function object rather than a function, so the heap algorithms inline the comparison.
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    std::vector<Entry> heap_;
    std::uint64_t seq_ = 0;
    double now_ = 0;
};

void TickAndReschedule(CallbackHeap& heap, Counter* c) {
    c->Tick();
    heap.At(heap.now() + kHeapPeriod, [&heap, c] { TickAndReschedule(heap, c); });
}

// The heap fed with the same counters on the engine's own clock, so it fires on the same frames.
struct HeapRun {
    CallbackHeap heap;
    double time = 0;
    double step = 1.0 / 60.0;
    Clock::duration spent{};
    std::uint64_t calls = 0, allocations = 0;

    explicit HeapRun(const std::vector<Counter*>& counters) {
        heap.Reserve(counters.size() + 1);
        for (Counter* c : counters) heap.At(0.0, [this, c] { TickAndReschedule(heap, c); });
    }
    void Frame(bool measure) {
        time += step;
        const std::uint64_t w0 = g_work, a0 = bench::Allocations();
        const auto t0 = Clock::now();
        heap.Run(time);
        const auto t1 = Clock::now();
        if (!measure) return;
        spent += t1 - t0;
        calls += g_work - w0;
        allocations += bench::Allocations() - a0;
    }
};

// ---------------------------------------------------------------- Update dispatch

// Plain loops over the same objects, through the same virtual calls the engine makes.
[[gnu::noinline]] void PlainUpdate(const std::vector<engine::Component*>& list) {
    for (engine::Component* c : list) c->Update();
}
[[gnu::noinline]] void PlainUpdateAndLate(const std::vector<engine::Component*>& list) {
    for (engine::Component* c : list) c->Update();
    for (engine::Component* c : list) c->LateUpdate();
}

void BM_UpdateDispatch(benchmark::State& state) {
    auto world = std::make_unique<World>();
    World& w = *world;
    std::vector<engine::Component*> plain(w.counters.begin(), w.counters.end());
    for (int i = 0; i < kWarmupFrames; ++i) w.engine.Step();

    FrameSplit engineFrames;
    Clock::duration plainUpdate{}, plainBoth{};
    std::uint64_t plainAllocations = 0;
    int turn = 0;
    for (auto _ : state) {
        // The three take turns at going first, so none always finds the others' cache.
        for (int k = 0; k < 3; ++k) {
            switch ((turn + k) % 3) {
                case 0:
                    engineFrames.Add(w);
                    break;
                case 1: {
                    const std::uint64_t a0 = bench::Allocations();
                    const auto t0 = Clock::now();
                    PlainUpdate(plain);
                    plainUpdate += Clock::now() - t0;
                    plainAllocations += bench::Allocations() - a0;
                    break;
                }
                default: {
                    const std::uint64_t a0 = bench::Allocations();
                    const auto t0 = Clock::now();
                    PlainUpdateAndLate(plain);
                    plainBoth += Clock::now() - t0;
                    plainAllocations += bench::Allocations() - a0;
                    break;
                }
            }
        }
        turn = (turn + 1) % 3;
    }

    // Not a frame, but the same 10,002 objects: what ending the run (or unloading a scene that
    // big) costs.
    const auto d0 = Clock::now();
    world.reset();
    const double teardownMs = Micros(Clock::now() - d0) / 1000.0;

    const double frames = static_cast<double>(engineFrames.frames);
    const double stepUs = engineFrames.PerFrame(engineFrames.step);
    const double updateUs = engineFrames.PerFrame(engineFrames.update);
    const double plainUs = Micros(plainUpdate) / frames;
    const double plainBothUs = Micros(plainBoth) / frames;
    Record(state, "update",
           {{"step_us", stepUs},
            {"before_update_us", engineFrames.PerFrame(engineFrames.beforeUpdate)},
            {"update_us", updateUs},
            {"timed_routines_us", engineFrames.PerFrame(engineFrames.scheduled)},
            {"late_update_us", engineFrames.PerFrame(engineFrames.late)},
            {"end_of_frame_us", engineFrames.PerFrame(engineFrames.endOfFrame)},
            {"plain_update_us", plainUs},
            {"plain_update_late_us", plainBothUs},
            {"ratio_update", updateUs / plainUs},
            {"ratio_step", stepUs / plainUs},
            {"ratio_step_vs_both", stepUs / plainBothUs},
            {"allocs_per_frame", engineFrames.AllocationsPerFrame()},
            {"plain_allocs_per_frame", static_cast<double>(plainAllocations) / frames},
            {"teardown_ms", teardownMs}});
}

void PrintUpdateSummary(const std::vector<Figures>& runs) {
    auto m = [&](const char* name) { return SpreadOf(runs, name).median; };
    const Spread step = SpreadOf(runs, "ratio_step"), update = SpreadOf(runs, "ratio_update");
    const double allocs = SpreadOf(runs, "allocs_per_frame").high;
    std::printf(
        "Update dispatch, %d components (median of %zu runs, range in brackets)\n"
        "  whole Step     %7.2f us = %.2fx [%.2f-%.2f] the plain Update loop   target <= 1.5x: %s\n"
        "  Update phase   %7.2f us = %.2fx [%.2f-%.2f] the plain Update loop   target <= 1.5x: %s\n"
        "  plain Update loop %.2f us; plain Update + LateUpdate loops %.2f us (Step = %.2fx that)\n"
        "  rest of the Step: before Update %.2f us, timed calls + routines %.2f us,\n"
        "                    LateUpdate %.2f us, end of frame %.2f us\n"
        "  allocations per frame: engine %.3f (worst run), plain %.3f   target 0: %s\n"
        "  destroying the %d objects afterwards: %.1f ms\n\n",
        kComponents, runs.size(), m("step_us"), step.median, step.low, step.high,
        Verdict(step.median <= 1.5), m("update_us"), update.median, update.low, update.high,
        Verdict(update.median <= 1.5), m("plain_update_us"), m("plain_update_late_us"),
        m("ratio_step_vs_both"), m("before_update_us"), m("timed_routines_us"), m("late_update_us"),
        m("end_of_frame_us"), allocs, SpreadOf(runs, "plain_allocs_per_frame").high,
        Verdict(allocs == 0), kComponents + 2, m("teardown_ms"));
}

// ---------------------------------------------------------------- routines and timed calls

enum class Scheduled { Routines, Invokes };

// Engine frames against heap frames on the same counters. All of them start in one frame, so
// every sixth frame resumes all 10,000 and the others none, in both.
void RunScheduled(benchmark::State& state, Scheduled kind) {
    World w;
    for (Counter* c : w.counters) {
        if (kind == Scheduled::Routines)
            c->StartRoutine(c->Loop());
        else
            c->InvokeRepeating("Tick", 0.0f, kPeriod);
    }
    HeapRun heap(w.counters);
    heap.step = w.engine.fixedStep();
    for (int i = 0; i < kWarmupFrames; ++i) {
        w.engine.Step();
        heap.Frame(false);
    }

    FrameSplit engineFrames;
    std::uint64_t engineCalls = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        if (!engineFirst) heap.Frame(true);
        const std::uint64_t w0 = g_work;
        engineFrames.Add(w);
        engineCalls += g_work - w0;
        if (engineFirst) heap.Frame(true);
        engineFirst = !engineFirst;
    }

    const double frames = static_cast<double>(engineFrames.frames);
    const double engineNs = Nanos(engineFrames.scheduled) / static_cast<double>(engineCalls);
    const double heapNs = Nanos(heap.spent) / static_cast<double>(heap.calls);
    Record(state, kind == Scheduled::Routines ? "routines" : "invokes",
           {{"step_us", engineFrames.PerFrame(engineFrames.step)},
            {"update_us", engineFrames.PerFrame(engineFrames.update)},
            {"timed_routines_us", engineFrames.PerFrame(engineFrames.scheduled)},
            {"late_update_us", engineFrames.PerFrame(engineFrames.late)},
            {"calls_per_frame", static_cast<double>(engineCalls) / frames},
            {"heap_calls_per_frame", static_cast<double>(heap.calls) / frames},
            {"ns_per_call", engineNs},
            {"heap_ns_per_call", heapNs},
            {"ratio", engineNs / heapNs},
            {"allocs_per_frame", engineFrames.AllocationsPerFrame()},
            {"heap_allocs_per_frame", static_cast<double>(heap.allocations) / frames}});
}

void PrintScheduledSummary(const std::vector<Figures>& runs, Scheduled kind) {
    auto m = [&](const char* name) { return SpreadOf(runs, name).median; };
    const Spread ns = SpreadOf(runs, "ns_per_call"), ratio = SpreadOf(runs, "ratio");
    const double allocs = SpreadOf(runs, "allocs_per_frame").high;
    if (kind == Scheduled::Routines)
        std::printf(
            "Routine resumption, %d routines on Wait(0.1), %.0f resumptions a frame (median of "
            "%zu runs)\n"
            "  per resumption %7.1f ns [%.1f-%.1f]                   target <= 150 ns: %s\n"
            "  callback heap  %7.1f ns; ratio %.2fx [%.2f-%.2f]       target <= 2x:     %s\n",
            kComponents, m("calls_per_frame"), runs.size(), ns.median, ns.low, ns.high,
            Verdict(ns.median <= 150), m("heap_ns_per_call"), ratio.median, ratio.low, ratio.high,
            Verdict(ratio.median <= 2));
    else
        std::printf(
            "InvokeRepeating(\"Tick\", 0, 0.1) on %d components, %.0f calls a frame (median of "
            "%zu runs)\n"
            "  per timed call %7.1f ns [%.1f-%.1f]\n"
            "  callback heap  %7.1f ns; ratio %.2fx [%.2f-%.2f]       (no time target)\n",
            kComponents, m("calls_per_frame"), runs.size(), ns.median, ns.low, ns.high,
            m("heap_ns_per_call"), ratio.median, ratio.low, ratio.high);
    std::printf(
        "  whole Step %.2f us a frame (Update %.2f, timed calls + routines %.2f, LateUpdate "
        "%.2f)\n"
        "  allocations per frame: engine %.3f (worst run), heap %.3f   target 0: %s\n\n",
        m("step_us"), m("update_us"), m("timed_routines_us"), m("late_update_us"), allocs,
        SpreadOf(runs, "heap_allocs_per_frame").high, Verdict(allocs == 0));
}

void BM_RoutineResumption(benchmark::State& state) {
    RunScheduled(state, Scheduled::Routines);
}
void BM_InvokeRepeating(benchmark::State& state) {
    RunScheduled(state, Scheduled::Invokes);
}

}  // namespace

// Iterations are frames: a fixed count, so every run is a measured one and the summary's median
// is over exactly the repetitions. The scheduled cases fire every sixth frame; 1,200 frames are
// 200 rounds of 10,000 calls.
BENCHMARK(BM_UpdateDispatch)->UseRealTime()->Iterations(3000)->Repetitions(kRepetitions);
BENCHMARK(BM_RoutineResumption)->UseRealTime()->Iterations(1200)->Repetitions(kRepetitions);
BENCHMARK(BM_InvokeRepeating)->UseRealTime()->Iterations(1200)->Repetitions(kRepetitions);

// A zero count only means something if the counter sees allocations at all: one through new,
// one straight from malloc (the way the routine frame pool refills).
bool CounterSeesAllocations() {
    const std::uint64_t a0 = bench::Allocations();
    auto owned = std::make_unique<std::vector<int>>(64);
    benchmark::DoNotOptimize(owned.get());
    owned.reset();
    const std::uint64_t a1 = bench::Allocations();
    void* raw = std::malloc(64);
    benchmark::DoNotOptimize(raw);
    std::free(raw);
    return a1 >= a0 + 2 && bench::Allocations() == a1 + 1;
}

int main(int argc, char** argv) {
    if (!CounterSeesAllocations()) {
        std::fprintf(stderr, "bench_core: the allocation counter does not see allocations\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n");
    if (auto it = g_runs.find("update"); it != g_runs.end()) PrintUpdateSummary(it->second);
    if (auto it = g_runs.find("routines"); it != g_runs.end())
        PrintScheduledSummary(it->second, Scheduled::Routines);
    if (auto it = g_runs.find("invokes"); it != g_runs.end())
        PrintScheduledSummary(it->second, Scheduled::Invokes);
    return 0;
}
