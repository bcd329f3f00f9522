// The windowed program on a real X server (Xvfb), driven the way a user drives it: xdotool
// clicks and keys, a resize through the X server, files appearing in the probe folders.

#include "InstallTree.h"
#include "TestSupport.h"
#include "XvfbSupport.h"

#include "SkinTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace testing_support;
using R = juce::Rectangle<int>;

namespace
{
    /** One start of the program against a private home, probe folders and X server, with the
        window diagnostic on. */
    class WindowRun
    {
    public:
        WindowRun (const XvfbSession& xvfbToUse, const TempFolder& root)
            : xvfb (xvfbToUse), process (programPath(), {}, environmentFor (xvfbToUse, root))
        {
        }

        /** The bounds that the diagnostic line reports, once it is printed. */
        std::optional<R> diagnosticBounds()
        {
            const auto hasLine = [] (const juce::String& out) { return out.contains ("QIRO WINDOW") && out.fromFirstOccurrenceOf ("QIRO WINDOW", false, false).containsChar ('\n'); };

            if (! process.waitForOutput (hasLine, 30000))
                return std::nullopt;

            const auto line = process.output().fromFirstOccurrenceOf ("QIRO WINDOW", true, false).upToFirstOccurrenceOf ("\n", false, false);
            EXPECT_TRUE (line.startsWith ("QIRO WINDOW  native yes  close yes  minimise yes  zoom yes  edges resize yes  bounds ")) << line;

            juce::StringArray numbers;
            numbers.addTokens (line.fromLastOccurrenceOf ("bounds ", false, false), " ", {});

            if (numbers.size() != 4)
                return std::nullopt;

            return R (numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(), numbers[3].getIntValue());
        }

        /** The X window of the main window ("QIRO KORVELA"; the menu's window is called "menu"),
            once it is mapped: before that the program may still set its own size over ours. */
        juce::String windowId()
        {
            if (id.isEmpty())
                id = xvfb.run ("xdotool", { "search", "--sync", "--onlyvisible", "--name", "^QIRO KORVELA$" }, 20000)
                         .out.trim().upToFirstOccurrenceOf ("\n", false, false);

            return id;
        }

        /** The window's client area on the screen, as the X server has it. */
        R geometry()
        {
            const auto info = xvfb.run ("xwininfo", { "-id", windowId() }).out;
            const auto value = [&] (const char* label) { return info.fromFirstOccurrenceOf (label, false, false).trim().getIntValue(); };
            return { value ("Absolute upper-left X:"), value ("Absolute upper-left Y:"), value ("Width:"), value ("Height:") };
        }

        bool waitForGeometry (const std::function<bool (R)>& isDone, int timeoutMs)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            for (;;)
            {
                nudge();

                if (isDone (geometry()))
                    return true;

                if (juce::Time::getMillisecondCounter() > deadline)
                    return false;

                juce::Thread::sleep (100);
            }
        }

        /** Moves the pointer inside the window by a unit and back. The framework only reads
            X events when its connection has new data; events that arrived during one of its
            own round trips can wait for the next one, as they would on a desktop until the
            mouse moves. */
        void nudge()
        {
            const auto centre = geometry().getCentre();
            xvfb.run ("xdotool", { "mousemove", juce::String (centre.x + 1), juce::String (centre.y) });
            xvfb.run ("xdotool", { "mousemove", juce::String (centre.x), juce::String (centre.y) });
        }

        /** The minimum and maximum size that the window asks its manager for, as
            (min width, min height, max width, max height), or nothing. */
        std::optional<R> sizeLimits()
        {
            const auto hints = xvfb.run ("xprop", { "-id", windowId(), "WM_NORMAL_HINTS" }).out;
            const auto pair = [&] (const char* label) -> std::optional<juce::Point<int>>
            {
                if (! hints.contains (label))
                    return std::nullopt;

                const auto text = hints.fromFirstOccurrenceOf (label, false, false).upToFirstOccurrenceOf ("\n", false, false);
                return juce::Point<int> (text.upToFirstOccurrenceOf (" by ", false, false).trim().getIntValue(),
                                         text.fromFirstOccurrenceOf (" by ", false, false).trim().getIntValue());
            };

            const auto minimum = pair ("minimum size:"), maximum = pair ("maximum size:");

            if (! minimum.has_value() || ! maximum.has_value())
                return std::nullopt;

            return R (minimum->x, minimum->y, maximum->x, maximum->y);
        }

        bool menuIsOpen() const
        {
            return xvfb.run ("xdotool", { "search", "--onlyvisible", "--name", "^menu$" }).exitCode == 0;
        }

        /** The geometry once it stays put: a window manager frames and places a new window
            some time after it is mapped. */
        R settledGeometry()
        {
            auto last = geometry();

            for (int unchanged = 0, i = 0; unchanged < 3 && i < 100; ++i)
            {
                juce::Thread::sleep (150);
                const auto now = geometry();
                unchanged = now == last ? unchanged + 1 : 0;
                last = now;
            }

            return last;
        }

        /** Clicks the skin button (26 units square at 870, 16) of a window shown at scale. */
        void clickSkinButton (float scale)
        {
            const auto g = settledGeometry();
            const auto x = g.getX() + juce::roundToInt (883.0f * scale);
            const auto y = g.getY() + juce::roundToInt (29.0f * scale);
            xvfb.run ("xdotool", { "mousemove", juce::String (x), juce::String (y), "click", "1" });
        }

        /** Opens the menu with a click on the skin button, once the window is where the
            rules put it, and picks an item with the keys; says whether the outcome shows. */
        bool pickFromMenu (const juce::StringArray& keys, const std::function<bool()>& outcome)
        {
            clickSkinButton (1.0f);

            if (! eventually ([&] { nudge(); return menuIsOpen(); }, 10000))
                return false;

            pressKeys (keys);
            return eventually ([&] { nudge(); return outcome(); }, 10000);
        }

        void pressKeys (const juce::StringArray& keys) const
        {
            for (const auto& key : keys)
            {
                xvfb.run ("xdotool", { "key", key });
                juce::Thread::sleep (60);
            }
        }

        const XvfbSession& xvfb;
        BackgroundProcess process;

    private:
        juce::String id;

        static EnvChanges environmentFor (const XvfbSession& xvfb, const TempFolder& root)
        {
            auto env = isolatedEnvironment (root);
            env["DISPLAY"] = xvfb.display();
            env["QIRO_WINDOW_CHECK"] = "1";
            return env;
        }
    };

    /** A value in the settings file as the program wrote it, or nothing. */
    std::optional<juce::String> storedValue (const TempFolder& root, const juce::String& key)
    {
        if (const auto xml = juce::parseXML (isolatedSettingsFile (root)))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == key)
                    return value->getStringAttribute ("val");

        return std::nullopt;
    }

    /** A settings file in the framework's XML properties form, with "size" when given. */
    void writeSettings (const TempFolder& root, const std::optional<juce::String>& size)
    {
        juce::XmlElement properties ("PROPERTIES");
        auto* value = properties.createNewChildElement ("VALUE");
        value->setAttribute ("name", size.has_value() ? "size" : "skin");
        value->setAttribute ("val", size.value_or ("1"));

        const auto file = isolatedSettingsFile (root);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (properties.writeTo (file));
    }

    /** Threads that spin until stopped: a machine busy with other work. */
    class BusyLoops
    {
    public:
        explicit BusyLoops (int count)
        {
            for (int i = 0; i < count; ++i)
                threads.emplace_back ([this] { while (! done.load (std::memory_order_relaxed)) {} });
        }

        ~BusyLoops() { stop(); }

        void stop()
        {
            done = true;

            for (auto& t : threads)
                if (t.joinable())
                    t.join();
        }

    private:
        std::atomic<bool> done { false };
        std::vector<std::thread> threads;
    };

    InstallTree installTreeOf (const TempFolder& root)
    {
        return { isolatedProgramFiles (root), isolatedCommonFiles (root) };
    }
} // namespace

/** Window tests on a bare X server and under a window manager (openbox), which frames and
    places the window, answers the program's requests later and enforces its size hints. */
class E2EWindowScreens : public ::testing::TestWithParam<bool>
{
protected:
    bool managed() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P (WindowManager, E2EWindowScreens, ::testing::Values (false, true),
                          [] (const ::testing::TestParamInfo<bool>& p) { return std::string (p.param ? "Openbox" : "BareServer"); });

TEST_P (E2EWindowScreens, OpensAtTheSavedScaleFittedToTheScreen)
{
    XvfbSession large ({ 1920, 1080, managed() });
    XvfbSession small ({ 1024, 600, managed() });
    KORVELA_REQUIRE_XVFB (large);
    KORVELA_REQUIRE_XVFB (small);

    struct Case
    {
        const char* what;
        const XvfbSession& screen;
        std::optional<juce::String> saved;
        int products;
        R bounds;
    };

    const std::vector<Case> cases {
        { "first start", large, std::nullopt, 0, { 500, 356, 920, 368 } },
        { "1.0", large, "1.0", 1, { 500, 356, 920, 368 } },
        { "1.3 with three products", large, "1.3", 3, { 362, 257, 1196, 567 } },
        { "5 opens at 2", large, "5", 0, { 40, 172, 1840, 736 } },
        { "0.1 opens at 0.5", large, "0.1", 0, { 730, 448, 460, 184 } },
        { "small screen, 1.0 with three products fits", small, "1.0", 3, { 52, 82, 920, 436 } },
        { "small screen, 1.5 is lowered to the width's fit", small, "1.5", 0, { 8, 99, 1008, 403 } },
        { "small screen, ten products lower it to the height's fit", small, "1.0", 10, { 146, 32, 732, 536 } },
        { "small screen, all products: 0.5, cut to the screen", small, "1.0", 31, { 282, 16, 460, 568 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder root;
        const auto installs = installTreeOf (root);

        for (int i = 0; i < c.products; ++i)
            installs.install (i, { "VST3" });

        if (c.saved.has_value())
            writeSettings (root, c.saved);

        WindowRun run (c.screen, root);
        EXPECT_EQ (run.diagnosticBounds(), std::optional<R> (c.bounds));

        // The client area itself ends where the diagnostic says, once the manager is done.
        EXPECT_EQ (run.settledGeometry(), c.bounds);

        // The limits are the window's own (460 to 1840 wide, h / 2 to 2 h high), the
        // minimum lowered to a window cut to the screen, so the manager keeps it there.
        const auto h = 334 + 34 * juce::jmax (1, c.products);
        EXPECT_EQ (run.sizeLimits(), std::optional<R> (R (juce::jmin (460, c.bounds.getWidth()), juce::jmin (h / 2, c.bounds.getHeight()),
                                                          1840, 2 * h)));
        EXPECT_EQ (run.process.stop (20000), 0);

        // The start stored the skin, but never a size of its own.
        EXPECT_EQ (storedValue (root, "skin"), std::optional<juce::String> ("1"));
        EXPECT_EQ (storedValue (root, "size"), c.saved);
    }
}

TEST (E2EWindow, StartsUnderLoadOpenWhereTheRulesSayAndStoreNothing)
{
    // A busy machine lets the window manager fall behind the program's requests; every start
    // must still end at the rules' bounds with "size" as saved.
    XvfbSession xvfb ({ 1366, 768, true });
    KORVELA_REQUIRE_XVFB (xvfb);

    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE ("start " + juce::String (i + 1));
        TempFolder root;
        const auto installs = installTreeOf (root);

        for (int p = 0; p < 3; ++p)
            installs.install (p, { "VST3" });

        writeSettings (root, juce::String ("1.5"));

        std::optional<R> reported, settled;
        {
            BusyLoops load (3);
            WindowRun run (xvfb, root);
            reported = run.diagnosticBounds();
            settled = run.settledGeometry();
            load.stop();

            // Past the settings' three seconds: a rewritten size would be on disk by now.
            juce::Thread::sleep (3500);
            EXPECT_EQ (run.process.stop (20000), 0);
        }

        const auto stored = storedValue (root, "size");
        EXPECT_EQ (reported, std::optional<R> (R (8, 64, 1350, 640)));
        EXPECT_EQ (settled, std::optional<R> (R (8, 64, 1350, 640)));
        EXPECT_EQ (stored, std::optional<juce::String> ("1.5"));
    }
}

TEST_P (E2EWindowScreens, HandResizeIsStoredAndTheNextStartOpensAtIt)
{
    struct Case
    {
        const char* what;
        bool managed;
        int width, height;     // asked for through the X server, as a drag of the frame does
        R resized;             // the client area that results
        double stored;
        R next;                // the size of the next start's window
    };

    const std::vector<Case> cases {
        { "bare X server", false, 1000, 500, { 0, 0, 1000, 500 }, 1000.0 / 920.0, { 0, 0, 1000, 400 } },
        { "under openbox", true, 1000, 500, { 0, 0, 1000, 500 }, 1000.0 / 920.0, { 0, 0, 1000, 400 } },
        { "under openbox, below the limits: held at 460 x h / 2", true, 300, 100, { 0, 0, 460, 184 }, 0.5, { 0, 0, 460, 184 } },
    };

    XvfbSession xvfb ({ 1920, 1080, managed() });
    KORVELA_REQUIRE_XVFB (xvfb);

    for (const auto& c : cases)
    {
        if (c.managed != managed())
            continue;

        SCOPED_TRACE (c.what);
        TempFolder root;

        {
            WindowRun run (xvfb, root);
            ASSERT_TRUE (run.diagnosticBounds().has_value());
            run.settledGeometry();

            ASSERT_EQ (xvfb.run ("xdotool", { "windowsize", run.windowId(), juce::String (c.width), juce::String (c.height) }).exitCode, 0);
            ASSERT_TRUE (run.waitForGeometry ([&] (R g) { return g.withZeroOrigin() == c.resized; }, 20000)) << run.geometry().toString();

            // Stored with the settings' save three seconds after the change; the slack is for
            // a busy machine.
            EXPECT_TRUE (eventually ([&] { run.nudge(); return storedValue (root, "size").has_value(); }, 10000));
            EXPECT_NEAR (storedValue (root, "size").value_or ("0").getDoubleValue(), c.stored, 1.0e-6);
            EXPECT_EQ (run.process.stop (20000), 0);
        }

        WindowRun again (xvfb, root);
        const auto bounds = again.diagnosticBounds();
        ASSERT_TRUE (bounds.has_value());
        EXPECT_EQ (bounds->withZeroOrigin(), c.next);
        EXPECT_EQ (again.settledGeometry(), *bounds);
    }
}

TEST (E2EWindow, SkinButtonMenuPicksSkinAndSizeAndTheCloseButtonQuits)
{
    XvfbSession xvfb ({ 1920, 1080, true });
    KORVELA_REQUIRE_XVFB (xvfb);
    TempFolder root;

    WindowRun run (xvfb, root);
    ASSERT_TRUE (run.diagnosticBounds().has_value());
    ASSERT_TRUE (run.waitForGeometry ([] (R g) { return g.getWidth() == 920 && g.getHeight() == 368; }, 20000));

    // A spot of plain background between the title and the list, 450 by 120 units in.
    const auto backgroundPixel = [&]
    {
        const auto g = run.geometry();
        const auto shot = xvfb.screenshot();
        return shot.isValid() ? shot.getPixelAt (g.getX() + 450, g.getY() + 120) : juce::Colour();
    };

    const auto qiroBackground = qiro::paletteOf (0).background;
    ASSERT_NE (backgroundPixel(), qiroBackground) << "starts in SPACE";

    // The skin button opens the menu; its second item is QIRO.
    EXPECT_TRUE (run.pickFromMenu ({ "Down", "Down", "Return" }, [&] { return backgroundPixel() == qiroBackground; }))
        << "QIRO is drawn";
    EXPECT_TRUE (eventually ([&] { return storedValue (root, "skin") == std::optional<juce::String> ("0"); }, 20000));

    // ... SPACE, QIRO, 50, 60, 70, 85 %.
    EXPECT_TRUE (run.pickFromMenu ({ "Down", "Down", "Down", "Down", "Down", "Down", "Return" },
                                   [&] { const auto g = run.geometry(); return g.getWidth() == 782 && g.getHeight() == 313; }))
        << run.geometry().toString();

    // A size from the menu is never stored, not even when the window closes.
    juce::Thread::sleep (3500);
    EXPECT_FALSE (storedValue (root, "size").has_value());

    ASSERT_EQ (xvfb.run ("wmctrl", { "-i", "-c", run.windowId() }).exitCode, 0);
    EXPECT_EQ (run.process.waitForExit (20000), std::optional<int> (0)) << "the close button quits";
    EXPECT_FALSE (storedValue (root, "size").has_value());
    EXPECT_EQ (storedValue (root, "skin"), std::optional<juce::String> ("0"));
}

TEST_P (E2EWindowScreens, RowsOfNewlyInstalledProductsResizeTheWindow)
{
    XvfbSession xvfb ({ 1920, 1080, managed() });
    KORVELA_REQUIRE_XVFB (xvfb);
    TempFolder root;
    const auto installs = installTreeOf (root);
    installs.install (2, { "APP" });
    writeSettings (root, juce::String ("1.3"));

    WindowRun run (xvfb, root);
    ASSERT_TRUE (run.diagnosticBounds().has_value());
    ASSERT_EQ (run.settledGeometry().getHeight(), 478);   // 368 * 1.3

    // The list is probed every two seconds: the new row shows by the next probe (the limits
    // here only bound a failing run).
    installs.install (6, { "VST3" });
    EXPECT_TRUE (run.waitForGeometry ([] (R g) { return g.getHeight() == 523 && g.getWidth() == 1196; }, 20000))
        << "grows by 34 units at 1.3: " << run.geometry().toString();

    installs.uninstall (6, "VST3");
    EXPECT_TRUE (run.waitForGeometry ([] (R g) { return g.getHeight() == 478 && g.getWidth() == 1196; }, 20000))
        << run.geometry().toString();

    // Ending the program writes whatever it still holds.
    EXPECT_EQ (run.process.stop (20000), 0);
    EXPECT_EQ (storedValue (root, "size"), std::optional<juce::String> ("1.3"));
}
