// Costs of the product list screen: building the main component, painting it (the snapshot
// at scale 2 and the window's full repaint at scale 1) and encoding the snapshot as PNG, with
// no product and with all 31 installed. Each group has a baseline measured in the same run:
// the look-and-feel alone for building, a plain fill of an image of the same size for
// painting, and the encoding of that flat image for PNG.

#include "app/Settings.h"
#include "catalogue/Catalogue.h"
#include "screen/MainComponent.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace
{
    /** Probe folders and a settings file in a temporary folder, with the first `products`
        catalogue entries installed as application and CLAP plug-in. */
    class Installation
    {
    public:
        explicit Installation (int products)
            : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("korvela-bench", {}, false))
        {
            const auto programFiles = root.getChildFile ("Program Files");
            const auto commonFiles = root.getChildFile ("Common");
            ::setenv ("ProgramW6432", programFiles.getFullPathName().toRawUTF8(), 1);
            ::setenv ("CommonProgramW6432", commonFiles.getFullPathName().toRawUTF8(), 1);

            for (int i = 0; i < products; ++i)
            {
                const auto& name = qiro::catalogue()[(size_t) i].name;
                const auto app = programFiles.getChildFile ("QUENDAL").getChildFile (name).getChildFile (name + ".exe");
                const auto clap = commonFiles.getChildFile ("CLAP").getChildFile (name + ".clap");
                app.getParentDirectory().createDirectory();
                app.create();
                clap.getParentDirectory().createDirectory();
                clap.create();
            }

            settings = std::make_unique<juce::PropertiesFile> (root.getChildFile ("bench.settings"), settingsOptions());
        }

        ~Installation()
        {
            settings.reset();
            root.deleteRecursively();
        }

        juce::PropertiesFile& settingsWithSkin (int skin)
        {
            settings->setValue ("skin", skin);
            return *settings;
        }

    private:
        juce::File root;
        std::unique_ptr<juce::PropertiesFile> settings;
    };

    int productsArg (const benchmark::State& state) { return (int) state.range (0); }
    int skinArg (const benchmark::State& state)     { return (int) state.range (1); }

    void setLabel (benchmark::State& state)
    {
        const auto label = juce::String (productsArg (state)) + " products, " + (skinArg (state) != 0 ? "SPACE" : "QIRO");
        state.SetLabel (label.toStdString());
    }

    void productsAndSkins (benchmark::internal::Benchmark* b)
    {
        b->ArgNames ({ "products", "skin" });
        for (const auto products : { 0, 31 })
            for (const auto skin : { 1, 0 })
                b->Args ({ products, skin });
        b->Unit (benchmark::kMicrosecond);
    }

    //==============================================================================================
    void BM_BuildComponent (benchmark::State& state)
    {
        Installation installation (productsArg (state));
        auto& settings = installation.settingsWithSkin (skinArg (state));

        for (auto _ : state)
        {
            qiro::MainComponent component (settings);
            benchmark::DoNotOptimize (component.getHeight());
        }

        setLabel (state);
    }

    /** Baseline for building: the component's look-and-feel alone, which makes the body
        typeface from the embedded font data. */
    void BM_LookAndFeelBaseline (benchmark::State& state)
    {
        for (auto _ : state)
        {
            qiro::LookAndFeel lookAndFeel;
            benchmark::DoNotOptimize (lookAndFeel.bodyTypeface.get());
        }
    }

    /** Baseline for the paints: one opaque fill of an image of the component's size. */
    void BM_FillBaseline (benchmark::State& state)
    {
        const auto scale = (float) state.range (1);
        const auto height = qiro::MainComponent::designHeightFor (productsArg (state));
        juce::Image image (juce::Image::ARGB, juce::roundToInt (920 * scale), juce::roundToInt ((float) height * scale), true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff05070b));
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        }

        state.SetLabel ((juce::String (productsArg (state)) + " rows high, scale " + juce::String (scale)).toStdString());
    }

    /** The snapshot's render: a fresh image at scale 2, the component and its children. */
    void BM_SnapshotPaintScale2 (benchmark::State& state)
    {
        Installation installation (productsArg (state));
        qiro::MainComponent component (installation.settingsWithSkin (skinArg (state)));

        for (auto _ : state)
        {
            const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 2.0f);
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        }

        setLabel (state);
    }

    /** The window's full repaint, every two seconds after a probe pass: the whole component
        at scale 1 into an existing image. */
    void BM_RepaintScale1 (benchmark::State& state)
    {
        Installation installation (productsArg (state));
        qiro::MainComponent component (installation.settingsWithSkin (skinArg (state)));
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            component.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        }

        setLabel (state);
    }

    void BM_EncodePng (benchmark::State& state)
    {
        Installation installation (productsArg (state));
        qiro::MainComponent component (installation.settingsWithSkin (skinArg (state)));
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 2.0f);

        juce::int64 bytes = 0;

        for (auto _ : state)
        {
            juce::MemoryOutputStream out;
            juce::PNGImageFormat().writeImageToStream (image, out);
            bytes = (juce::int64) out.getDataSize();
        }

        setLabel (state);
        state.counters["png_bytes"] = (double) bytes;
    }

    /** Baseline for the encoder: a flat image of the same size. */
    void BM_EncodePngFlatBaseline (benchmark::State& state)
    {
        const auto height = qiro::MainComponent::designHeightFor (productsArg (state));
        juce::Image image (juce::Image::ARGB, 1840, 2 * height, true);
        juce::Graphics (image).fillAll (juce::Colour (0xff05070b));

        for (auto _ : state)
        {
            juce::MemoryOutputStream out;
            juce::PNGImageFormat().writeImageToStream (image, out);
            benchmark::DoNotOptimize (out.getDataSize());
        }

        state.SetLabel ((juce::String (productsArg (state)) + " rows high").toStdString());
    }
} // namespace

BENCHMARK (BM_LookAndFeelBaseline)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_BuildComponent)->Apply (productsAndSkins);
BENCHMARK (BM_FillBaseline)->ArgNames ({ "products", "scale" })->Args ({ 0, 2 })->Args ({ 31, 2 })->Args ({ 31, 1 })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SnapshotPaintScale2)->Apply (productsAndSkins);
BENCHMARK (BM_RepaintScale1)->ArgNames ({ "products", "skin" })->Args ({ 31, 1 })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EncodePng)->Apply (productsAndSkins);
BENCHMARK (BM_EncodePngFlatBaseline)->ArgNames ({ "products" })->Arg (0)->Arg (31)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
