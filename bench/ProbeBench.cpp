// One whole-catalogue probe pass against the bare existence tests it is made of.

#include "catalogue/Catalogue.h"
#include "catalogue/ProductState.h"

#include <benchmark/benchmark.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
    struct ProbeTree
    {
        ProbeTree()
        {
            root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("korvela-bench", {}, false);
            root.createDirectory();

            const auto program = root.getChildFile ("Program Files");
            const auto common = program.getChildFile ("Common Files");
            ::setenv ("ProgramW6432", program.getFullPathName().toRawUTF8(), 1);
            ::setenv ("CommonProgramW6432", common.getFullPathName().toRawUTF8(), 1);

            // A realistic machine: a few products installed, most not.
            for (int i = 0; i < 31; i += 5)
            {
                // Stepping i by five from 0 to 30 installs seven products as VST3 folders, so the
                // catalogue must hold at least 31 entries.
                const auto& name = qiro::catalogue()[(size_t) i].name;
                common.getChildFile ("VST3").getChildFile (name + ".vst3").createDirectory();
            }

            // Besides the VST3 folders, one application file and one CLAP file are created;
            // File::create also makes their missing parent folders.
            program.getChildFile ("QUENDAL/QIRO/QIRO.exe").create();
            common.getChildFile ("CLAP/QIRO ZIRA.clap").create();

            // The same 96 paths as plain strings, for the raw loop.
            for (const auto* kind : { "APP", "VST3", "CLAP" })
                for (const auto& product : qiro::catalogue())
                {
                    // Each product adds its name and every alias, once for each of the three
                    // kinds.
                    juce::StringArray names { product.name };
                    names.addArray (product.aliases);

                    for (const auto& n : names)
                    {
                        const juce::String k (kind);
                        // APP paths have the form QUENDAL/<n>/<n>.exe under the program folder,
                        // while VST3 and CLAP paths are flat files under the common folder's VST3
                        // or CLAP subfolder.
                        const auto path = k == "APP"  ? program.getChildFile ("QUENDAL").getChildFile (n).getChildFile (n + ".exe")
                                        : k == "VST3" ? common.getChildFile ("VST3").getChildFile (n + ".vst3")
                                                      : common.getChildFile ("CLAP").getChildFile (n + ".clap");
                        rawPaths.push_back (path.getFullPathName().toStdString());
                    }
                }
        }

        ~ProbeTree() { root.deleteRecursively(); }

        juce::File root;
        std::vector<std::string> rawPaths;
    };

    ProbeTree& tree()
    {
        // A function-local static is built on the first call and shared by both benchmarks; its
        // destructor deletes the tree at process exit.
        static ProbeTree t;
        return t;
    }

    void wholeCatalogueProbe (benchmark::State& state)
    {
        // The tree is built here, before the timed loop, so its set-up is not counted in the first
        // iterations.
        tree();
        for (auto _ : state)
            for (const auto& product : qiro::catalogue())
                benchmark::DoNotOptimize (qiro::productState (product));
    }

    void rawExistenceTests (benchmark::State& state)
    {
        const auto& paths = tree().rawPaths;
        int found = 0;

        for (auto _ : state)
        {
            for (const auto& p : paths)
            {
                struct stat info;
                // A stat result of 0 means the path exists; found keeps adding across iterations,
                // and DoNotOptimize keeps the calls from being dropped.
                found += ::stat (p.c_str(), &info) == 0 ? 1 : 0;
            }
            benchmark::DoNotOptimize (found);
        }

        // This reports how many paths each iteration tests, so per-path cost can be derived from
        // the timing.
        state.counters["paths"] = (double) paths.size();
    }
} // namespace

BENCHMARK (rawExistenceTests);
BENCHMARK (wholeCatalogueProbe);

BENCHMARK_MAIN();
