/*
 * Tests how the main component shows installed products, polls for changes on a timer, and reads
 * and writes its skin. ScreenFixture supplies a fake install set, the settings and makeComponent;
 * MainComponentTestAccess reaches the rows, the timer, the skin button, the tooltip window and the
 * look-and-feel. Every catalogue product has a row child (31 in all), but only installed ones are
 * visible, stacked 34 units apart from y 246 in catalogue order, and the component height follows
 * the number of visible rows. Changes made after construction reach the screen only on every
 * eighth timer tick or on refresh().
 */
#include "ScreenFixture.h"

#include "catalogue/Catalogue.h"

using qiro::MainComponentTestAccess;

namespace
{
    // A product expected on screen: its catalogue index and the formats its row should have
    // cached.
    struct Installed
    {
        int index;
        juce::StringArray formats;
    };

    /** Checks visibility, first-row flags, cached formats and bounds of every row against the
        products expected to be shown, in catalogue order. */
    void expectRows (MainComponentTestAccess& access, const std::vector<Installed>& shown, const std::string& what)
    {
        // Keyed by catalogue index, so each row can look up whether it should be shown.
        std::map<int, juce::StringArray> expected;
        for (const auto& s : shown)
            expected[s.index] = s.formats;

        // k counts the shown rows met so far and gives each one its place among the visible rows;
        // only the row met with k 0 is flagged first.
        int k = 0;

        for (auto* row : access.rows())
        {
            const auto it = expected.find (row->index);
            const auto isShown = it != expected.end();
            SCOPED_TRACE (what + ", row " + std::to_string (row->index));

            EXPECT_EQ (row->isVisible(), isShown);
            // Hidden rows must hold an empty format list, not formats left over from when they
            // were shown.
            EXPECT_EQ (row->state.formats, isShown ? it->second : juce::StringArray());

            if (isShown)
            {
                EXPECT_EQ (row->isFirst, k == 0);
                // Visible row k sits at y 246 + 34k; for example, the third shown row (k 2) spans
                // y 314 to 348, 872 wide from x 24.
                EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (24, 246 + 34 * k, 872, 34));
                ++k;
            }
        }

        EXPECT_EQ (access.visibleRows(), (int) shown.size()) << what;
    }
} // namespace

TEST_F (ScreenFixture, LayoutFollowsTheInstalledProducts)
{
    std::vector<Installed> all;
    // Every catalogue product installed as VST3, to produce the fullest screen.
    for (int i = 0; i < 31; ++i)
        all.push_back ({ i, { "VST3" } });

    struct Case { const char* what; std::vector<Installed> installed; int height; };
    const std::vector<Case> cases {
        { "no product", {}, 368 },
        { "one product", { { 4, { "CLAP" } } }, 368 },
        { "three products, one by its alias", { { 0, { "APP" } }, { 8, { "VST3" } }, { 30, { "APP", "VST3", "CLAP" } } }, 436 },
        { "all 31 products", all, 1388 },
    };

    for (const auto& c : cases)
    {
        installs.clear();

        // Index 8 is installed through a name string and a single format rather than its index,
        // and must still show on row 8.
        for (const auto& product : c.installed)
            if (product.index == 8)
                installs.install ("QIRO VELMORA FX", product.formats[0]);
            else
                installs.install (product.index, product.formats);

        auto component = makeComponent();
        MainComponentTestAccess access (*component);

        // All 31 rows exist whatever is installed; only their visibility changes.
        ASSERT_EQ (access.rows().size(), 31) << c.what;
        EXPECT_EQ (component->getBounds(), juce::Rectangle<int> (0, 0, 920, c.height)) << c.what;
        EXPECT_EQ (access.skinButton().getBounds(), juce::Rectangle<int> (870, 16, 26, 26)) << c.what;
        expectRows (access, c.installed, c.what);
    }

    // The static height for 31 rows must agree with the laid-out case above.
    EXPECT_EQ (qiro::MainComponent::designHeightFor (31), 1388);
}

TEST_F (ScreenFixture, TimerProbesEveryEighthTickAndResizesOnlyWhenTheRowCountChanges)
{
    auto component = makeComponent();
    MainComponentTestAccess access (*component);

    EXPECT_TRUE (access.isTimerRunning());
    // 250 ms per tick, so a probe runs every 8 * 250 = 2000 ms.
    EXPECT_EQ (access.timerInterval(), 250);

    int heightCalls = 0;
    // Each step resets this counter, so only the callbacks caused by that step are counted.
    component->onHeightChanged = [&] { ++heightCalls; };

    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::vector<Installed> shown;
        int height;
        int heightCalls;
    };

    // onHeightChanged fires whenever the number of visible rows changes, even from 0 to 1 when the
    // height stays 368; format changes alone never fire it.
    const std::vector<Step> steps {
        { "a first product appears (0 -> 1, height stays)", [&] { installs.install (3, { "VST3" }); },
          { { 3, { "VST3" } } }, 368, 1 },
        { "a shown product gains a format", [&] { installs.install (3, { "CLAP" }); },
          { { 3, { "VST3", "CLAP" } } }, 368, 0 },
        { "two more products, one before it", [&] { installs.install (1, { "APP" }); installs.install (10, { "APP", "CLAP" }); },
          { { 1, { "APP" } }, { 3, { "VST3", "CLAP" } }, { 10, { "APP", "CLAP" } } }, 436, 1 },
        { "the first shown product loses its last format", [&] { installs.uninstall (1, "APP"); },
          { { 3, { "VST3", "CLAP" } }, { 10, { "APP", "CLAP" } } }, 402, 1 },
        { "nothing changes", [] {},
          { { 3, { "VST3", "CLAP" } }, { 10, { "APP", "CLAP" } } }, 402, 0 },
        { "a format disappears from a shown row", [&] { installs.uninstall (10, "APP"); },
          { { 3, { "VST3", "CLAP" } }, { 10, { "CLAP" } } }, 402, 0 },
        { "everything is removed (1+ -> 0)", [&] { installs.clear(); },
          {}, 368, 1 },
        { "still nothing", [] {},
          {}, 368, 0 },
    };

    // The rows shown after the previous step; until the eighth tick the screen must still match
    // these.
    std::vector<Installed> before;

    for (const auto& step : steps)
    {
        step.change();
        heightCalls = 0;

        // Seven ticks without a probe: nothing may have moved yet.
        for (int i = 0; i < 7; ++i)
            access.timerCallback();

        expectRows (access, before, std::string (step.what) + " (before the eighth tick)");
        EXPECT_EQ (heightCalls, 0) << step.what;

        access.timerCallback();
        // The eighth tick leaves the tick counter at a multiple of 8, which is when the probe
        // runs.
        EXPECT_EQ (access.tick() % 8, 0);

        expectRows (access, step.shown, step.what);
        EXPECT_EQ (component->getBounds(), juce::Rectangle<int> (0, 0, 920, step.height)) << step.what;
        EXPECT_EQ (heightCalls, step.heightCalls) << step.what;

        before = step.shown;
    }
}

TEST_F (ScreenFixture, ProbePassUpdatesOnlyRowsWhoseFormatsChanged)
{
    installs.install (4, { "APP" });
    installs.install (6, { "VST3" });
    auto component = makeComponent();
    MainComponentTestAccess access (*component);
    // Rows are indexed by catalogue position, so [4] and [6] are those products' rows whether or
    // not they are shown.
    auto& unchanged = *access.rows()[4];
    auto& changed = *access.rows()[6];

    // An update stores a freshly probed state, whose format list lives in new storage while
    // the old one still exists; a row left alone keeps its very storage.
    const auto* unchangedStorage = &unchanged.state.formats.getReference (0);
    const auto* changedStorage = &changed.state.formats.getReference (0);

    installs.install (6, { "CLAP" });
    for (int i = 0; i < 8; ++i)
        access.timerCallback();

    // The newly installed format is appended after the one the row already had.
    EXPECT_EQ (changed.state.formats, (juce::StringArray { "VST3", "CLAP" }));
    EXPECT_NE (&changed.state.formats.getReference (0), changedStorage);
    EXPECT_EQ (&unchanged.state.formats.getReference (0), unchangedStorage);
}

TEST_F (ScreenFixture, ProbePassRestoresTheDesignHeightAndLaysOutTheChildren)
{
    installs.install (2, { "APP" });
    auto component = makeComponent();
    MainComponentTestAccess access (*component);

    int heightCalls = 0;
    component->onHeightChanged = [&] { ++heightCalls; };

    // Someone else changed the size and moved the children: the next pass puts them back,
    // although the row count stays the same.
    component->setBounds (5, 7, 600, 500);
    access.skinButton().setBounds (0, 0, 1, 1);
    access.rows()[2]->setBounds (0, 0, 1, 1);

    for (int i = 0; i < 8; ++i)
        access.timerCallback();

    // The position (5, 7) is kept and only the size is restored, to width 920 and the one-row
    // height 368; the callback fires once even though the row count is the same.
    EXPECT_EQ (component->getBounds(), juce::Rectangle<int> (5, 7, 920, 368));
    EXPECT_EQ (heightCalls, 1);
    EXPECT_EQ (access.skinButton().getBounds(), juce::Rectangle<int> (870, 16, 26, 26));
    EXPECT_EQ (access.rows()[2]->getBounds(), juce::Rectangle<int> (24, 246, 872, 34));

    // Only the height counts, not the width: a wrong width alone resizes nothing.
    component->setSize (700, 368);
    for (int i = 0; i < 8; ++i)
        access.timerCallback();

    EXPECT_EQ (component->getWidth(), 700);
    // No further height callback, so the previous pass was the only one that resized.
    EXPECT_EQ (heightCalls, 1);
}

TEST_F (ScreenFixture, RefreshProbesAtOnce)
{
    auto component = makeComponent();
    MainComponentTestAccess access (*component);

    int heightCalls = 0;
    component->onHeightChanged = [&] { ++heightCalls; };

    installs.install (5, { "APP", "VST3" });
    // refresh() probes straight away and resets the tick counter to 0, instead of waiting for the
    // eighth tick.
    access.refresh();

    EXPECT_EQ (access.tick(), 0);
    EXPECT_EQ (access.visibleRows(), 1);
    EXPECT_EQ (access.rows()[5]->state.formats, (juce::StringArray { "APP", "VST3" }));
    EXPECT_EQ (heightCalls, 1);
}

TEST_F (ScreenFixture, SkinComesFromTheSettingsAndIsWrittenBack)
{
    struct Case { const char* what; std::optional<juce::String> stored; int skin; };
    // A missing key gives the default 1; otherwise the value is read as a number, so "0", "abc"
    // and an empty string give 0 and any other number gives 1, and the result is written back as
    // its digit.
    const std::vector<Case> cases {
        { "missing", std::nullopt, 1 },
        { "SPACE", juce::String ("1"), 1 },
        { "QIRO", juce::String ("0"), 0 },
        { "another number", juce::String ("2"), 1 },
        { "a negative number", juce::String ("-1"), 1 },
        { "not a number", juce::String ("abc"), 0 },
        { "empty", juce::String(), 0 },
    };

    for (const auto& c : cases)
    {
        // Start from the other skin, so the result cannot be left over.
        qiro::currentSkin = 1 - c.skin;

        if (c.stored.has_value())
            settings.setValue ("skin", *c.stored);
        else
            settings.removeValue ("skin");

        // Built directly on the settings, so the constructor alone must read the skin and write it
        // back.
        qiro::MainComponent component (settings);

        EXPECT_EQ (qiro::currentSkin, c.skin) << c.what;
        EXPECT_EQ (settings.getValue ("skin"), juce::String (c.skin)) << c.what;
        EXPECT_EQ (settings.getIntValue ("skin", -99), c.skin) << c.what;
    }
}

TEST_F (ScreenFixture, SkinSwitchRunsEveryStepAlsoForTheCurrentSkin)
{
    // A child that counts the look-and-feel changes it is told about.
    struct Listener : juce::Component
    {
        void lookAndFeelChanged() override { ++changes; }
        int changes = 0;
    };

    struct Case { int from, to; };
    // Switching to the skin already in use must still write the setting, reset the colours and
    // notify the children.
    const Case cases[] { { 0, 0 }, { 1, 1 }, { 0, 1 }, { 1, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "from " << c.from << " to " << c.to);
        auto component = makeComponent (c.from);
        MainComponentTestAccess access (*component);
        Listener listener;
        component->addChildComponent (listener);

        // Disturb what the switch sets, so that each step shows.
        const auto backgroundId = juce::ResizableWindow::backgroundColourId;
        // A value that is not a skin number, so a skipped write shows in the check below.
        settings.setValue ("skin", "untouched");
        access.lookAndFeel().setColour (backgroundId, juce::Colours::magenta);

        access.setSkin (c.to);

        EXPECT_EQ (qiro::currentSkin, c.to);
        EXPECT_EQ (settings.getValue ("skin"), juce::String (c.to));
        EXPECT_EQ (access.lookAndFeel().findColour (backgroundId), qiro::paletteOf (c.to).background);
        // Exactly one lookAndFeelChanged per switch: not zero for an unchanged skin, and not
        // repeated.
        EXPECT_EQ (listener.changes, 1);

        // Detached before the iteration ends, so the component no longer points at the local
        // listener once that listener goes out of scope.
        component->removeChildComponent (&listener);
    }
}

TEST_F (ScreenFixture, LookAndFeelIsTheDefaultExactlyWhileTheComponentLives)
{
    {
        auto component = makeComponent (0);
        MainComponentTestAccess access (*component);

        // While the component lives, its look-and-feel is the process default and is shared by the
        // component and its tooltip window.
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &access.lookAndFeel());
        EXPECT_EQ (&component->getLookAndFeel(), &access.lookAndFeel());
        EXPECT_EQ (&access.tooltipWindow().getLookAndFeel(), &access.lookAndFeel());
        EXPECT_EQ (access.tooltipWindow().getParentComponent(), component.get());
        EXPECT_FALSE (access.tooltipWindow().isVisible());
    }

    // Once the component is gone, the default is no longer of type qiro::LookAndFeel.
    EXPECT_EQ (dynamic_cast<qiro::LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST_F (ScreenFixture, SkinButtonNamesItselfAndCarriesItsTooltip)
{
    auto component = makeComponent();
    MainComponentTestAccess access (*component);

    EXPECT_EQ (access.skinButton().getName(), "skin");
    EXPECT_EQ (access.skinButton().getTooltip(),
               "SKIN (SPACE / QIRO) and SIZE. You can also drag the bottom-right corner.");
    // The button is visible and a direct child of the component, where the layout test expects it
    // at (870, 16).
    EXPECT_TRUE (access.skinButton().isVisible());
    EXPECT_EQ (access.skinButton().getParentComponent(), component.get());
}
