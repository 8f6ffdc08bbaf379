// The mapping files that cost the reader the most within the limits of a mapping file,
// each loaded (or refused) by the store as "Load File" and layra-cli do.

#include <benchmark/benchmark.h>

#include "MappingFileFixtures.h"
#include "model/ZantorPlus.h"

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

        if (ZantorPlus::getInstance() == nullptr)
            ZantorPlus::allowRecreationForTesting();

        auto& store = *ZantorPlus::getInstance();

        for (auto _ : state)
        {
            ZantorPlus::LoadReport report;
            auto result = store.loadMapping (file, &report);
            benchmark::DoNotOptimize (result);
        }

        file.deleteFile();
    }
}

BENCHMARK (LoadHeavyMapFile)->ArgsProduct ({ benchmark::CreateDenseRange (0, 5, 1), { 64, 256, 1024 } })
    ->ArgNames ({ "shape", "KiB" })->Unit (benchmark::kMillisecond)->Iterations (3);
