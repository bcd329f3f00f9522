// Opening the settings object on files the program did not write, against opening it on the
// program's own two-key file. Each file is written afresh before every opening (untimed), as
// a save would replace one that is refused. Case 7 is the most work the reader accepts: one
// value of escapes filling the size bound (the framework's reader appends them one by one).

#include "app/Settings.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

namespace
{
    std::string repeated (const std::string& piece, int times)
    {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += piece;
        return result;
    }

    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string ownForm = header + "<PROPERTIES>\n  <VALUE name=\"skin\" val=\"0\"/>\n  <VALUE name=\"size\" val=\"1.15\"/>\n</PROPERTIES>\n";

    std::string contentFor (int which)
    {
        switch (which)
        {
            case 0: return ownForm;
            case 1: return ownForm.substr (0, ownForm.size() - 14) + std::string (maxSettingsFileBytes - ownForm.size(), ' ') + "</PROPERTIES>\n";
            case 2: return header + "<PROPERTIES>" + repeated ("<a>", 8000) + repeated ("</a>", 8000) + "</PROPERTIES>\n";
            case 3: return header + "<PROPERTIES><VALUE name=\"x\" val=\"" + repeated ("&lt;a&gt;", 3000) + repeated ("&lt;/a&gt;", 3000) + "\"/></PROPERTIES>\n";
            case 4: return header + "<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\">\n<PROPERTIES><VALUE name=\"skin\" val=\"&z;\"/></PROPERTIES>\n";
            case 5:
            {
                std::string keys;
                for (int i = 0; i < 2000; ++i)
                    keys += "<VALUE name=\"k" + std::to_string (i) + "\" val=\"1\"/>";
                return header + "<PROPERTIES>" + keys + "</PROPERTIES>\n";
            }
            case 6: return std::string (maxSettingsFileBytes + 1, 'x');
            default: return header + "<PROPERTIES><VALUE name=\"x\" val=\"" + repeated ("&quot;", 10900) + "\"/></PROPERTIES>\n";
        }
    }

    void openSettingsOn (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("korvela-bench", {}, false);
        ::setenv ("XDG_CONFIG_HOME", root.getFullPathName().toRawUTF8(), 1);
        const auto file = settingsFile();
        file.getParentDirectory().createDirectory();
        const auto content = contentFor ((int) state.range (0));

        for (auto _ : state)
        {
            state.PauseTiming();
            file.replaceWithData (content.data(), content.size());
            state.ResumeTiming();

            auto settings = openSettings();
            benchmark::DoNotOptimize (settings->getIntValue ("skin", 1));
        }

        root.deleteRecursively();
    }
} // namespace

BENCHMARK (openSettingsOn)->ArgNames ({ "file" })->DenseRange (0, 7)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
