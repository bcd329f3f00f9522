// Start-up of the real program: the per-user single instance and its hand-over, starts
// without a display, and the ways a windowed run is asked to end.

#include "TestSupport.h"
#include "XvfbSupport.h"

#include "app/native/InstanceChannel_linux.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;

namespace
{
    /** How long a wait for a state the program reaches may last before the test fails: only a
        failing run waits this long, and ASan builds on a busy machine are slow to start. */
    constexpr int patienceMs = 120000;

    /** Standard error without the version line that a debug build of the framework prints
        on every start. */
    juce::StringArray errorLines (const ProcessResult& run) { return outputLines (run.err); }

    /** The "skin" value in the settings file as the program wrote it, or nothing. */
    std::optional<juce::String> storedSkin (const TempFolder& root)
    {
        if (const auto xml = juce::parseXML (isolatedSettingsFile (root)))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == "skin")
                    return value->getStringAttribute ("val");

        return std::nullopt;
    }
} // namespace

//==============================================================================
// Without an X server. The test itself plays the running instance where one is needed.

class E2EStartup : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TempFolder root;
    EnvChanges env = [this] { auto e = isolatedEnvironment (root); e["DISPLAY"] = std::nullopt; e["WAYLAND_DISPLAY"] = std::nullopt; return e; }();
    juce::File runtime = juce::File (*env.at ("XDG_RUNTIME_DIR"));

    std::vector<juce::String> handedOver;

    /** Takes the instance of this run's user, as a running window would. */
    InstanceChannel::Claim actAsRunningInstance()
    {
        return InstanceChannel::claim (runtime, "QIRO KORVELA", {}, [this] (const juce::String& p) { handedOver.push_back (p); });
    }

    /** Runs the program while this thread serves the test's own instance channel. */
    ProcessResult runServing (const juce::String& program, const juce::StringArray& args)
    {
        std::vector<std::string> argv { program.toStdString() };
        for (const auto& a : args)
            argv.push_back (a.toStdString());

        return runServing (argv);
    }

    ProcessResult runServing (const std::vector<std::string>& argv)
    {
        ProcessResult result;
        std::atomic<bool> finished { false };
        std::thread runner ([&] { result = runProcess (argv, env, root.path(), patienceMs); finished = true; });
        runMessageLoopUntil ([&] { return finished.load(); }, patienceMs + 10000);
        runner.join();
        return result;
    }
};

TEST_F (E2EStartup, WindowedStartWithoutADisplaySaysSoOnceAndFails)
{
    for (const auto& display : std::vector<std::optional<juce::String>> { std::nullopt, juce::String(), juce::String (":4987") })
    {
        SCOPED_TRACE (display.value_or ("<unset>"));
        env["DISPLAY"] = display;

        const auto run = runProcess (programPath(), {}, env, root.path());

        EXPECT_GT (run.exitCode, 0) << "a clean failure, not a crash";
        EXPECT_EQ (run.out, "");
        EXPECT_EQ (errorLines (run).size(), 1) << run.err;
        EXPECT_TRUE (run.err.containsIgnoreCase ("display")) << run.err;
        EXPECT_FALSE (runtime.getChildFile ("qiro-korvela.socket").exists()) << "the instance it claimed is given up";
    }
}

TEST_F (E2EStartup, CommandsRunWithoutADisplayBesideARunningInstance)
{
    const auto running = actAsRunningInstance();
    ASSERT_NE (running.channel, nullptr);

    const auto status = runProcess (programPath(), { "--status" }, env, root.path());
    EXPECT_EQ (status.exitCode, 0);
    EXPECT_EQ (outputLines (status.out).size(), 31);

    const auto snapshot = runProcess (programPath(), { "--snapshot", "shot.png" }, env, root.path(), 120000);
    EXPECT_EQ (snapshot.exitCode, 0);
    EXPECT_EQ (outputLines (snapshot.out), juce::StringArray ((root / "shot.png").getFullPathName(), (root / "shot-qiro.png").getFullPathName()));
    EXPECT_TRUE ((root / "shot.png").existsAsFile());
    EXPECT_TRUE ((root / "shot-qiro.png").existsAsFile());

    EXPECT_TRUE (handedOver.empty());
}

TEST_F (E2EStartup, PlainStartHandsItsParametersToTheRunningInstanceAndEnds)
{
    const auto running = actAsRunningInstance();
    ASSERT_NE (running.channel, nullptr);

    // A program path with a blank and two hyphens: only a path kept whole keeps them out of
    // the parameters.
    const auto oddFolder = root.makeFolder ("my --apps");
    const auto copy = oddFolder.getChildFile ("korvela");
    ASSERT_TRUE (juce::File (programPath()).copyFileTo (copy));
    ASSERT_EQ (::chmod (copy.getFullPathName().toRawUTF8(), 0755), 0);

    struct Case { juce::String program; juce::StringArray args; juce::String parameters; };
    const std::vector<Case> cases {
        { programPath(), {}, "" },
        { programPath(), { "open", "my file.txt" }, "open \"my file.txt\"" },
        { copy.getFullPathName(), {}, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program + " " + c.args.joinIntoString (" "));
        handedOver.clear();

        const auto run = runServing (c.program, c.args);

        EXPECT_EQ (run.exitCode, 0);
        EXPECT_EQ (run.out, "");
        EXPECT_TRUE (errorLines (run).isEmpty()) << run.err;
        EXPECT_EQ (handedOver, std::vector<juce::String> { c.parameters });
    }
}

TEST_F (E2EStartup, RuntimeFolderTooLongForASocketAddressKeepsTheInstanceRule)
{
    // 130 characters: a socket address has room for 107 bytes.
    const auto name = juce::String::repeatedString ("r", 130 - root.path().getFullPathName().length() - 1);
    runtime = root.makeFolder (name);
    ASSERT_EQ (runtime.getFullPathName().length(), 130);
    ASSERT_EQ (::chmod (runtime.getFullPathName().toRawUTF8(), 0700), 0);
    env["XDG_RUNTIME_DIR"] = runtime.getFullPathName();

    const auto running = actAsRunningInstance();
    ASSERT_EQ (running.outcome, InstanceChannel::Outcome::running);

    const auto run = runServing (programPath(), { "open" });

    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (errorLines (run).isEmpty()) << run.err;
    EXPECT_EQ (handedOver, std::vector<juce::String> { "open" });
}

TEST_F (E2EStartup, StartsTrustOnlyTheirOwnUsersInstanceAndNeverWaitInVain)
{
    UnprivilegedUser user;
    ASSERT_EQ (::chmod (root.path().getFullPathName().toRawUTF8(), 0755), 0) << "the unprivileged runs go through it";
    const auto lockFile = runtime.getChildFile ("qiro-korvela.lock");
    const auto socketFile = runtime.getChildFile ("qiro-korvela.socket");
    const auto replacement = juce::String::fromUTF8 ("\xef\xbf\xbd");

    /** A lock file that the test creates and holds. */
    struct HeldLock
    {
        explicit HeldLock (const juce::File& f, int mode)
            : fd (::open (f.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, (mode_t) mode))
        {
            ::fchmod (fd, (mode_t) mode);
            ::flock (fd, LOCK_EX | LOCK_NB);
        }

        ~HeldLock() { ::close (fd); }
        const int fd;
    };

    /** A holder that takes connections on its socket and never answers. */
    struct SilentHolder
    {
        SilentHolder (const juce::File& lock, const juce::File& socketFile)
            : held (lock, 0600), listener (::socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0))
        {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            socketFile.getFullPathName().toStdString().copy (address.sun_path, sizeof (address.sun_path) - 1);
            ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address));
            ::listen (listener, 8);
        }

        ~SilentHolder()
        {
            if (connection >= 0)
                ::close (connection);

            ::close (listener);
        }

        /** Waits until a start's connection reaches the socket, and takes it. */
        bool connectionArrives (int timeoutMs)
        {
            pollfd p { listener, POLLIN, 0 };

            if (::poll (&p, 1, timeoutMs) <= 0)
                return false;

            connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
            return connection >= 0;
        }

        HeldLock held;
        const int listener;
        int connection = -1;
    };

    std::shared_ptr<SilentHolder> silent;

    enum class Outcome
    {
        delivered,        // the test's instance got the parameters; the start ended with code 0
        ranAlone,         // the start went on as a windowed run of its own (here: no display)
        saidUnreachable,  // the same, after saying that the running instance could not be reached
        endedByTheSignal  // SIGTERM during the wait ended the start with code 0
    };

    struct Case
    {
        const char* what;
        bool unprivileged;
        std::function<std::shared_ptr<void>()> prepare;   // what the start finds; kept during the run
        std::vector<std::string> arguments;
        Outcome outcome;
        juce::String parameters = {};
    };

    const std::vector<Case> cases {
        { "this user's instance", false, [&] { return std::make_shared<InstanceChannel::Claim> (actAsRunningInstance()); },
          { "open", "my file.txt" }, Outcome::delivered, "open \"my file.txt\"" },
        { "bytes that cannot be decoded", false, [&] { return std::make_shared<InstanceChannel::Claim> (actAsRunningInstance()); },
          { "r\xe9sum\xe9" }, Outcome::delivered, "r" + replacement + "sum" + replacement },
        { "another user's lock file, held", true, [&] { return std::make_shared<HeldLock> (lockFile, 0666); }, {}, Outcome::ranAlone },
        { "another user's process listening", true, [&]
          {
              auto claim = std::make_shared<InstanceChannel::Claim> (actAsRunningInstance());
              user.give (lockFile);
              ::chmod (socketFile.getFullPathName().toRawUTF8(), 0777);
              return claim;
          }, {}, Outcome::ranAlone },
        { "a holder whose socket is gone", false, [&] { return std::make_shared<HeldLock> (lockFile, 0600); }, {},
          Outcome::saidUnreachable },
        { "a quit signal while the holder does not answer", false, [&] { return silent = std::make_shared<SilentHolder> (lockFile, socketFile); }, {},
          Outcome::endedByTheSignal },
    };

    juce::StringArray skipped;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.unprivileged && user.unavailableBecause().isNotEmpty())
        {
            skipped.add (c.what);
            continue;
        }

        runtime.deleteRecursively();
        runtime.createDirectory();
        ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);

        if (c.unprivileged)
            user.give (runtime);

        handedOver.clear();
        const auto held = c.prepare();

        std::vector<std::string> argv { programPath().toStdString() };
        argv.insert (argv.end(), c.arguments.begin(), c.arguments.end());

        if (c.unprivileged)
            argv = user.command (argv);

        if (c.outcome == Outcome::endedByTheSignal)
        {
            BackgroundProcess start (juce::String (argv.front()), {}, env, root.path());

            // Inside the wait for an answer once its message has reached the holder.
            ASSERT_TRUE (silent->connectionArrives (patienceMs));
            start.signal (SIGTERM);
            EXPECT_EQ (start.waitForExit (patienceMs), std::optional<int> (0));
            EXPECT_TRUE (outputLines (start.errors()).isEmpty()) << start.errors();
            continue;
        }

        const auto run = runServing (argv);

        if (c.outcome == Outcome::delivered)
        {
            EXPECT_EQ (run.exitCode, 0);
            EXPECT_TRUE (errorLines (run).isEmpty()) << run.err;
            EXPECT_EQ (handedOver, std::vector<juce::String> { c.parameters });
        }
        else
        {
            EXPECT_EQ (run.exitCode, 1) << "a windowed start of its own, which has no display here";
            EXPECT_TRUE (run.err.containsIgnoreCase ("display")) << run.err;
            EXPECT_EQ (run.err.contains ("could not be reached"), c.outcome == Outcome::saidUnreachable) << run.err;
            EXPECT_TRUE (handedOver.empty());
        }

        EXPECT_EQ (run.out, "");
    }

    if (! skipped.isEmpty())
        GTEST_SKIP() << "not run: " << skipped.joinIntoString ("; ") << ", because " << user.unavailableBecause();
}

//==============================================================================
// Under a private X server with a window manager.

namespace
{
    /** One windowed start, its window diagnostic on. */
    struct WindowedRun
    {
        WindowedRun (const XvfbSession& x, const TempFolder& root, const juce::StringArray& args = {},
                     const juce::String& windowCheck = "1")
            : xvfb (x), process (programPath(), args, environmentFor (x, root, windowCheck), root.path())
        {
        }

        static EnvChanges environmentFor (const XvfbSession& x, const TempFolder& root, const juce::String& windowCheck)
        {
            auto env = isolatedEnvironment (root);
            env["DISPLAY"] = x.display();
            env["QIRO_WINDOW_CHECK"] = windowCheck;
            return env;
        }

        bool waitForDiagnostic()
        {
            return process.waitForOutput ([] (const juce::String& out) { return out.startsWith ("QIRO WINDOW") && out.containsChar ('\n'); }, patienceMs);
        }

        /** The X window that this process shows (the window manager's frame excluded). */
        juce::String window()
        {
            // A search can fail while other windows come and go; ask again until one is found.
            eventually ([this]
            {
                if (id.isEmpty())
                    id = xvfb.run ("xdotool", { "search", "--all", "--onlyvisible", "--pid", juce::String (process.processId()), "--name", "^QIRO KORVELA$" })
                             .out.trim().upToFirstOccurrenceOf ("\n", false, false);

                return id.isNotEmpty() || ! process.isRunning();
            }, patienceMs);

            return id;
        }

        /** True once the window manager has taken the window on (it answers requests such as
            closing it only from then on). */
        bool waitUntilManaged()
        {
            return eventually ([this] { return xvfb.run ("xprop", { "-id", window(), "WM_STATE" }).out.contains ("Normal"); }, patienceMs);
        }

        const XvfbSession& xvfb;
        BackgroundProcess process;
        juce::String id;
    };
} // namespace

class E2EWindowedStartup : public ::testing::Test
{
protected:
    XvfbSession xvfb { { 1920, 1080, true } };
    TempFolder root;

    juce::String activeWindow() const { return xvfb.run ("xdotool", { "getactivewindow" }).out.trim(); }

    int mainWindowCount() const
    {
        return outputLines (xvfb.run ("xdotool", { "search", "--onlyvisible", "--name", "^QIRO KORVELA$" }).out).size();
    }
};

TEST_F (E2EWindowedStartup, SecondPlainStartBringsTheRunningWindowToTheFrontAndEnds)
{
    KORVELA_REQUIRE_XVFB (xvfb);

    WindowedRun first (xvfb, root);
    ASSERT_TRUE (first.waitForDiagnostic());
    ASSERT_TRUE (first.window().isNotEmpty());

    // Two hyphens anywhere in the parameters, here in a file name that names no command:
    // a second window beside the first, which takes the focus.
    WindowedRun beside (xvfb, root, { "notes--draft.txt" });
    ASSERT_TRUE (beside.waitForDiagnostic());
    ASSERT_NE (beside.window(), first.window());
    ASSERT_TRUE (eventually ([&] { return activeWindow() == beside.window(); }, patienceMs)) << activeWindow();
    EXPECT_EQ (mainWindowCount(), 2);

    // A plain start while the plainly started window runs.
    auto env = WindowedRun::environmentFor (xvfb, root, "1");
    const auto plain = runProcess (programPath(), { "open", "this" }, env, root.path(), patienceMs);

    EXPECT_EQ (plain.exitCode, 0);
    EXPECT_EQ (plain.out, "") << "no window diagnostic: it opened no window";
    EXPECT_TRUE (errorLines (plain).isEmpty()) << plain.err;
    EXPECT_TRUE (eventually ([&] { return activeWindow() == first.window(); }, patienceMs)) << activeWindow();
    EXPECT_EQ (mainWindowCount(), 2);

    EXPECT_EQ (beside.process.stop (patienceMs), 0);
    EXPECT_EQ (first.process.stop (patienceMs), 0);
}

TEST_F (E2EWindowedStartup, PlainStartOpensItsOwnWindowWhileOnlyAStartWithHyphensRuns)
{
    KORVELA_REQUIRE_XVFB (xvfb);

    WindowedRun beside (xvfb, root, { "--" });
    ASSERT_TRUE (beside.waitForDiagnostic());

    WindowedRun plain (xvfb, root);
    EXPECT_TRUE (plain.waitForDiagnostic()) << "the start with hyphens holds no lock";
    EXPECT_EQ (mainWindowCount(), 2);

    EXPECT_EQ (plain.process.stop (patienceMs), 0);
    EXPECT_EQ (beside.process.stop (patienceMs), 0);
}

TEST_F (E2EWindowedStartup, RunningWindowPutsItsSocketBackSoLaterStartsStillHandOver)
{
    KORVELA_REQUIRE_XVFB (xvfb);

    WindowedRun first (xvfb, root);
    ASSERT_TRUE (first.waitForDiagnostic());
    ASSERT_TRUE (first.window().isNotEmpty());

    // A cleaner of temporary folders removes the socket.
    const auto socket = root / "runtime/qiro-korvela.socket";
    ASSERT_EQ (::unlink (socket.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (eventually ([&] { return socket.exists(); }, patienceMs)) << "put back by the running instance";

    auto env = WindowedRun::environmentFor (xvfb, root, "1");
    const auto plain = runProcess (programPath(), {}, env, root.path(), patienceMs);

    EXPECT_EQ (plain.exitCode, 0);
    EXPECT_EQ (plain.out, "") << "no window of its own";
    EXPECT_TRUE (errorLines (plain).isEmpty()) << plain.err;
    EXPECT_EQ (mainWindowCount(), 1);

    EXPECT_EQ (first.process.stop (patienceMs), 0);
}

TEST_F (E2EWindowedStartup, DiagnosticLineOnlyWhenTheVariableIsNotEmpty)
{
    KORVELA_REQUIRE_XVFB (xvfb);

    for (const juce::String value : { "1", "0", "" })
    {
        SCOPED_TRACE ("QIRO_WINDOW_CHECK=" + value);
        WindowedRun run (xvfb, root, {}, value);
        ASSERT_TRUE (run.window().isNotEmpty());

        if (value.isNotEmpty())
        {
            ASSERT_TRUE (run.waitForDiagnostic());
        }

        EXPECT_EQ (run.process.stop (patienceMs), 0);
        const auto lines = outputLines (run.process.output());

        if (value.isEmpty())
        {
            EXPECT_TRUE (lines.isEmpty()) << lines.joinIntoString ("\n");
        }
        else
        {
            ASSERT_EQ (lines.size(), 1);
            EXPECT_TRUE (lines[0].startsWith ("QIRO WINDOW  native yes  close yes  minimise yes  zoom yes  edges resize yes  bounds "));
        }
    }
}

class E2EWindowedQuit : public E2EWindowedStartup,
                        public ::testing::WithParamInterface<int>
{
protected:
    static constexpr int closeButton = 0;
};

TEST_P (E2EWindowedQuit, EndsWithCodeZeroAndWritesPendingSettings)
{
    KORVELA_REQUIRE_XVFB (xvfb);

    // No settings file: the main component stores "skin" when it is built, and the settings
    // object would write it three seconds later. Ending sooner must still write it.
    WindowedRun run (xvfb, root);
    ASSERT_TRUE (run.waitForDiagnostic());

    if (GetParam() == closeButton)
    {
        ASSERT_TRUE (run.waitUntilManaged());
        ASSERT_FALSE (isolatedSettingsFile (root).exists()) << "the change is still pending";
        ASSERT_EQ (xvfb.run ("wmctrl", { "-i", "-c", run.window() }).exitCode, 0);
    }
    else
    {
        ASSERT_FALSE (isolatedSettingsFile (root).exists()) << "the change is still pending";
        run.process.signal (GetParam());
    }

    EXPECT_EQ (run.process.waitForExit (patienceMs), std::optional<int> (0));
    EXPECT_EQ (storedSkin (root), std::optional<juce::String> ("1"));
    EXPECT_FALSE ((root / "runtime/qiro-korvela.socket").exists());
}

INSTANTIATE_TEST_SUITE_P (Requests, E2EWindowedQuit, ::testing::Values (0, SIGTERM, SIGINT, SIGHUP),
                          [] (const auto& param) { return param.param == 0 ? std::string ("CloseButton") : std::string (sigabbrev_np (param.param)); });

namespace
{
    /** Pure black, the window's own background around its scaled content (the skins'
        backgrounds are never quite black). */
    bool isWindowBackground (juce::Colour c) { return (c.getARGB() & 0xffffff) == 0; }
} // namespace

TEST (E2EXSession, EndOfTheSessionWritesTheLastHandResizeAndEndsWithCodeZero)
{
    // No window manager: the test's server is the session, and stopping it ends the session.
    auto xvfb = std::make_unique<XvfbSession> (XvfbSession::Options { 1920, 1080, false });
    KORVELA_REQUIRE_XVFB (*xvfb);
    TempFolder root;

    WindowedRun run (*xvfb, root);
    ASSERT_TRUE (run.waitForDiagnostic());
    const auto bounds = juce::Rectangle<int>::fromString (run.process.output().fromFirstOccurrenceOf ("bounds ", false, false).trim());
    ASSERT_EQ (bounds.getWidth(), 920);

    // A hand resize to 1000 x 500: the content is drawn at 1000 / 920, with bands of the window's
    // black above and below it. Once they show, the program has taken the new size.
    ASSERT_EQ (xvfb->run ("xdotool", { "windowsize", run.window(), "1000", "500" }).exitCode, 0);
    ASSERT_TRUE (eventually ([&]
    {
        const auto shot = xvfb->screenshot();
        return shot.isValid() && isWindowBackground (shot.getPixelAt (bounds.getX() + 460, bounds.getY() + 10))
                              && isWindowBackground (shot.getPixelAt (bounds.getX() + 460, bounds.getY() + 490));
    }, patienceMs));

    const auto sizeOnDisk = [&]
    {
        std::optional<double> size;

        if (const auto xml = juce::parseXML (isolatedSettingsFile (root)))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == "size")
                    size = value->getStringAttribute ("val").getDoubleValue();

        return size;
    };

    // The save three seconds after the change is most likely still to come (on a machine slow
    // enough to have got there, the checks below hold all the same).
    xvfb.reset();

    EXPECT_EQ (run.process.waitForExit (patienceMs), std::optional<int> (0));
    EXPECT_NEAR (sizeOnDisk().value_or (0.0), 1000.0 / 920.0, 1.0e-6);
    EXPECT_FALSE ((root / "runtime/qiro-korvela.socket").exists()) << "the instance it held is given up";
}
