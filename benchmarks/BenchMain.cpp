/*
 * Runs the registered benchmarks with the toolkit initialised and the settings location pointed at
 * a folder in the temporary directory, which is set before the run and deleted after it.
 */
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/SettingsLocation.h"

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI toolkit;

    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("layra-bench");
    folder.createDirectory();
    SettingsLocation::set (std::make_unique<FolderSettingsLocation> (folder));

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    SettingsLocation::set (nullptr);
    folder.deleteRecursively();
    return 0;
}
