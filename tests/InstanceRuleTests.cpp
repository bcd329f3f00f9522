/*
 * Tests for how parametersOfCommandLine separates a command line's program path from its
 * parameters, and how allowsAnotherInstance decides from those parameters alone. The cases show
 * that the path ends at the first blank outside quotes. An unclosed quote makes the whole line the
 * path, and white space after the path is skipped. The verdict is true exactly when the parameters
 * contain two hyphens anywhere. windowsCommandLine builds a line from a path and parameters, and
 * must give those parameters back for any path.
 */
#include "app/InstanceRule.h"

#include <gtest/gtest.h>

namespace
{
    // One table row: what labels failures, parameters is the text expected after the path and the
    // skipped white space, and allowed is the expected verdict.
    struct RuleCase
    {
        const char* what;
        juce::String commandLine;
        juce::String parameters;
        bool allowed;
    };
} // namespace

TEST (InstanceRule, SkipsTheProgramPathAndLooksForTwoHyphens)
{
    // Traced example: in "korvela.exe  \t\r\n plain" the path ends at the first space, and the
    // spaces, tab, CR and LF after it are skipped, leaving "plain". It has no "--", so the result
    // is false. A tab does not end an unquoted path, so "--status" joined by a tab stays inside
    // the path and never counts.
    const std::vector<RuleCase> cases {
        { "quoted path with blanks", "\"C:\\Program Files\\QUENDAL\\QIRO KORVELA.exe\" --snapshot \"my shot.png\"",
          "--snapshot \"my shot.png\"", true },
        { "tab after an unquoted path: the whole line is the path", "C:\\korvela.exe\t--status", "", false },
        { "tab after an unquoted path, blank later", "C:\\korvela.exe\t--snapshot shot.png", "shot.png", false },
        { "two hyphens inside a file name", "korvela.exe notes--draft.txt", "notes--draft.txt", true },
        { "two hyphens inside a quoted argument", "korvela.exe \"a --b\"", "\"a --b\"", true },
        { "two hyphens alone", "korvela.exe --", "--", true },
        { "single hyphens apart", "korvela.exe - -x", "- -x", false },
        { "plain start", "korvela.exe", "", false },
        { "blank after the path only", "korvela.exe ", "", false },
        { "all white space after the path is skipped", "korvela.exe  \t\r\n plain", "plain", false },
        { "two hyphens in the path do not count", "\"C:\\my--apps\\korvela.exe\" plain", "plain", false },
        { "two hyphens in an unquoted path do not count", "C:\\my--apps\\korvela.exe", "", false },
        { "unclosed quote: the whole line is the path", "\"C:\\korvela.exe --status", "", false },
        { "quotes inside the path", "C:\\a\"b c\"d.exe --status", "--status", true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (parametersOfCommandLine (c.commandLine), c.parameters) << c.what;
        EXPECT_EQ (allowsAnotherInstance (c.commandLine), c.allowed) << c.what;
    }
}

TEST (InstanceRule, RebuiltCommandLineQuotesAPathWithBlanks)
{
    // Quotes are added only when the path has a blank. With empty parameters a trailing blank
    // still follows the path.
    EXPECT_EQ (windowsCommandLine ("/opt/my apps/korvela", "--status"), "\"/opt/my apps/korvela\" --status");
    EXPECT_EQ (windowsCommandLine ("/usr/bin/korvela", "--status"), "/usr/bin/korvela --status");
    EXPECT_EQ (windowsCommandLine ("/usr/bin/korvela", {}), "/usr/bin/korvela ");
}

TEST (InstanceRule, RebuiltCommandLineGivesBackTheParametersForAnyPath)
{
    // Paths with tabs, quotes, blanks and double hyphens are all round-tripped. The expected
    // verdict comes from the parameters only, so hyphens in the path must never allow another
    // instance.
    const juce::StringArray paths { "/usr/bin/korvela", "/opt/my apps/korvela", "/opt/my--apps/korvela",
                                    "/opt/tab\there/korvela", "/opt/quote\"d/korvela", "/opt/\"quoted and blank\"/korvela",
                                    "relative/korvela" };
    const juce::StringArray parameterTexts { "", "--status", "plain", "\"my file.png\" x--y", "--snapshot \"a b.png\"" };

    for (const auto& path : paths)
    {
        for (const auto& parameters : parameterTexts)
        {
            const auto line = windowsCommandLine (path, parameters);
            EXPECT_EQ (parametersOfCommandLine (line), parameters) << line;
            EXPECT_EQ (allowsAnotherInstance (line), parameters.contains ("--")) << line;
        }
    }
}
