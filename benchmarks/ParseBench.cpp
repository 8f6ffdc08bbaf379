// The mapping files that cost the reader the most within the limits of a mapping file,
// each loaded (or refused) by the store as "Load File" and layra-cli do.

#include <benchmark/benchmark.h>

#include "MappingFileFixtures.h"
#include "model/ZantorPlus.h"

namespace
{
    const std::vector<HostileFile>& shapes()
    {
        static const auto files = heavyMapFiles();
        return files;
    }

    void LoadHeavyMapFile (benchmark::State& state)
    {
        const auto& shape = shapes()[(size_t) state.range (0)];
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

BENCHMARK (LoadHeavyMapFile)->DenseRange (0, 5)->Unit (benchmark::kMillisecond)->Iterations (3);
