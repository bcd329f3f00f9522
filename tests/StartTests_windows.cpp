// The program started the Windows way: from a console, with command lines as Windows holds
// them, with Windows paths, and (under an X server, for Wine) as a window.

#include "InstallTree.h"
#include "StartupHandles_windows.h"
#include "TestSupport.h"

#include "catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <atomic>

#include <windows.h>
#include <shlobj.h>

using namespace testing_support;

namespace
{
    juce::StringArray linesOf (const juce::String& text)
    {
        juce::StringArray result;
        result.addLines (text);

        if (! result.isEmpty() && result[result.size() - 1].isEmpty())
            result.remove (result.size() - 1);

        return result;
    }

    /** The user's roaming application-data folder, as the shell names it. */
    juce::File roamingAppData()
    {
        PWSTR path = nullptr;
        juce::File folder;

        if (SUCCEEDED (SHGetKnownFolderPath (FOLDERID_RoamingAppData, 0, nullptr, &path)))
            folder = juce::File (juce::String (path));

        CoTaskMemFree (path);
        return folder;
    }

    /** A copy of the program in a folder of the given name, for command lines whose program
        path holds blanks or hyphens. */
    juce::File programCopyIn (const juce::File& folder)
    {
        const auto copy = folder.getChildFile ("korvela.exe");
        folder.createDirectory();
        juce::File (programPath()).copyFileTo (copy);
        return copy;
    }

    bool isPng (const juce::File& file, int width)
    {
        const auto image = juce::ImageFileFormat::loadFrom (file);
        return image.isValid() && image.getWidth() == width;
    }

    class WindowsStart : public ::testing::Test
    {
    protected:
        TempFolder root;
        juce::File work = root.makeFolder ("work");
        EnvChanges env = isolatedEnvironment (root);
    };
} // namespace

TEST_F (WindowsStart, SnapshotPrintsWindowsPathsAndKeepsTheSettingsInRoamingAppData)
{
    work.getChildFile ("shots").createDirectory();
    const auto result = runProcess (programPath(), { "--snapshot", "shots/space.png" }, env, work);

    ASSERT_FALSE (result.timedOut);
    EXPECT_EQ (result.exitCode, 0) << result.err;

    const auto space = work.getFullPathName() + "\\shots\\space.png";
    const auto qiro = work.getFullPathName() + "\\shots\\space-qiro.png";
    EXPECT_EQ (linesOf (result.out), (juce::StringArray { space, qiro }));
    EXPECT_FALSE (result.out.containsChar ('/'));
    EXPECT_TRUE (isPng (juce::File (space), 1840));
    EXPECT_TRUE (isPng (juce::File (qiro), 1840));

    const auto settings = roamingAppData().getChildFile ("QUENDAL").getChildFile ("QIRO KORVELA.settings");
    const auto xml = juce::parseXML (settings);
    ASSERT_NE (xml, nullptr) << settings.getFullPathName();
    ASSERT_NE (xml->getChildByAttribute ("name", "skin"), nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("name", "skin")->getStringAttribute ("val"), "1");
}

TEST_F (WindowsStart, QuotedProgramPathWithBlanksAndAQuotedOutputPath)
{
    const auto program = programCopyIn (root / "program folder");
    work.getChildFile ("my shots").createDirectory();

    const auto result = runProcessWithCommandLine (program.getFullPathName(),
                                                   program.getFullPathName().quoted() + " --snapshot \"my shots\\a b.png\"",
                                                   env, work);

    ASSERT_FALSE (result.timedOut);
    EXPECT_EQ (result.exitCode, 0) << result.err;
    EXPECT_EQ (linesOf (result.out), (juce::StringArray { work.getFullPathName() + "\\my shots\\a b.png",
                                                         work.getFullPathName() + "\\my shots\\a b-qiro.png" }));
    EXPECT_TRUE (isPng (work.getChildFile ("my shots\\a b-qiro.png"), 1840));
}

namespace
{
    bool displayForWine() { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }
} // namespace

// ---------------------------------------------------------------------------------------------
// A start typed in a console: the program (built for the window subsystem) has no standard
// output of its own and must write into the console that started it; a start whose output is
// redirected keeps writing where it was sent. Wine's consoles, like its windows, need an X
// server.

namespace
{
    class OwnConsole
    {
    public:
        OwnConsole()
        {
            FreeConsole();
            ok = AllocConsole() != 0;
        }

        ~OwnConsole() { FreeConsole(); }

        bool ok = false;

        /** Everything on the console's screen, one line per row, without trailing blanks. */
        static juce::String screenText() { return screen (true); }

        /** The console's screen as one text, row after row, blanks kept: a line longer than a
            row reads on unbroken. */
        static juce::String screenCharacters() { return screen (false); }

    private:
        static juce::String screen (bool rowsAsLines)
        {
            const auto screen = CreateFileW (L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             nullptr, OPEN_EXISTING, 0, nullptr);
            CONSOLE_SCREEN_BUFFER_INFO info {};
            juce::String text;

            if (GetConsoleScreenBufferInfo (screen, &info))
            {
                std::vector<wchar_t> row ((size_t) info.dwSize.X);

                for (SHORT y = 0; y < info.dwSize.Y; ++y)
                {
                    DWORD read = 0;
                    ReadConsoleOutputCharacterW (screen, row.data(), (DWORD) row.size(), { 0, y }, &read);
                    const juce::String cells (row.data(), (size_t) read);

                    if (rowsAsLines)
                        text << cells.trimEnd() << "\n";
                    else
                        text << cells;
                }
            }

            CloseHandle (screen);
            return text;
        }
    };

    /** The program started from this process's console the way a console starts a program
        built for the window subsystem: without standard handles, unless its output is
        redirected (then standard output and error go to redirectTo). Ended when the object
        goes, if it still runs. */
    class ConsoleStart
    {
    public:
        ConsoleStart (const juce::String& program, const juce::String& arguments, HANDLE redirectTo = INVALID_HANDLE_VALUE)
        {
            auto startup = startupWithHandles (INVALID_HANDLE_VALUE, redirectTo, redirectTo);
            auto line = program.quoted() + " " + arguments;

            if (! CreateProcessW (program.toWideCharPointer(), const_cast<wchar_t*> (line.toWideCharPointer()), nullptr, nullptr,
                                  redirectTo != INVALID_HANDLE_VALUE, 0, nullptr, nullptr, &startup, &info))
                info = {};

            if (info.hThread != nullptr)
                CloseHandle (info.hThread);
        }

        ~ConsoleStart()
        {
            if (info.hProcess != nullptr)
            {
                if (WaitForSingleObject (info.hProcess, 0) == WAIT_TIMEOUT)
                    TerminateProcess (info.hProcess, 1);

                CloseHandle (info.hProcess);
            }
        }

        bool started() const { return info.hProcess != nullptr; }
        int processId() const { return (int) info.dwProcessId; }

        /** The exit code, or nullopt while it still runs after timeoutMs. */
        std::optional<int> waitForExit (int timeoutMs) const
        {
            if (! started() || WaitForSingleObject (info.hProcess, (DWORD) timeoutMs) != WAIT_OBJECT_0)
                return std::nullopt;

            DWORD code = 1;
            GetExitCodeProcess (info.hProcess, &code);
            return (int) code;
        }

    private:
        PROCESS_INFORMATION info {};
        JUCE_DECLARE_NON_COPYABLE (ConsoleStart)
    };

    int runFromConsole (const juce::String& program, const juce::String& arguments, HANDLE redirectTo = INVALID_HANDLE_VALUE)
    {
        return ConsoleStart (program, arguments, redirectTo).waitForExit (60000).value_or (-1);
    }

    /** A file that a child can take as its standard output. */
    struct InheritableFile
    {
        explicit InheritableFile (const juce::File& file)
        {
            SECURITY_ATTRIBUTES inherit { sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE };
            handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        }

        ~InheritableFile() { close(); }

        void close()
        {
            if (handle != INVALID_HANDLE_VALUE)
                CloseHandle (handle);

            handle = INVALID_HANDLE_VALUE;
        }

        HANDLE handle = INVALID_HANDLE_VALUE;
        JUCE_DECLARE_NON_COPYABLE (InheritableFile)
    };
} // namespace

TEST_F (WindowsStart, StatusTypedInAConsoleIsPrintedThereAndARedirectKeepsItsTarget)
{
    if (! displayForWine())
        GTEST_SKIP() << "Wine's consoles need an X display (scripts/wine-prefix.sh starts one)";

    InstallTree (isolatedProgramFiles (root), isolatedCommonFiles (root)).install ("QIRO PARDOLIN", "VST3");
    const ScopedEnv program ("ProgramW6432", *env.at ("ProgramW6432"));
    const ScopedEnv common ("CommonProgramW6432", *env.at ("CommonProgramW6432"));

    const OwnConsole console;
    ASSERT_TRUE (console.ok);

    ASSERT_EQ (runFromConsole (programPath(), "--status"), 0);
    EXPECT_TRUE (OwnConsole::screenText().contains ("QIRO PARDOLIN   VST3")) << OwnConsole::screenText();

    const auto file = work.getChildFile ("status.txt");
    InheritableFile redirect (file);
    ASSERT_NE (redirect.handle, INVALID_HANDLE_VALUE);
    const auto code = runFromConsole (programPath(), "--status", redirect.handle);
    redirect.close();

    ASSERT_EQ (code, 0);
    const auto redirected = linesOf (file.loadFileAsString());
    EXPECT_EQ (redirected.size(), (int) qiro::catalogue().size());
    EXPECT_TRUE (redirected.contains ("QIRO PARDOLIN   VST3              "));
}

TEST_F (WindowsStart, PathsBeyondAsciiReachAConsoleAsTextAndARedirectAsUtf8)
{
    if (! displayForWine())
        GTEST_SKIP() << "Wine's consoles need an X display (scripts/wine-prefix.sh starts one)";

    const auto space = work.getChildFile (juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x98\x83.png"));      // "été ☃.png"
    const auto qiro = work.getChildFile (juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x98\x83-qiro.png"));
    const auto argument = "--snapshot " + space.getFullPathName().quoted();

    // A console holds text: the line reads back as it was given, not as UTF-8 bytes read in
    // the console's code page.
    {
        const OwnConsole console;
        ASSERT_TRUE (console.ok);
        ASSERT_EQ (runFromConsole (programPath(), argument), 0);

        const auto screen = OwnConsole::screenCharacters();
        EXPECT_TRUE (screen.contains (space.getFullPathName())) << OwnConsole::screenText();
        EXPECT_TRUE (screen.contains (qiro.getFullPathName())) << OwnConsole::screenText();
    }

    // A file or a pipe gets the lines as UTF-8 bytes.
    const auto file = work.getChildFile ("lines.txt");
    InheritableFile redirect (file);
    ASSERT_NE (redirect.handle, INVALID_HANDLE_VALUE);
    const auto code = runFromConsole (programPath(), argument, redirect.handle);
    redirect.close();

    ASSERT_EQ (code, 0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto expected = space.getFullPathName() + "\r\n" + qiro.getFullPathName() + "\r\n";
    EXPECT_EQ (bytes.toString(), expected);
    EXPECT_EQ (bytes.getSize(), expected.getNumBytesAsUTF8());
    EXPECT_TRUE (qiro.existsAsFile());
}

// ---------------------------------------------------------------------------------------------
// Windowed starts. (Wine's windows stop repainting after their first paint, so nothing here
// looks at pixels.)

namespace
{
    std::vector<HWND> visibleWindowsOf (int processId)
    {
        struct Search { DWORD pid; std::vector<HWND> found; } search { (DWORD) processId, {} };

        EnumWindows ([] (HWND window, LPARAM context) -> BOOL
        {
            auto& s = *reinterpret_cast<Search*> (context);
            DWORD owner = 0;
            GetWindowThreadProcessId (window, &owner);

            if (owner == s.pid && IsWindowVisible (window))
                s.found.push_back (window);

            return TRUE;
        }, (LPARAM) &search);

        return search.found;
    }

    /** Asks each visible window of the process to close, as its close button does. */
    bool closeWindowsOf (int processId)
    {
        const auto windows = visibleWindowsOf (processId);

        for (auto* window : windows)
            PostMessageW (window, WM_CLOSE, 0, 0);

        return ! windows.empty();
    }

    /** The skin the settings file holds, as written. */
    std::optional<juce::String> storedSkin()
    {
        if (const auto xml = juce::parseXML (roamingAppData().getChildFile ("QUENDAL\\QIRO KORVELA.settings")))
            if (const auto* value = xml->getChildByAttribute ("name", "skin"))
                return value->getStringAttribute ("val");

        return std::nullopt;
    }

    /** While it lives, this process lets Ctrl+C and Ctrl+Break in its console pass, and counts
        them. (A handler is not handed on to children, unlike the flag that ignores them.) */
    class ConsoleKeysCounted
    {
    public:
        ConsoleKeysCounted()  { SetConsoleCtrlHandler (count, TRUE); }
        ~ConsoleKeysCounted() { SetConsoleCtrlHandler (count, FALSE); }

        static inline std::atomic<int> seen { 0 };

    private:
        static BOOL WINAPI count (DWORD event)
        {
            if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
                return FALSE;

            ++seen;
            return TRUE;
        }
    };
} // namespace

TEST_F (WindowsStart, WindowedStartAndTheInstanceRuleOnRealCommandLines)
{
    if (! displayForWine())
        GTEST_SKIP() << "Wine's windows need an X display (scripts/wine-prefix.sh starts one)";

    auto windowed = env;
    windowed["QIRO_WINDOW_CHECK"] = "1";

    BackgroundProcess first (programPath(), {}, windowed, work);
    ASSERT_TRUE (first.started());
    ASSERT_TRUE (first.waitForOutput ([] (const juce::String& out) { return out.contains ("\n"); }, 120000))
        << first.output() << first.errors();
    EXPECT_TRUE (first.output().startsWith ("QIRO WINDOW  native yes  close yes  minimise yes  zoom yes  edges resize yes  bounds "))
        << first.output();

    // A plain start hands over to the running instance: nothing printed, exit code 0.
    const auto plain = runProcess (programPath(), {}, windowed, work, 60000);
    EXPECT_FALSE (plain.timedOut);
    EXPECT_EQ (plain.exitCode, 0);
    EXPECT_EQ (plain.out, "");

    // The program's own path is skipped the Windows way: quotes keep its blanks and hyphens,
    // and a tab does not end it, so these starts have no parameters and hand over too.
    const auto hyphened = programCopyIn (root / "a--b folder");
    const auto quoted = runProcessWithCommandLine (hyphened.getFullPathName(), hyphened.getFullPathName().quoted(), windowed, work, 60000);
    EXPECT_FALSE (quoted.timedOut);
    EXPECT_EQ (quoted.exitCode, 0);
    EXPECT_EQ (quoted.out, "");

    const auto tabbed = runProcessWithCommandLine (programPath(), programPath().quoted() + "\t--snapshot tab.png", windowed, work, 60000);
    EXPECT_FALSE (tabbed.timedOut);
    EXPECT_EQ (tabbed.exitCode, 0);
    EXPECT_EQ (tabbed.out, "");
    EXPECT_FALSE (work.getChildFile ("tab.png").exists());

    // Parameters with two hyphens run beside it.
    const auto status = runProcess (programPath(), { "--status" }, windowed, work, 60000);
    EXPECT_EQ (status.exitCode, 0);
    EXPECT_EQ (linesOf (status.out).size(), (int) qiro::catalogue().size());

    // The window's close button ends the run with exit code 0.
    EXPECT_TRUE (closeWindowsOf (first.processId()));
    EXPECT_EQ (first.waitForExit (60000), std::optional<int> (0));
    EXPECT_TRUE (roamingAppData().getChildFile ("QUENDAL\\QIRO KORVELA.settings").existsAsFile());
}

TEST_F (WindowsStart, CtrlCInTheConsoleLeavesAWindowedRunGoingUntilItsWindowCloses)
{
    if (! displayForWine())
        GTEST_SKIP() << "Wine's windows and consoles need an X display (scripts/wine-prefix.sh starts one)";

    // A windowed run writes "skin" back as 1 when it saves: the 5 it starts with is gone
    // only through a save.
    const auto settings = roamingAppData().getChildFile ("QUENDAL\\QIRO KORVELA.settings");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<PROPERTIES><VALUE name=\"skin\" val=\"5\"/></PROPERTIES>\n"));

    const ScopedEnv program ("ProgramW6432", *env.at ("ProgramW6432"));
    const ScopedEnv common ("CommonProgramW6432", *env.at ("CommonProgramW6432"));

    const OwnConsole console;
    ASSERT_TRUE (console.ok);
    const ConsoleKeysCounted keys;

    const ConsoleStart run (programPath(), "");
    ASSERT_TRUE (run.started());
    ASSERT_TRUE (eventually ([&] { return ! visibleWindowsOf (run.processId()).empty(); }, 120000));

    // Ctrl+C goes to every process in the console, each on a thread of its own and with no
    // word back. This process has had it once its count moves; a run that it ends is gone
    // well within the wait after that.
    ASSERT_TRUE (GenerateConsoleCtrlEvent (CTRL_C_EVENT, 0));
    ASSERT_TRUE (eventually ([] { return ConsoleKeysCounted::seen > 0; }, 10000));
    ASSERT_EQ (run.waitForExit (2000), std::nullopt) << "Ctrl+C ended the windowed run";

    // Its window's close button still ends it in order.
    ASSERT_TRUE (closeWindowsOf (run.processId()));
    EXPECT_EQ (run.waitForExit (120000), std::optional<int> (0));
    EXPECT_EQ (storedSkin(), std::optional<juce::String> ("1"));
}
