// Files at the settings path, met by the real program (a snapshot run reads the settings and
// writes them back at its end): files the program did not write, pipes, files whose mode makes
// them read-only, links, and the round trip of what the program writes itself; each case run
// at once in a configuration folder of its own.

#include "app/Settings.h"

#include "NoDisplay.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace
{
    // Joins `times` copies of piece for the large nested-tag bodies; reserving the total size
    // first spares repeated growth on strings of thousands of tags.
    std::string repeated (const std::string& piece, int times)
    {
        std::string result;
        result.reserve (piece.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            result += piece;

        return result;
    }

    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    // The program's own XML with skin 0 and size 1.15. The padding goes before the closing root
    // tag, so a file can reach an exact byte size without adding keys.
    std::string ownForm (const std::string& padding = {})
    {
        return header + "<PROPERTIES>\n  <VALUE name=\"skin\" val=\"0\"/>\n  <VALUE name=\"size\" val=\"1.15\"/>\n" + padding + "</PROPERTIES>\n";
    }

    /** The framework's binary forms, holding "skin" = 0. */
    juce::MemoryBlock binaryForm (juce::PropertiesFile::StorageFormat format)
    {
        // The scratch folder and the file in it are deleted on return, after the bytes have been
        // loaded.
        TempFolder scratch;
        auto options = settingsOptions();
        options.storageFormat = format;
        // Automatic saving is turned off, and the explicit save() below is what writes the file.
        options.millisecondsBeforeSaving = -1;

        // The framework writes the same single value in the requested binary form, giving genuine
        // bytes of that format to put at the settings path.
        juce::PropertiesFile binary (scratch / "binary", options);
        binary.setValue ("skin", juce::var (0));
        binary.save();

        juce::MemoryBlock bytes;
        (scratch / "binary").loadFileAsData (bytes);
        return bytes;
    }

    // For failure messages only. lstat describes a link itself rather than its target, so a link
    // shows up as a special file.
    juce::String describeKind (const juce::File& f)
    {
        struct stat info {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) != 0 ? "nothing" : S_ISREG (info.st_mode) ? "a file" : "a special file";
    }

    /** Kind, identity, mode, time and content: whatever a write or a replacement would change. */
    juce::String fingerprint (const juce::File& f)
    {
        struct stat info {};

        // lstat rather than stat, so that replacing a link with a plain file, or the reverse,
        // changes the fingerprint.
        if (::lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
            return "missing";

        juce::String text;
        // File type bits, inode number, all permission bits including set-id and sticky, and
        // modification time to the nanosecond. An atomic replacement changes the inode, a write in
        // place changes the time, and a chmod changes the mode.
        text << (int) (info.st_mode & S_IFMT) << " " << (juce::int64) info.st_ino << " " << juce::String ((int) (info.st_mode & 07777))
             << " " << (juce::int64) info.st_mtim.tv_sec << "." << (juce::int64) info.st_mtim.tv_nsec;

        // Content is hashed only for regular files, because opening a pipe for reading would block
        // until a writer appeared.
        if (S_ISREG (info.st_mode))
            text << " " << juce::String::toHexString (f.loadFileAsString().hashCode64());

        return text;
    }
} // namespace

namespace
{
    using Values = std::vector<std::pair<juce::String, juce::String>>;

    /** The values in the settings file (through a link at its path), in file order. */
    Values valuesIn (const juce::File& file)
    {
        // Stays empty when the file is missing or is not XML, which then compares unequal to any
        // expected list that has values.
        Values values;

        // parseXML opens by path, so when the settings path is a link this reads the target the
        // program wrote through.
        if (const auto xml = juce::parseXML (file))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                values.emplace_back (value->getStringAttribute ("name"), value->getStringAttribute ("val"));

        // Sorted by key and then by value, so the comparison does not depend on the order in which
        // the program writes keys.
        std::sort (values.begin(), values.end());
        return values;
    }

    // Values longer than 40 characters show their first 40 and their length, so a 5,000-character
    // value does not flood the failure output.
    juce::String describe (const Values& values)
    {
        juce::StringArray parts;

        for (const auto& [key, value] : values)
            parts.add (key + "=" + (value.length() > 40 ? value.substring (0, 40) + "... (" + juce::String (value.length()) + ")" : value));

        return parts.joinIntoString (", ");
    }

    int modeOf (const juce::File& f)
    {
        struct stat info {};
        // stat follows links, so for a link this is the target's mode. Only the rwx bits are kept,
        // and -1 means nothing is there.
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
    }

    bool isLink (const juce::File& f)
    {
        struct stat info {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
    }
    using Maker = std::function<void (const juce::File& file)>;

    // One file placed at the settings path before the run, plus what must be true of that path
    // after each run.
    struct Case
    {
        const char* what;
        Maker make;
        std::optional<Values> after;    // the values after each run; none: neither read nor written
        // When set, the case runs as a separate user with fewer rights, so a read-only mode
        // actually stops it; it is skipped when no such user is available.
        bool unprivileged = false;
        std::function<juce::String (const juce::File& file)> state = {};   // what else must hold afterwards
        // Compared with the result of state after each run; only used when state is set.
        juce::String expectedState = {};
    };

    // The bytes are captured by value because the Maker runs later, after the caller's string is
    // gone.
    Maker write (const std::string& bytes) { return [bytes] (const juce::File& f) { f.replaceWithData (bytes.data(), bytes.size()); }; }

    // The program's own form with mode 0444, so the program can read it but should not write it.
    // The cases expect the path to be left untouched.
    void readOnly (const juce::File& f)
    {
        write (ownForm()) (f);
        ::chmod (f.getFullPathName().toRawUTF8(), 0444);
    }

    // own is ownForm's two values sorted by key. defaults is what a run that read nothing leaves
    // behind: only skin at 1.
    const Values own { { "size", "1.15" }, { "skin", "0" } }, defaults { { "skin", "1" } };

    /** Runs each case's snapshot run `rounds` times, each case in a folder of its own and all
        cases at once, and checks what each round leaves at the settings path: a later round
        reads what the one before wrote. */
    void runCases (const std::vector<Case>& cases, int rounds, const UnprivilegedUser& user)
    {
        // Held through unique_ptr so the reference taken to each new folder stays valid as the
        // vector grows.
        std::vector<std::unique_ptr<TempFolder>> roots;
        // ran, before, runs and roots gain one entry per case that is not skipped, so index i
        // refers to the same case in all four.
        std::vector<const Case*> ran;
        std::vector<juce::String> before;
        std::vector<ProcessRun> runs;
        juce::StringArray skipped;

        for (const auto& c : cases)
        {
            // unavailableBecause gives an empty string when the unprivileged user can be used;
            // otherwise the case is skipped and named at the end.
            if (c.unprivileged && user.unavailableBecause().isNotEmpty())
            {
                skipped.add (c.what);
                continue;
            }

            const auto& root = *roots.emplace_back (std::make_unique<TempFolder>());
            ::chmod (root.path().getFullPathName().toRawUTF8(), 0755); // for the unprivileged run
            // Each case has its own temporary root, so concurrent runs never share a settings
            // file.
            const auto file = isolatedSettingsFile (root);
            file.getParentDirectory().createDirectory();
            // Lays down the case's file, pipe or link before the first run.
            c.make (file);

            auto env = isolatedEnvironment (root);
            // The run is given a display it cannot reach and no Wayland display, so the snapshot
            // works without a real screen.
            env["DISPLAY"] = juce::String (unreachableDisplay);
            env["WAYLAND_DISPLAY"] = std::nullopt;
            const std::vector<std::string> snapshot { programPath().toStdString(), "--snapshot", "shot.png" };

            // The images go where the run may write.
            const auto work = root.makeFolder ("work");

            if (c.unprivileged)
                user.give (work);

            ran.push_back (&c);
            // Recorded once before the first round. A case with no expected values must match it
            // after every round, so nothing may change even across repeated runs.
            before.push_back (fingerprint (file));
            // For unprivileged cases, user.command wraps the snapshot command so it runs as the
            // other user.
            runs.push_back ({ c.unprivileged ? user.command (snapshot) : snapshot, env, work });
        }

        for (int round = 1; round <= rounds; ++round)
        {
            // All runs start at once; results come back in the order of runs, which is why index i
            // selects the case.
            const auto results = runConcurrently (runs);

            for (size_t i = 0; i < ran.size(); ++i)
            {
                const auto& c = *ran[i];
                const auto& result = results[i];
                const auto file = isolatedSettingsFile (*roots[i]);
                SCOPED_TRACE (juce::String (c.what) + ", run " + juce::String (round));

                // A nonzero exit or a timeout means the file stalled or crashed the start; the
                // error output is shown with it.
                EXPECT_EQ (result.exitCode, 0) << result.err;
                EXPECT_FALSE (result.timedOut);

                if (c.state)
                {
                    EXPECT_EQ (c.state (file), c.expectedState);
                }

                // A case with no expected values must leave the path exactly as it was: same kind,
                // inode, mode, time and, for a file, content.
                if (! c.after.has_value())
                {
                    EXPECT_EQ (fingerprint (file), before[i]);
                    continue;
                }

                // A file left as it was may be one that would bring this process down too.
                juce::MemoryBlock after;

                // The file left must load and pass readSettingsText itself. Otherwise the next
                // start would meet the same bad file, so the values are not compared.
                if (! (file.loadFileAsData (after) && readSettingsText (after).has_value()))
                {
                    ADD_FAILURE() << "not the program's own form: " << describeKind (file) << " of " << file.getSize() << " bytes";
                    continue;
                }

                // Compared as joined text so that a mismatch prints both lists side by side.
                EXPECT_EQ (describe (valuesIn (file)), describe (*c.after));
            }
        }

        // The skip is reported after every other case has run and been checked, so a missing user
        // hides only its own cases.
        if (! skipped.isEmpty())
            GTEST_SKIP() << "not run: " << skipped.joinIntoString ("; ") << ", because " << user.unavailableBecause();
    }
} // namespace

// One run per case: files the program does not accept must give the defaults and be replaced,
// while pipes and read-only files are left untouched. No case may make the run fail or hang.
TEST (SettingsContents, OnlyTheProgramsOwnFormIsReadAndNoFileCanStallOrCrashAStart)
{
    UnprivilegedUser user;

    const auto writeBlock = [] (const juce::MemoryBlock& bytes) -> Maker { return [bytes] (const juce::File& f) { f.replaceWithData (bytes.getData(), bytes.getSize()); }; };
    // Spaces that bring the whole own form to exactly size bytes. With 65536 the file sits at the
    // bound and is read; with 65537 it is one byte over and gives the defaults.
    const auto paddingTo = [&] (int size) { return std::string ((size_t) (size - (int) ownForm().size()), ' '); };

    runCases ({
        { "the program's own form", write (ownForm()), own },
        { "the own form at the size bound of 64 KiB", write (ownForm (paddingTo (65536))), own },
        { "the own form one byte over the size bound", write (ownForm (paddingTo (65537))), defaults },
        { "the root in lower case", write (header + "<properties>\n  <VALUE name=\"skin\" val=\"0\"/>\n</properties>\n"), defaults },
        { "8,000 nested elements within the size bound", write (header + "<PROPERTIES>" + repeated ("<a>", 8000) + repeated ("</a>", 8000) + "</PROPERTIES>\n"), defaults },
        { "a document type naming /dev/zero",
          write (header + "<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\">\n<PROPERTIES><VALUE name=\"skin\" val=\"&z;\"/></PROPERTIES>\n"), defaults },
        { "2,000 keys within the size bound",
          write (header + "<PROPERTIES>" + [] { std::string s; for (int i = 0; i < 2000; ++i) s += "<VALUE name=\"k" + std::to_string (i) + "\" val=\"1\"/>"; return s; }() + "</PROPERTIES>\n"),
          defaults },
        { "the framework's binary form", writeBlock (binaryForm (juce::PropertiesFile::storeAsBinary)), defaults },
        { "the framework's compressed binary form", writeBlock (binaryForm (juce::PropertiesFile::storeAsCompressedBinary)), defaults },
        { "a pipe", [] (const juce::File& f) { ::mkfifo (f.getFullPathName().toRawUTF8(), 0600); }, std::nullopt },
        { "the own form, read-only by its mode", readOnly, std::nullopt },
        { "the own form, read-only for an unprivileged owner",
          [&] (const juce::File& f) { readOnly (f); user.give (f.getParentDirectory()); user.give (f); }, std::nullopt, true },
    }, 1, user);
}

// Two runs per case: the second reads what the first wrote. Escaped quotes and markup must
// survive, a chosen mode must be kept, and a link must stay a link with its target rewritten. A
// dangling link gets a new target, and a read-only target is left as it was.
TEST (SettingsContents, WhatTheProgramSavesItReadsAgainAndTheFileKeepsItsModeAndLink)
{
    UnprivilegedUser user;

    // Writes the own form and then sets the given mode, so the check can see whether a save keeps
    // or resets it.
    const auto withMode = [] (int mode) -> Maker { return [mode] (const juce::File& f) { write (ownForm()) (f); ::chmod (f.getFullPathName().toRawUTF8(), (mode_t) mode); }; };
    // A file named korvela.xml in a dotfiles folder beside the configuration folder, that is,
    // outside the folder that holds the settings.
    const auto dotfile = [] (const juce::File& f) { return f.getParentDirectory().getParentDirectory().getSiblingFile ("dotfiles").getChildFile ("korvela.xml"); };
    // Makes the target, if a maker is given, and then a symbolic link at the settings path
    // pointing to it. An empty maker leaves the link pointing at nothing.
    const auto linkedFrom = [dotfile] (Maker makeTarget) -> Maker
    {
        return [dotfile, makeTarget] (const juce::File& f)
        {
            dotfile (f).getParentDirectory().createDirectory();

            if (makeTarget)
                makeTarget (dotfile (f));

            ::symlink (dotfile (f).getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8());
        };
    };
    // Reports whether the settings path is still a link and the target's mode. A save that
    // replaced the link with a plain file or changed the target's mode would show here.
    const auto linkAndMode = [dotfile] (const juce::File& f) { return juce::String (isLink (f) ? "a link" : "no link") + ", mode " + juce::String::formatted ("%o", modeOf (dotfile (f))); };
    // 260 double quotes, each written as an escape once saved, so the value grows several times
    // over but stays within the size bound.
    const auto quotes = std::string (260, '"');

    // Twice each: the second run reads what the first wrote.
    runCases ({
        { "a value with 260 double quotes in single quotes",
          write (ownForm ("  <VALUE name=\"note\" val='" + quotes + "'/>\n")),
          Values { { "note", juce::String (quotes) }, { "size", "1.15" }, { "skin", "0" } } },
        // Text, not elements: it is read and written back as text, never taken apart.
        { "a value holding 3,000 nested elements as text",
          write (header + "<PROPERTIES><VALUE name=\"x\" val=\"" + repeated ("&lt;a&gt;", 3000) + repeated ("&lt;/a&gt;", 3000) + "\"/></PROPERTIES>\n"),
          Values { { "skin", "1" }, { "x", juce::String (repeated ("<a>", 3000) + repeated ("</a>", 3000)) } } },
        { "the own form at mode 0600", withMode (0600), own, false, [] (const juce::File& f) { return juce::String::formatted ("%o", modeOf (f)); }, "600" },
        { "a link into a dotfiles folder", linkedFrom (withMode (0640)), own, false, linkAndMode, "a link, mode 640" },
        { "a link to a file that is not there yet", linkedFrom ({}), defaults, false,
          [] (const juce::File& f) { return juce::String (isLink (f) ? "a link" : "no link"); }, "a link" },
        { "a link to a read-only file", linkedFrom (readOnly), std::nullopt, false,
          [=] (const juce::File& f) { return linkAndMode (f) + (dotfile (f).loadFileAsString() == juce::String (ownForm()) ? ", as it was" : ", changed"); },
          "a link, mode 444, as it was" },
    }, 2, user);
}
