#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>

namespace testing_support
{

/** A fresh folder under the system's temporary folder, deleted with everything in it. */
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    const juce::File& path() const noexcept { return folder; }
    juce::File operator/ (const juce::String& relative) const { return folder.getChildFile (relative); }

    /** Creates an empty file (and its parent folders). */
    juce::File touch (const juce::String& relative) const;

    /** Creates a folder (and its parents). */
    juce::File makeFolder (const juce::String& relative) const;

private:
    juce::File folder;
};

/** Sets (or, with nullopt, unsets) an environment variable for the lifetime of the object. */
class ScopedEnv
{
public:
    ScopedEnv (const char* name, std::optional<juce::String> value);
    ~ScopedEnv();

private:
    std::string name;
    std::optional<std::string> previous;
};

struct ProcessResult
{
    int exitCode = -1;      // the exit code, or -signal when killed by a signal
    bool timedOut = false;
    juce::String out;
    juce::String err;
};

/** Environment changes for a child process: a value sets the variable, nullopt removes it. */
using EnvChanges = std::map<juce::String, std::optional<juce::String>>;

/** Runs a program with the given arguments (argv[1..]), environment changes and working
    folder, waits at most timeoutMs and collects its output. A run that times out is killed. */
ProcessResult runProcess (const juce::String& program, const juce::StringArray& args,
                          const EnvChanges& env = {}, const juce::File& workingDirectory = {},
                          int timeoutMs = 60000);

/** The program under test. */
juce::String programPath();

/** Environment for a run of the program that is isolated from the user's own: a private
    HOME and XDG_CONFIG_HOME under root, and the two probe variables pointing into root. */
EnvChanges isolatedEnvironment (const TempFolder& root);

/** The settings file of an isolated run (see isolatedEnvironment). */
juce::File isolatedSettingsFile (const TempFolder& root);

/** The two probe folders of an isolated run. */
juce::File isolatedProgramFiles (const TempFolder& root);
juce::File isolatedCommonFiles (const TempFolder& root);

} // namespace testing_support
