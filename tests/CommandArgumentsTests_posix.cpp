// Arguments given as bytes: the decoding that keeps each one whole and marks what it cannot
// decode, and what the real program does with such arguments.

#include "app/CommandArguments.h"

#include "NoDisplay.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <map>
#include <sys/stat.h>

using namespace testing_support;

// Valid sequences decode to their code points. Each byte outside a valid sequence becomes its own
// marker character; the cases show byte 0x80 as 0xdc80 and 0xe9 as 0xdce9. An invalid sequence is
// marked byte by byte, as in the overlong three-byte case, which gives three markers.
TEST (CommandArguments, DecodingKeepsEveryCharacterAndMarksEveryUndecodableByte)
{
    struct Case { const char* what; std::string bytes; std::vector<juce::juce_wchar> characters; };
    const std::vector<Case> cases {
        { "ASCII with separators", "a b\tc\n\"", { 'a', ' ', 'b', '\t', 'c', '\n', '"' } },
        { "two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5", { 0xe9, 0x20ac, 0x1f3b5 } },
        { "the highest code point", "\xf4\x8f\xbf\xbf", { 0x10ffff } },
        { "a Latin-1 letter", "r\xe9s", { 'r', 0xdce9, 's' } },
        { "an overlong slash", "\xc0\xaf", { 0xdcc0, 0xdcaf } },
        { "an overlong three-byte form", "\xe0\x80\xa0", { 0xdce0, 0xdc80, 0xdca0 } },
        { "an encoded surrogate", "\xed\xa0\x80", { 0xdced, 0xdca0, 0xdc80 } },
        { "beyond the highest code point", "\xf4\x90\x80\x80", { 0xdcf4, 0xdc90, 0xdc80, 0xdc80 } },
        { "a sequence cut short at the end", "a\xe2\x82", { 'a', 0xdce2, 0xdc82 } },
        { "a lone continuation byte", "\x80z", { 0xdc80, 'z' } },
    };

    for (const auto& c : cases)
    {
        const auto text = decodeArgument (c.bytes.c_str());
        std::vector<juce::juce_wchar> decoded;

        // Collects the string's code points one by one until the terminator.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            decoded.push_back (p.getAndAdvance());

        EXPECT_EQ (decoded, c.characters) << c.what;

        // Text counts as faithful exactly when none of its characters falls in the marker range
        // 0xdc80 to 0xdcff.
        const auto faithful = std::none_of (c.characters.begin(), c.characters.end(), [] (auto ch) { return ch >= 0xdc80 && ch <= 0xdcff; });
        EXPECT_EQ (isFaithfulText (text), faithful) << c.what;
        // Replacing the markers must always give valid UTF-8, whatever bytes went in.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (withReplacementCharacters (text).toRawUTF8(), std::numeric_limits<int>::max())) << c.what;
    }

    // Each marker becomes one replacement character, and the letters on either side are kept.
    EXPECT_EQ (withReplacementCharacters (decodeArgument ("r\xe9s")), juce::String::fromUTF8 ("r\xef\xbf\xbds"));
    // Arguments that hold a space, tab, line feed or carriage return are wrapped in double quotes
    // with those characters kept as they are. Plain ones are left bare.
    EXPECT_EQ (joinArguments ({ "--snapshot", "a b", "c\td", "e\nf", "g\rh", "plain" }), "--snapshot \"a b\" \"c\td\" \"e\nf\" \"g\rh\" plain");
}

namespace
{
    /** The entries of a folder by their raw names: a folder's entry count, "png" for an image
        of the program, or a small file's text. */
    std::map<std::string, juce::String> contentsOf (const juce::File& folder)
    {
        std::map<std::string, juce::String> result;
        const auto path = folder.getFullPathName().toStdString();

        // The folder is read through opendir and readdir, so names are kept as raw bytes even when
        // they are not valid UTF-8. A folder that cannot be opened gives an empty map.
        if (auto* dir = ::opendir (path.c_str()))
        {
            while (auto* entry = ::readdir (dir))
            {
                const std::string name (entry->d_name);

                if (name == "." || name == "..")
                    continue;

                const auto full = path + "/" + name;
                struct stat info {};
                ::lstat (full.c_str(), &info);
                juce::MemoryBlock bytes;

                // Any folder is reported as "folder". A file of more than 8 bytes that starts with
                // the PNG signature is reported as "png". Anything else is reported by its text.
                if (S_ISDIR (info.st_mode))
                    result[name] = "folder";
                else if (juce::File (full).loadFileAsData (bytes) && bytes.getSize() > 8 && std::memcmp (bytes.getData(), "\x89PNG", 4) == 0)
                    result[name] = "png";
                else
                    result[name] = bytes.toString();
            }

            ::closedir (dir);
        }

        return result;
    }
} // namespace

TEST (ArgumentBytes, EachArgumentStaysOneTokenAndUndecodablePathsWriteNothing)
{
    // The character that stands for undecodable bytes in the printed paths.
    const auto replacement = juce::String::fromUTF8 ("\xef\xbf\xbd");

    struct Case
    {
        const char* what;
        std::vector<std::string> arguments;
        // Before is what the case puts into the working folder before the run; after is what the
        // folder must hold once the run is over.
        std::map<std::string, juce::String> before, after;   // the working folder's entries
        juce::StringArray printed;                           // relative to the working folder
        // Cases that leave it out expect success. For example, "x\"y.png" writes both that file
        // and "x\"y-qiro.png".
        int exitCode = 0;
    };

    const std::vector<Case> cases {
        { "a Latin-1 folder name beside a file of the decoded name's first letter", { "--snapshot", "r\xe9sum\xe9/shot.png" },
          { { "r", "mine" }, { "r\xe9sum\xe9", "folder" } }, { { "r", "mine" }, { "r\xe9sum\xe9", "folder" } },
          { "r" + replacement + "sum" + replacement + "/shot.png", "r" + replacement + "sum" + replacement + "/shot-qiro.png" }, 1 },
        { "an overlong slash", { "--snapshot", "..\xc0\xafshot.png" }, {}, {},
          { ".." + replacement + replacement + "shot.png", ".." + replacement + replacement + "shot-qiro.png" }, 1 },
        // The shell has removed its quotes already: what is left is the name.
        { "a leading single quote", { "--snapshot", "'tis.png" }, {}, { { "'tis.png", "png" }, { "'tis-qiro.png", "png" } },
          { "'tis.png", "'tis-qiro.png" } },
        { "double quotes around the name", { "--snapshot", "\"q.png\"" }, {}, { { "\"q.png\"", "png" }, { "\"q-qiro.png", "png" } },
          { "\"q.png\"", "\"q-qiro.png" } },
        { "a tab in the file name", { "--snapshot", "a\tb.png" }, {}, { { "a\tb.png", "png" }, { "a\tb-qiro.png", "png" } },
          { "a\tb.png", "a\tb-qiro.png" } },
        { "a line feed in the file name", { "--snapshot", "a\nb.png" }, {}, { { "a\nb.png", "png" }, { "a\nb-qiro.png", "png" } },
          { "a\nb.png", "a\nb-qiro.png" } },
        { "a double quote in the file name, and another argument", { "--snapshot", "x\"y.png", "z" }, {},
          { { "x\"y.png", "png" }, { "x\"y-qiro.png", "png" } }, { "x\"y.png", "x\"y-qiro.png" } },
        { "undecodable bytes in another argument", { "--snapshot", "shot.png", "\xff\xfe" }, {},
          { { "shot.png", "png" }, { "shot-qiro.png", "png" } }, { "shot.png", "shot-qiro.png" } },
        { "the option and its path in one argument", { "--snapshot\tshot.png" }, {}, {}, {}, 1 },
    };

    // Each case in a folder of its own, all run at once.
    std::vector<std::unique_ptr<TempFolder>> roots;
    // The root's contents before each run, compared afterwards to show that nothing was written
    // outside the working folder.
    std::vector<std::map<std::string, juce::String>> rootsBefore;
    std::vector<ProcessRun> runs;

    for (const auto& c : cases)
    {
        // Each TempFolder lives on the heap, so the root reference and the folder stay valid while
        // the vector grows.
        const auto& root = *roots.emplace_back (std::make_unique<TempFolder>());
        const auto work = root.makeFolder ("work");

        for (const auto& [name, content] : c.before)
        {
            // The path is built from raw bytes, so entries with undecodable names are created
            // exactly as given.
            const auto full = work.getFullPathName().toStdString() + "/" + name;

            if (content == "folder")
                ::mkdir (full.c_str(), 0755);
            else
                juce::File (full).replaceWithText (content);
        }

        auto env = isolatedEnvironment (root);
        // The program gets an unreachable X display and no Wayland display.
        env["DISPLAY"] = juce::String (unreachableDisplay);
        env["WAYLAND_DISPLAY"] = std::nullopt;
        isolatedSettingsFile (root).getParentDirectory().createDirectory();
        // Taken after the settings folder is made, so that folder is part of the baseline.
        rootsBefore.push_back (contentsOf (root.path()));

        std::vector<std::string> argv { programPath().toStdString() };
        argv.insert (argv.end(), c.arguments.begin(), c.arguments.end());
        // argv[0] is the program, followed by the case's arguments byte for byte, without any
        // shell quoting.
        runs.push_back ({ argv, env, work });
    }

    // results[i] belongs to runs[i], which the loop below relies on.
    const auto results = runConcurrently (runs);

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        const auto& result = results[i];
        const auto work = *roots[i] / "work";
        SCOPED_TRACE (c.what);

        juce::String expectedOut;
        // Each printed path is the working folder's full path followed by the case's relative
        // line.
        for (const auto& line : c.printed)
            expectedOut << work.getFullPathName() << "/" << line << "\n";

        EXPECT_EQ (result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ (result.out, expectedOut);

        // A path that was not written is named on standard error, with the reason.
        if (c.exitCode != 0 && ! c.printed.isEmpty())
        {
            // Only the first printed path is checked for the stated reason.
            EXPECT_TRUE (result.err.contains (expectedOut.upToFirstOccurrenceOf ("\n", false, false) + ": its name is not valid UTF-8")) << result.err;
        }
        EXPECT_EQ (contentsOf (work), c.after);
        EXPECT_EQ (contentsOf (roots[i]->path()), rootsBefore[i]) << "nothing beside the working folder";
    }
}
