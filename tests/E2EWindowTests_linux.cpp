// The windowed program on a real X server (Xvfb), bare or under window managers of three
// families, driven the way a user drives it: xdotool clicks and keys, resizes, moves and
// maximising through the X server, files appearing in the probe folders. The zoom rules
// themselves are WindowTests' table; these check what only a real server shows: where the
// client area ends up, the limits the manager enforces, what the user's resizes store, and
// that the manager's refusals and panels are followed.

#include "InstallTree.h"
#include "TestSupport.h"
#include "XvfbSupport.h"

#include "SkinTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace testing_support;
using R = juce::Rectangle<int>;
using Manager = XvfbSession::Manager;

namespace
{
    /** The kind of desktop a test runs on: a bare X server, or one of the window managers. */
    struct Desktop
    {
        bool managed;
        Manager manager;

        juce::String name() const { return managed ? XvfbSession::nameOf (manager) : juce::String ("BareServer"); }

        XvfbSession::Options options (int width, int height, int scaleFactor = 1) const
        {
            return { width, height, managed, manager, scaleFactor };
        }

        /** Metacity keeps a window's whole frame inside the work area: a client area asked for
            nearer its top than the title bar is high is moved down until the frame fits. */
        bool keepsFrameInWorkArea() const { return managed && manager == Manager::metacity; }
    };

    /** Desktops print as their names in test failures. */
    void PrintTo (const Desktop& d, std::ostream* os) { *os << d.name(); }

    const Desktop bareServer { false, Manager::openbox }, openbox { true, Manager::openbox },
                  metacity { true, Manager::metacity }, i3 { true, Manager::i3 },
                  icewm { true, Manager::icewm }, jwm { true, Manager::jwm };

    std::string desktopName (const ::testing::TestParamInfo<Desktop>& info) { return info.param.name().toStdString(); }

    constexpr int designHeightFor (int products) { return 334 + 34 * juce::jmax (1, products); }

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

            if (! process.waitForOutput (hasLine, 60000))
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
                id = xvfb.run ("xdotool", { "search", "--sync", "--onlyvisible", "--name", "^QIRO KORVELA$" }, 30000)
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

        /** Waits until the X server has the window where the condition wants it. */
        bool waitForGeometry (const std::function<bool (R)>& isDone, int timeoutMs = 30000)
        {
            return eventually ([&] { return isDone (geometry()); }, timeoutMs);
        }

        /** The size hints the window gives its manager (WM_NORMAL_HINTS), as xprop prints them. */
        juce::String normalHints() { return xvfb.run ("xprop", { "-id", windowId(), "WM_NORMAL_HINTS" }).out; }

        /** The minimum and maximum size that the window asks its manager for, as
            (min width, min height, max width, max height), or nothing. */
        std::optional<R> sizeLimits()
        {
            const auto hints = normalHints();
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

        /** Where the rules' bounds end up on this desktop: where they say, or, under a manager
            that keeps the frame inside the work area (from workAreaTop down), as far down as
            the window's title bar needs. */
        R placedUnder (const Desktop& desktop, R rules, int workAreaTop = 0)
        {
            if (! desktop.keepsFrameInWorkArea())
                return rules;

            // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
            juce::StringArray extents;
            extents.addTokens (xvfb.run ("xprop", { "-id", windowId(), "_NET_FRAME_EXTENTS" }).out.fromFirstOccurrenceOf ("= ", false, false), ",", {});
            return extents.size() == 4 ? rules.withY (juce::jmax (rules.getY(), workAreaTop + extents[2].trim().getIntValue())) : R();
        }

        /** The window's _NET_WM_STATE, as xprop prints it. */
        juce::String windowState() { return xvfb.run ("xprop", { "-id", windowId(), "_NET_WM_STATE" }).out; }

        static const char* heldState (bool fullScreen) { return fullScreen ? "_NET_WM_STATE_FULLSCREEN" : "_NET_WM_STATE_MAXIMIZED_VERT"; }

        /** Asks the manager, as a pager or a key binding does, to maximise the window or make it
            full screen (hold), or to let go of it again; says whether the window's state shows
            it then. */
        bool setHeld (bool fullScreen, bool hold)
        {
            const juce::String state = fullScreen ? "fullscreen" : "maximized_vert,maximized_horz";

            if (xvfb.run ("wmctrl", { "-i", "-r", windowId(), "-b", (hold ? "add," : "remove,") + state }).exitCode != 0)
                return false;

            return eventually ([&] { return windowState().contains (heldState (fullScreen)) == hold; }, 20000);
        }

        /** Whether the window shows the rows of that many products: the content, fitted into
            the window, has grown into the black band above the content for one product fewer
            (the window's background; the skin's own is never pure black). */
        bool showsRowsOf (int products)
        {
            const auto g = geometry();
            const auto bandTop = [&] (int h) { return (g.getHeight() - h * juce::jmin ((double) g.getWidth() / 920.0, (double) g.getHeight() / h)) / 2.0; };
            const auto y = g.getY() + juce::roundToInt ((bandTop (designHeightFor (products - 1)) + bandTop (designHeightFor (products))) / 2.0);
            const auto shot = xvfb.screenshot();
            return shot.isValid() && shot.getPixelAt (g.getCentreX(), y) != juce::Colours::black;
        }

        bool menuIsOpen() const
        {
            return xvfb.run ("xdotool", { "search", "--onlyvisible", "--name", "^menu$" }).exitCode == 0;
        }

        /** Clicks the skin button (26 units square at 870, 16 of the content), wherever the
            content shows in the window: fitted in and centred at min (W / 920, H / h). */
        void clickSkinButton (int designHeight)
        {
            const auto g = geometry();
            const auto s = juce::jmin ((double) g.getWidth() / 920.0, (double) g.getHeight() / designHeight);
            const auto x = g.getX() + (g.getWidth() - 920.0 * s) / 2.0 + 883.0 * s;
            const auto y = g.getY() + (g.getHeight() - designHeight * s) / 2.0 + 29.0 * s;
            xvfb.run ("xdotool", { "mousemove", juce::String (juce::roundToInt (x)), juce::String (juce::roundToInt (y)), "click", "1" });
        }

        /** Opens the view menu with a click on the skin button and picks an item with the keys
            (all sent at once: the program hands them to the menu in order); says whether the
            menu opened and the outcome then showed. */
        bool pickFromMenu (int designHeight, const juce::StringArray& keys, const std::function<bool()>& outcome, int timeoutMs = 30000)
        {
            clickSkinButton (designHeight);

            if (! eventually ([&] { return menuIsOpen(); }, timeoutMs))
            {
                problem = "no menu opened; the window is at " + geometry().toString();
                return false;
            }

            auto args = juce::StringArray { "key", "--delay", "20" };
            args.addArray (keys);
            xvfb.run ("xdotool", args);

            if (eventually (outcome, timeoutMs))
                return true;

            problem = juce::String ("the keys' outcome did not show; the menu is ") + (menuIsOpen() ? "open" : "closed");
            return false;
        }

        /** What went wrong in the last pickFromMenu that failed. */
        juce::String problem;

        /** Makes sure the program has handled every X event sent to it so far: it handles them
            in order, and the last is a click that opens its menu (which Escape closes again). */
        bool syncWithProgram (int designHeight)
        {
            return pickFromMenu (designHeight, { "Escape" }, [this] { return ! menuIsOpen(); });
        }

        /** Processor time the program has used so far, in seconds (user and system). */
        double processorSeconds() const
        {
            std::ifstream stat ("/proc/" + std::to_string (process.processId()) + "/stat");
            std::string text ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());
            juce::StringArray fields;
            fields.addTokens (juce::String (text).fromLastOccurrenceOf (")", false, false), " ", {});
            fields.removeEmptyStrings();

            // After the name: state is field 3, utime and stime are fields 14 and 15.
            if (fields.size() < 13)
                return -1.0;

            return (double) (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / (double) ::sysconf (_SC_CLK_TCK);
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

    double storedSize (const TempFolder& root) { return storedValue (root, "size").value_or ("0").getDoubleValue(); }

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

    void installProducts (const TempFolder& root, int count)
    {
        const auto installs = installTreeOf (root);

        for (int i = 0; i < count; ++i)
            installs.install (i, { "VST3" });
    }

    /** Runs independent cases side by side, each on an X server of its own, at most `atOnce`
        at a time (the machine runs other tests too). */
    void sideBySide (size_t count, const std::function<void (size_t)>& runCase, size_t atOnce = 3)
    {
        for (size_t first = 0; first < count; first += atOnce)
        {
            std::vector<std::thread> running;

            for (auto i = first; i < juce::jmin (count, first + atOnce); ++i)
                running.emplace_back (runCase, i);

            for (auto& t : running)
                t.join();
        }
    }

    /** The root window's work area, as a window manager or a test set it. */
    juce::String rootWorkArea (const XvfbSession& xvfb)
    {
        return xvfb.run ("xprop", { "-root", "_NET_WORKAREA" }).out.fromFirstOccurrenceOf ("= ", false, false).trim();
    }
} // namespace

//==============================================================================
/** Placement and hand resizes on a bare X server and under two managers of different families:
    a stacking one (openbox) and a compositing one (metacity). Each frames and places the
    window, answers the program's requests later and enforces its size hints. */
class E2EWindowScreens : public ::testing::TestWithParam<Desktop> {};

INSTANTIATE_TEST_SUITE_P (Desktops, E2EWindowScreens, ::testing::Values (bareServer, openbox, metacity), desktopName);

TEST_P (E2EWindowScreens, ClientAreaEndsWhereTheRulesSayWithTheWindowsOwnLimits)
{
    struct Case
    {
        const char* what;
        int screenWidth, screenHeight;
        std::optional<juce::String> saved;
        int products;
        R bounds;
    };

    // Beyond the rules, what a manager can get wrong: the client area's place under a frame,
    // the maximum (a manager that takes the frame off it keeps a 2.0 window smaller), and the
    // minimum (lowered to a window cut to a small screen, or the manager makes it taller).
    const std::vector<Case> cases {
        { "first start", 1920, 1080, std::nullopt, 0, { 500, 356, 920, 368 } },
        { "5 opens at 2", 1920, 1080, "5", 0, { 40, 172, 1840, 736 } },
        { "small screen, 1.0 with three products fits", 1024, 600, "1.0", 3, { 52, 82, 920, 436 } },
        { "small screen, 1.5 is lowered to the width's fit", 1024, 600, "1.5", 0, { 8, 99, 1008, 403 } },
        { "small screen, ten products lower it to the height's fit", 1024, 600, "1.0", 10, { 146, 32, 732, 536 } },
        { "small screen, all products: 0.5, cut to the screen", 1024, 600, "1.0", 31, { 282, 16, 460, 568 } },
    };

    sideBySide (cases.size(), [&] (size_t index)
    {
        const auto& c = cases[index];
        SCOPED_TRACE (c.what);
        XvfbSession xvfb (GetParam().options (c.screenWidth, c.screenHeight));
        ASSERT_TRUE (xvfb.isRunning());

        TempFolder root;
        installProducts (root, c.products);

        if (c.saved.has_value())
            writeSettings (root, c.saved);

        WindowRun run (xvfb, root);
        EXPECT_EQ (run.diagnosticBounds(), std::optional<R> (c.bounds));

        // The client area itself ends there once the manager is done, and stays there.
        const auto h = designHeightFor (c.products);
        const auto placed = run.placedUnder (GetParam(), c.bounds);
        EXPECT_TRUE (run.waitForGeometry ([&] (R g) { return g == placed; })) << run.geometry().toString();
        EXPECT_TRUE (run.syncWithProgram (h)) << run.problem;
        EXPECT_EQ (run.geometry(), placed);

        // The limits are the window's own (460 to 1840 wide, h / 2 to 2 h high), the
        // minimum lowered to a window cut to the screen, so the manager keeps it there.
        EXPECT_EQ (run.sizeLimits(), std::optional<R> (R (juce::jmin (460, c.bounds.getWidth()), juce::jmin (h / 2, c.bounds.getHeight()),
                                                          1840, 2 * h)));
        EXPECT_EQ (run.process.stop (20000), 0);

        // The start stored the skin, but never a size of its own.
        EXPECT_EQ (storedValue (root, "skin"), std::optional<juce::String> ("1"));
        EXPECT_EQ (storedValue (root, "size"), c.saved);
    });
}

TEST_P (E2EWindowScreens, HandResizeIsStoredAndTheNextStartOpensAtIt)
{
    struct Case
    {
        const char* what;
        bool needsManager;
        int width, height;     // asked for through the X server, as a drag of the frame does
        R resized;             // the client area that results
        double stored;
        R next;                // the size of the next start's window
    };

    const std::vector<Case> cases {
        { "a drag", false, 1000, 500, { 0, 0, 1000, 500 }, 1000.0 / 920.0, { 0, 0, 1000, 400 } },
        { "a drag of the bottom edge: the width stays the rules'", false, 920, 300, { 0, 0, 920, 300 }, 300.0 / 368.0, { 0, 0, 750, 300 } },
        { "below the limits: the manager holds it at 460 x h / 2", true, 300, 100, { 0, 0, 460, 184 }, 0.5, { 0, 0, 460, 184 } },
    };

    sideBySide (cases.size(), [&] (size_t index)
    {
        const auto& c = cases[index];

        if (c.needsManager && ! GetParam().managed)
            return;

        SCOPED_TRACE (c.what);
        XvfbSession xvfb (GetParam().options (1920, 1080));
        ASSERT_TRUE (xvfb.isRunning());
        TempFolder root;

        {
            WindowRun run (xvfb, root);
            ASSERT_TRUE (run.diagnosticBounds().has_value());
            ASSERT_TRUE (run.waitForGeometry ([] (R g) { return g == R (500, 356, 920, 368); })) << run.geometry().toString();

            ASSERT_EQ (xvfb.run ("xdotool", { "windowsize", run.windowId(), juce::String (c.width), juce::String (c.height) }).exitCode, 0);
            ASSERT_TRUE (run.waitForGeometry ([&] (R g) { return g.withZeroOrigin() == c.resized; })) << run.geometry().toString();

            // Stored with the settings' save three seconds after the change; the bound is for
            // a busy machine.
            EXPECT_TRUE (eventually ([&] { return storedValue (root, "size").has_value(); }, 20000));
            EXPECT_NEAR (storedSize (root), c.stored, 1.0e-6);
            EXPECT_EQ (run.process.stop (20000), 0);
        }

        WindowRun again (xvfb, root);
        const auto bounds = again.diagnosticBounds();
        ASSERT_TRUE (bounds.has_value());
        EXPECT_EQ (bounds->withZeroOrigin(), c.next);
        EXPECT_TRUE (again.waitForGeometry ([&] (R g) { return g == *bounds; })) << again.geometry().toString();
    });
}

TEST_P (E2EWindowScreens, RowsOfNewlyInstalledProductsResizeTheWindow)
{
    XvfbSession xvfb (GetParam().options (1920, 1080));
    ASSERT_TRUE (xvfb.isRunning());
    TempFolder root;
    const auto installs = installTreeOf (root);
    installs.install (2, { "APP" });
    writeSettings (root, juce::String ("1.3"));

    WindowRun run (xvfb, root);
    ASSERT_TRUE (run.diagnosticBounds().has_value());
    ASSERT_TRUE (run.waitForGeometry ([] (R g) { return g.getHeight() == 478; })) << "368 * 1.3: " << run.geometry().toString();

    // The list is probed every two seconds: the new row shows by the next probe (the limits
    // here only bound a failing run).
    installs.install (6, { "VST3" });
    EXPECT_TRUE (run.waitForGeometry ([] (R g) { return g.getHeight() == 523 && g.getWidth() == 1196; }))
        << "grows by 34 units at 1.3: " << run.geometry().toString();

    installs.uninstall (6, "VST3");
    EXPECT_TRUE (run.waitForGeometry ([] (R g) { return g.getHeight() == 478 && g.getWidth() == 1196; }))
        << run.geometry().toString();

    // Ending the program writes whatever it still holds.
    EXPECT_EQ (run.process.stop (20000), 0);
    EXPECT_EQ (storedValue (root, "size"), std::optional<juce::String> ("1.3"));
}

//==============================================================================
/** The desktop's work area (what its panels leave free): on a bare server as a test sets it,
    under a manager as a panel's strut makes it. */
class E2EWindowWorkArea : public ::testing::TestWithParam<Desktop>
{
protected:
    /** A server whose work area leaves out bands at the top and the bottom of the screen (in
        the screen's pixels): the root window's property on a bare server, panels' under a
        manager. */
    struct Layout
    {
        int width = 1366, height = 768;
        int scaleFactor = 1;
        int top = 40, bottom = 0;
    };

    class Desk
    {
    public:
        explicit Desk (Desktop d) : Desk (d, Layout {}) {}

        Desk (Desktop d, Layout l)
            : desktop (d), layout (l),
              xvfb ([d, l]
                    {
                        auto o = d.options (l.width, l.height, l.scaleFactor);
                        o.topPanel = d.managed ? l.top : 0;
                        o.bottomPanel = d.managed ? l.bottom : 0;
                        return o;
                    }())
        {
        }

        bool start()
        {
            if (! xvfb.isRunning())
                return false;

            bottom = desktop.managed ? layout.bottom : 0;
            return takeOffBottom (desktop.managed ? 0 : layout.bottom);
        }

        /** Takes `height` more pixels off the bottom of the work area while the program runs: a
            new value of the property, or a panel. */
        bool addBottom (int height) { return takeOffBottom (height); }

        const Desktop desktop;
        const Layout layout;
        XvfbSession xvfb;

    private:
        bool takeOffBottom (int height)
        {
            bottom += height;

            if (! desktop.managed)
                xvfb.run ("xprop", { "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", workArea() });
            else if (height > 0)
                panels.push_back (std::make_unique<Panel> (xvfb, Panel::Edge::bottom, height));

            // A manager lists the area once per desktop.
            return eventually ([&] { return rootWorkArea (xvfb).startsWith (workArea()); }, 20000);
        }

        juce::String workArea() const
        {
            return "0, " + juce::String (layout.top) + ", " + juce::String (layout.width) + ", " + juce::String (layout.height - layout.top - bottom);
        }

        int bottom = 0;
        std::vector<std::unique_ptr<Panel>> panels;    // go before the server
    };
};

INSTANTIATE_TEST_SUITE_P (Desktops, E2EWindowWorkArea, ::testing::Values (bareServer, openbox, metacity), desktopName);

TEST_P (E2EWindowWorkArea, CentringFitAndKeepOnScreenUseIt)
{
    struct Case
    {
        const char* what;
        Layout layout;
        int products;
        R bounds;      // the window's own, in the desktop's units (X pixels / scale factor)
    };

    // The default work area is 1366 x 728 from y = 40: centred there, not on the screen (which
    // would give y = 166), and ten products fit 664 / 674 of their size into its height, not
    // 704. At scale factor 2 the work area, 1920 x 880 X pixels above a 200 pixel panel, is 960
    // x 440 units: centred there, the window is at 40, 72 on the X screen and ends at 808, where
    // centring on the screen would put its bottom behind the panel, at 908.
    const std::vector<Case> cases {
        { "1.0 with three products, centred in the work area", {}, 3, { 223, 186, 920, 436 } },
        { "1.0 with ten products, fitted to the work area", {}, 10, { 230, 72, 906, 664 } },
        { "scale factor 2, a panel at the bottom", { 1920, 1080, 2, 0, 200 }, 0, { 20, 36, 920, 368 } },
    };

    sideBySide (cases.size(), [&] (size_t index)
    {
        const auto& c = cases[index];
        SCOPED_TRACE (c.what);
        Desk desk (GetParam(), c.layout);
        ASSERT_TRUE (desk.start()) << rootWorkArea (desk.xvfb);

        TempFolder root;
        installProducts (root, c.products);
        writeSettings (root, juce::String ("1.0"));

        WindowRun run (desk.xvfb, root);
        EXPECT_EQ (run.diagnosticBounds(), std::optional<R> (c.bounds));
        const auto placed = run.placedUnder (GetParam(), c.bounds * c.layout.scaleFactor, c.layout.top);
        EXPECT_TRUE (run.waitForGeometry ([&] (R g) { return g == placed; })) << run.geometry().toString();
        EXPECT_EQ (run.process.stop (20000), 0);
        EXPECT_EQ (storedValue (root, "size"), std::optional<juce::String> ("1.0"));
    });
}

TEST_P (E2EWindowWorkArea, KeepOnScreenFollowsAPanelAddedWhileTheProgramRuns)
{
    Desk desk (GetParam());
    auto& xvfb = desk.xvfb;
    ASSERT_TRUE (desk.start()) << rootWorkArea (xvfb);

    TempFolder root;
    installProducts (root, 3);
    WindowRun run (xvfb, root);
    ASSERT_EQ (run.diagnosticBounds(), std::optional<R> (R (223, 186, 920, 436)));
    ASSERT_TRUE (run.waitForGeometry ([] (R g) { return g == R (223, 186, 920, 436); })) << run.geometry().toString();

    // A second panel takes 100 pixels off the bottom and the user moves the window down over
    // it; the next time the rules place the window (a new row here) they keep its bottom
    // inside the work area: at 668 - 470, not at the screen's 768 - 470.
    ASSERT_TRUE (desk.addBottom (100)) << rootWorkArea (xvfb);
    ASSERT_EQ (xvfb.run ("xdotool", { "windowmove", run.windowId(), "400", "300" }).exitCode, 0);
    // (Metacity keeps it inside the work area itself.)
    ASSERT_TRUE (run.waitForGeometry ([] (R g) { return g.getX() == 400 && g.getY() > 198; })) << run.geometry().toString();
    ASSERT_TRUE (run.syncWithProgram (designHeightFor (3))) << run.problem;

    installProducts (root, 4);
    EXPECT_TRUE (run.waitForGeometry ([] (R g) { return g == R (400, 198, 920, 470); })) << run.geometry().toString();
    EXPECT_EQ (run.process.stop (20000), 0);
}

//==============================================================================
/** A window the manager holds at a size of its own: maximised by a stacking or compositing
    manager, tiled by a tiling one. Every size the program asks for is refused there. */
struct Holding
{
    Desktop desktop;
    bool fullScreen = false;   // else maximised (or tiled)
};

void PrintTo (const Holding& h, std::ostream* os) { *os << h.desktop.name() << (h.fullScreen ? " full screen" : ""); }

class E2EWindowHeld : public ::testing::TestWithParam<Holding> {};

std::string holdingName (const ::testing::TestParamInfo<Holding>& info)
{
    return info.param.desktop.name().toStdString() + (info.param.fullScreen ? "FullScreen" : "");
}

INSTANTIATE_TEST_SUITE_P (Desktops, E2EWindowHeld, ::testing::Values (Holding { openbox }, Holding { metacity }, Holding { i3 }, Holding { openbox, true }),
                          holdingName);

TEST_P (E2EWindowHeld, RowAndMenuSizeLeaveTheProgramIdleAndTheRestoreStoresItsOwnSize)
{
    const auto& desktop = GetParam().desktop;
    const auto tiling = desktop.manager == Manager::i3;
    XvfbSession xvfb (desktop.options (1366, 768));
    ASSERT_TRUE (xvfb.isRunning());

    TempFolder root;
    installProducts (root, 1);
    WindowRun run (xvfb, root);
    ASSERT_TRUE (run.diagnosticBounds().has_value());

    // Held: a tiling manager tiles the window from the start; the others maximise it, or make
    // it full screen, when asked.
    if (! tiling)
    {
        ASSERT_TRUE (run.waitForGeometry ([] (R g) { return g == R (223, 200, 920, 368); })) << run.geometry().toString();
        ASSERT_TRUE (run.setHeld (GetParam().fullScreen, true)) << run.windowState();
    }

    const auto isHeld = [] (R g) { return g.getWidth() > 1300; };
    ASSERT_TRUE (run.waitForGeometry (isHeld)) << run.geometry().toString();
    ASSERT_TRUE (run.syncWithProgram (designHeightFor (1))) << run.problem;

    // What the held window costs when nothing happens (it repaints as the list is probed), to
    // tell idle from busy in any build.
    const auto processorSecondsOver8s = [&]
    {
        const auto before = run.processorSeconds();
        juce::Thread::sleep (8000);
        return run.processorSeconds() - before;
    };
    const auto idle = processorSecondsOver8s();
    EXPECT_GE (idle, 0.0);

    // A second row: the content, fitted into the held window, grows.
    installProducts (root, 2);
    ASSERT_TRUE (eventually ([&] { return run.showsRowsOf (2); }, 20000)) << "the second row shows";

    // ... SPACE, QIRO, 50, 60, 70, 85 %: refused, like the row's new size.
    ASSERT_TRUE (run.pickFromMenu (designHeightFor (2), { "Down", "Down", "Down", "Down", "Down", "Down", "Return" }, [&] { return ! run.menuIsOpen(); }))
        << run.problem;

    // Still idle: a window that asked again at every refusal kept a core busy for good (some
    // 30 to 50 % of it, ten times the idle cost).
    const auto used = processorSecondsOver8s();
    EXPECT_LT (used, 2.0 * idle + 0.2) << "processor seconds over 8 s, idle " << idle << ", held at " << run.geometry().toString();
    EXPECT_TRUE (isHeld (run.geometry())) << run.geometry().toString();

    // Restored (floated, for the tiling manager): the manager gives the window a size, the
    // user's resize that is stored; then the rules give it their size for the two rows at that
    // scale. The menu's 85 % is never stored.
    if (tiling)
        ASSERT_EQ (xvfb.run ("i3-msg", { "[id=" + run.windowId() + "] floating enable" }).exitCode, 0);
    else
        ASSERT_TRUE (run.setHeld (GetParam().fullScreen, false)) << run.windowState();

    // The size before the manager held it: 920 x 368, now 368 / 402 of the two rows' size.
    const auto restoredSize = tiling ? R (0, 0, 920, 368) : R (0, 0, 842, 368);
    EXPECT_TRUE (run.waitForGeometry ([&] (R g) { return g.withZeroOrigin() == restoredSize; })) << run.geometry().toString();
    EXPECT_TRUE (run.syncWithProgram (designHeightFor (2))) << run.problem;
    EXPECT_EQ (run.geometry().withZeroOrigin(), restoredSize);
    EXPECT_EQ (run.process.stop (20000), 0);
    EXPECT_NEAR (storedSize (root), 368.0 / 402.0, 1.0e-6);
}

/** Starts the program with three products at "size" 1 and waits until the window shows at
    the rules' size for them, 920 x 436; nothing when it does not. */
std::unique_ptr<WindowRun> startWithThreeProductsAtOne (const XvfbSession& xvfb, const TempFolder& root)
{
    installProducts (root, 3);
    writeSettings (root, juce::String ("1.0"));
    auto run = std::make_unique<WindowRun> (xvfb, root);

    if (run->diagnosticBounds().has_value() && run->waitForGeometry ([] (R g) { return g.withZeroOrigin() == R (0, 0, 920, 436); }))
        return run;

    ADD_FAILURE() << "the window did not open at 920 x 436: " << run->geometry().toString();
    return nullptr;
}

//==============================================================================
/** A row that appears while the manager holds the window, under stacking managers that take
    size hints written meanwhile as the window's new normal geometry: the window is left
    exactly as held, and the release is a resize of the user's, after which the rules give
    the window their size for the rows of that moment. */
class E2EWindowHeldRow : public ::testing::TestWithParam<Holding> {};

INSTANTIATE_TEST_SUITE_P (Desktops, E2EWindowHeldRow, ::testing::Values (Holding { icewm }, Holding { icewm, true }, Holding { jwm, true }),
                          holdingName);

TEST_P (E2EWindowHeldRow, IsLeftAsHeldAndTheReleaseGetsTheRulesSizeAtTheRestoredScale)
{
    const auto fullScreen = GetParam().fullScreen;
    XvfbSession xvfb (GetParam().desktop.options (1366, 768));
    ASSERT_TRUE (xvfb.isRunning());
    TempFolder root;
    const auto started = startWithThreeProductsAtOne (xvfb, root);
    ASSERT_NE (started, nullptr);
    auto& run = *started;

    ASSERT_TRUE (run.setHeld (fullScreen, true)) << run.windowState();
    ASSERT_TRUE (run.waitForGeometry ([] (R g) { return g.getWidth() == 1366; })) << run.geometry().toString();
    ASSERT_TRUE (run.syncWithProgram (designHeightFor (3))) << run.problem;
    const auto held = run.geometry();
    const auto hints = run.normalHints();

    if (fullScreen)
    {
        EXPECT_EQ (held, R (0, 0, 1366, 768));
    }

    // A fourth product: its row shows in the held window, which neither moves nor changes
    // size, and its hints (new limits among them) wait for the release.
    installProducts (root, 4);
    ASSERT_TRUE (eventually ([&] { return run.showsRowsOf (4); }, 20000)) << "the fourth row shows";
    ASSERT_TRUE (run.syncWithProgram (designHeightFor (4))) << run.problem;
    EXPECT_EQ (run.geometry(), held);
    EXPECT_TRUE (run.windowState().contains (WindowRun::heldState (fullScreen))) << run.windowState();
    EXPECT_EQ (run.normalHints(), hints);

    // Let go: the manager gives back 920 x 436, the user's resize, stored as 436 / 470 of the
    // four rows' size; the rules then make the window 853 x 436 at that scale.
    ASSERT_TRUE (run.setHeld (fullScreen, false)) << run.windowState();
    EXPECT_TRUE (run.waitForGeometry ([] (R g) { return g.withZeroOrigin() == R (0, 0, 853, 436); })) << run.geometry().toString();
    EXPECT_TRUE (run.syncWithProgram (designHeightFor (4))) << run.problem;
    EXPECT_EQ (run.geometry().withZeroOrigin(), R (0, 0, 853, 436));
    EXPECT_FALSE (run.windowState().contains (WindowRun::heldState (fullScreen))) << run.windowState();
    EXPECT_EQ (run.process.stop (20000), 0);
    EXPECT_NEAR (storedSize (root), 436.0 / 470.0, 1.0e-6);
}

TEST (E2EWindow, MenuSizePickedWhileMaximisedIsNeitherKeptNorStored)
{
    // Three products at 1 on 1920 x 1080 under openbox: maximised, 85 % picked from the menu
    // (refused there), restored. The restore gives back 920 x 436, stored as 1 again, and the
    // rules' size at 1 is that same size. Whether a pick comes back depends on how the
    // manager's answers interleave with the program's, so the round is made several times.
    XvfbSession xvfb (openbox.options (1920, 1080));
    ASSERT_TRUE (xvfb.isRunning());
    TempFolder root;
    const auto started = startWithThreeProductsAtOne (xvfb, root);
    ASSERT_NE (started, nullptr);
    auto& run = *started;
    const R normal (0, 0, 920, 436);

    for (int round = 1; round <= 4; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        ASSERT_TRUE (run.setHeld (false, true)) << run.windowState();
        ASSERT_TRUE (run.waitForGeometry ([] (R g) { return g.getWidth() > 1800; })) << run.geometry().toString();

        // ... SPACE, QIRO, 50, 60, 70, 85 %.
        ASSERT_TRUE (run.pickFromMenu (designHeightFor (3), { "Down", "Down", "Down", "Down", "Down", "Down", "Return" },
                                       [&] { return ! run.menuIsOpen(); }))
            << run.problem;

        ASSERT_TRUE (run.setHeld (false, false)) << run.windowState();
        ASSERT_TRUE (run.waitForGeometry ([&] (R g) { return g.withZeroOrigin() == normal; })) << run.geometry().toString();
        ASSERT_TRUE (run.syncWithProgram (designHeightFor (3))) << run.problem;
        ASSERT_EQ (run.geometry().withZeroOrigin(), normal);
    }

    EXPECT_EQ (run.process.stop (20000), 0);
    EXPECT_NEAR (storedSize (root), 1.0, 1.0e-6);
}

//==============================================================================
TEST (E2EWindow, StartsUnderLoadOpenWhereTheRulesSayAndStoreNothing)
{
    // A busy machine lets the window manager fall behind the program's requests; every start
    // must still end at the rules' bounds with "size" as saved. The starts are independent,
    // each with a server and a manager of its own, so they run side by side: more load still.
    constexpr size_t starts = 8;
    const R expected (8, 64, 1350, 640);
    BusyLoops load (3);

    sideBySide (starts, [&] (size_t index)
    {
        SCOPED_TRACE ("start " + std::to_string (index + 1));
        XvfbSession xvfb (openbox.options (1366, 768));
        ASSERT_TRUE (xvfb.isRunning());

        TempFolder root;
        installProducts (root, 3);
        writeSettings (root, juce::String ("1.5"));

        WindowRun run (xvfb, root);
        EXPECT_EQ (run.diagnosticBounds(), std::optional<R> (expected));
        EXPECT_TRUE (run.waitForGeometry ([&] (R g) { return g == expected; })) << run.geometry().toString();

        // Everything the manager sent before the sync has been judged; ending the program
        // writes whatever it stored.
        EXPECT_TRUE (run.syncWithProgram (designHeightFor (3))) << run.problem;
        EXPECT_EQ (run.geometry(), expected);
        EXPECT_EQ (run.process.stop (20000), 0);
        EXPECT_EQ (storedValue (root, "size"), std::optional<juce::String> ("1.5"));
    }, starts);
}

TEST (E2EWindow, SkinButtonMenuPicksSkinAndSizeAndTheCloseButtonQuits)
{
    XvfbSession xvfb (openbox.options (1920, 1080));
    ASSERT_TRUE (xvfb.isRunning());
    TempFolder root;

    WindowRun run (xvfb, root);
    ASSERT_TRUE (run.diagnosticBounds().has_value());
    ASSERT_TRUE (run.waitForGeometry ([] (R g) { return g == R (500, 356, 920, 368); })) << run.geometry().toString();

    // ... SPACE, QIRO, 50, 60, 70, 85 %.
    EXPECT_TRUE (run.pickFromMenu (368, { "Down", "Down", "Down", "Down", "Down", "Down", "Return" },
                                   [&] { return run.geometry().withZeroOrigin() == R (0, 0, 782, 313); }))
        << run.problem;

    // A spot of plain background between the title and the list, 450 by 120 units in.
    const auto backgroundPixel = [&]
    {
        const auto g = run.geometry();
        const auto shot = xvfb.screenshot();
        return shot.isValid() ? shot.getPixelAt (g.getX() + juce::roundToInt (450 * 0.85f), g.getY() + juce::roundToInt (120 * 0.85f)) : juce::Colour();
    };

    const auto qiroBackground = qiro::paletteOf (0).background;
    ASSERT_NE (backgroundPixel(), qiroBackground) << "starts in SPACE";

    // The skin button opens the menu; its second item is QIRO. The save that writes the skin
    // would write a size the menu's pick had stored too.
    EXPECT_TRUE (run.pickFromMenu (368, { "Down", "Down", "Return" }, [&] { return backgroundPixel() == qiroBackground; }))
        << "QIRO is drawn: " << run.problem;
    EXPECT_TRUE (eventually ([&] { return storedValue (root, "skin") == std::optional<juce::String> ("0"); }, 20000));
    EXPECT_FALSE (storedValue (root, "size").has_value()) << "a size from the menu is never stored";

    // Nor when the window closes.
    ASSERT_EQ (xvfb.run ("wmctrl", { "-i", "-c", run.windowId() }).exitCode, 0);
    EXPECT_EQ (run.process.waitForExit (20000), std::optional<int> (0)) << "the close button quits";
    EXPECT_FALSE (storedValue (root, "size").has_value());
    EXPECT_EQ (storedValue (root, "skin"), std::optional<juce::String> ("0"));
}

TEST (E2EWindow, HandResizesAtScaleFactorTwoAreStoredWithTheSave)
{
    // The desktop's scale factor 2: the program's units are two pixels each, and the framework
    // rounds an odd pixel size to the even unit (half to even). Each resize below stores its
    // scale with the settings' save, min (W / 920, H / 368) of the rounded size.
    XvfbSession xvfb (openbox.options (1920, 1080, 2));
    ASSERT_TRUE (xvfb.isRunning());
    TempFolder root;

    WindowRun run (xvfb, root);
    ASSERT_TRUE (run.diagnosticBounds().has_value());
    ASSERT_TRUE (run.waitForGeometry ([] (R g) { return g.withZeroOrigin() == R (0, 0, 1840, 736); })) << run.geometry().toString();

    struct Case { int width, height; double stored; };
    const std::vector<Case> cases {
        { 1201, 701, 600.0 / 920.0 },    // 600.5 x 350.5 units: 600 x 350
        { 1400, 801, 700.0 / 920.0 },    // 700 x 400.5: 700 x 400
        { 1841, 621, 310.0 / 368.0 },    // 920.5 x 310.5: 920 x 310, the height limits
        { 1500, 900, 750.0 / 920.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        ASSERT_EQ (xvfb.run ("xdotool", { "windowsize", run.windowId(), juce::String (c.width), juce::String (c.height) }).exitCode, 0);
        EXPECT_TRUE (eventually ([&] { return std::abs (storedSize (root) - c.stored) < 1.0e-6; }, 20000))
            << "stored " << storedSize (root) << ", window " << run.geometry().toString();
    }

    EXPECT_EQ (run.process.stop (20000), 0);
}
