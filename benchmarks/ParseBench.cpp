// The mapping files that cost the reader the most within the limits of a mapping file,
// each loaded (or refused) by an editing session as "Load File" does.

#include <benchmark/benchmark.h>

#include "MappingFileFixtures.h"
#include "session/EditingSession.h"

#include <map>

namespace
{
    // The shapes at a size in KiB (1024: the largest mapping file there may be).
    const std::vector<HostileFile>& shapes (int kib)
    {
        static std::map<int, std::vector<HostileFile>> files;

        if (files.count (kib) == 0)
            files[kib] = heavyMapFiles (kib * 1024 - 64);

        return files[kib];
    }

    void LoadHeavyMapFile (benchmark::State& state)
    {
        const auto& shape = shapes ((int) state.range (1))[(size_t) state.range (0)];
        state.SetLabel (shape.name.toStdString() + ", " + std::to_string (shape.content.getNumBytesAsUTF8()) + " bytes");

        auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("layra-bench-" + shape.name);
        file.replaceWithText (shape.content, false, false, nullptr);

        EditingSession session;

        for (auto _ : state)
        {
            MapFile::LoadReport report;
            auto result = session.load (file, report);
            benchmark::DoNotOptimize (result);
        }

        file.deleteFile();
    }
}

BENCHMARK (LoadHeavyMapFile)->ArgsProduct ({ benchmark::CreateDenseRange (0, 5, 1), { 64, 256, 1024 } })
    ->ArgNames ({ "shape", "KiB" })->Unit (benchmark::kMillisecond)->Iterations (3);
