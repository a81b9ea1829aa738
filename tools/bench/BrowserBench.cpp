// Opening a crowded folder in the sample browser: the four columns are read
// and sorted every time a folder is shown, so a folder of thousands of
// samples must still open at once.
#include "browser/SampleBrowserNavigation.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int fileCount = 5000;
    constexpr int folderCount = 200;

    // 5 000 files (mostly audio, some not) and 200 subfolders, made once per
    // run in the temporary folder and removed at exit.
    struct CrowdedFolder
    {
        juce::File base { juce::File::createTempFile ("vembrik-browser-bench") };
        juce::File folder { base.getChildFile ("Library").getChildFile ("Crowded") };

        CrowdedFolder()
        {
            folder.createDirectory();
            const char* extensions[] = { ".wav", ".WAV", ".flac", ".aif", ".mp3", ".wav", ".txt", ".wav" };
            for (int i = 0; i < fileCount; ++i)
                folder.getChildFile ("Hit " + juce::String (fileCount - i).paddedLeft ('0', 5) + extensions[i % 8])
                      .replaceWithData ("RIFF", 4);
            for (int i = 0; i < folderCount; ++i)
                folder.getChildFile ("Kit " + juce::String (i)).createDirectory();
        }

        ~CrowdedFolder()   { base.deleteRecursively(); }
    };

    const CrowdedFolder& crowdedFolder()
    {
        static CrowdedFolder folder;
        return folder;
    }
}

static void BM_OpenCrowdedFolder (benchmark::State& state)
{
    const auto& crowded = crowdedFolder();
    vembrik::SampleBrowserNavigation navigation;
    for (auto _ : state)
    {
        // Nothing is cached: every showing reads the folder and its three
        // ancestors afresh.
        navigation.openDirectory (crowded.folder, false);
        benchmark::DoNotOptimize (navigation.columnEntries[3].data());
    }
    state.counters["rows"] = (double) navigation.columnEntries[3].size();
}
BENCHMARK (BM_OpenCrowdedFolder)->Unit (benchmark::kMillisecond);

static void BM_ListCrowdedFolder (benchmark::State& state)
{
    const auto& crowded = crowdedFolder();
    const auto platform = vembrik::BrowserPlatform::forThisMachine();
    for (auto _ : state)
        benchmark::DoNotOptimize (vembrik::listBrowserFolder (crowded.folder, platform));
}
BENCHMARK (BM_ListCrowdedFolder)->Unit (benchmark::kMillisecond);
