#include <benchmark/benchmark.h>

#include "session/EditingSession.h"

// What start-up costs the editing: a session with its five default maps and the transfer
// of the map shown (what the panel's first captions and fields are read from).
static void SessionStartUp (benchmark::State& state)
{
    for (auto _ : state)
    {
        EditingSession session;
        benchmark::DoNotOptimize (session.transfer());
        benchmark::DoNotOptimize (session.caption (65));
    }
}
BENCHMARK (SessionStartUp)->Unit (benchmark::kMillisecond)->MinTime (2.0);

static void SaveLoadRoundTrip (benchmark::State& state)
{
    EditingSession session;
    session.setMode (modeUsrdefMcp);
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("layra-bench-roundtrip.layra");

    for (auto _ : state)
    {
        auto saved = session.save (file);
        MapFile::LoadReport report;
        auto loaded = session.load (file, report);
        benchmark::DoNotOptimize (saved);
        benchmark::DoNotOptimize (loaded);
    }

    file.deleteFile();
}
BENCHMARK (SaveLoadRoundTrip)->Unit (benchmark::kMillisecond)->MinTime (2.0);
