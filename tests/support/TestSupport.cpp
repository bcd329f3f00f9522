/*
 * Holds the platform-neutral halves of the test helpers: temporary-folder file creation, the waits
 * of BackgroundProcess and the polling and output-filtering utilities. A BackgroundProcess shares
 * out, err, readerDone and outputArrived with its platform's reader thread under lock. The reader
 * appends output and signals outputArrived, while waitForOutput and the accessors read under the
 * same lock. waitForExit relies on the platform's isRunning to record exitCode.
 */
#include "TestSupport.h"

#include <chrono>

// The parts of the test support that are the same on every platform.

namespace testing_support
{

juce::File TempFolder::touch (const juce::String& relative) const
{
    // The relative path may name subfolders, which createDirectory makes along with any missing
    // parents.
    auto file = folder.getChildFile (relative);
    file.getParentDirectory().createDirectory();
    file.create();
    return file;
}

juce::File TempFolder::makeFolder (const juce::String& relative) const
{
    auto dir = folder.getChildFile (relative);
    dir.createDirectory();
    return dir;
}

juce::String BackgroundProcess::output() const
{
    // The lock is needed because the reader thread may be appending to out at the same moment.
    const std::lock_guard<std::mutex> guard (lock);
    return out.toString();
}

juce::String BackgroundProcess::errors() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return err.toString();
}

bool BackgroundProcess::waitForOutput (const std::function<bool (const juce::String&)>& isComplete, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        // The predicate is checked again after every wake-up, so output from the reader's last
        // read still counts.
        if (isComplete (out.toString()))
            return true;

        // Once readerDone is set, no more output can arrive, so waiting longer is pointless.
        if (readerDone || std::chrono::steady_clock::now() >= deadline)
            return false;

        // The wait is capped at 100 ms, so the deadline is checked again even when no notification
        // comes.
        outputArrived.wait_until (guard, juce::jmin (deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds (100)));
    }
}

std::optional<int> BackgroundProcess::waitForExit (int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    // isRunning stores exitCode when it sees that the process has ended, so the value returned
    // below is set by then.
    while (isRunning())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;

        juce::Thread::sleep (10);
    }

    return exitCode;
}


bool eventually (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        // The condition is polled every 50 ms, and it is evaluated once more before the deadline
        // is checked.
        juce::Thread::sleep (50);
    }

    return true;
}

juce::StringArray outputLines (const juce::String& text)
{
    juce::StringArray lines;
    // trimEnd drops the final line end, so no empty last line is added; removeString drops only
    // lines equal to the whole version string.
    lines.addLines (text.trimEnd());
    lines.removeEmptyStrings();
    lines.removeString (juce::SystemStats::getJUCEVersion());
    return lines;
}

juce::File isolatedProgramFiles (const TempFolder& root) { return root / "ProgramFiles"; }
// The common-files folder sits inside the program-files folder, as the two probe variables expect.
juce::File isolatedCommonFiles (const TempFolder& root)  { return root / "ProgramFiles/Common Files"; }

} // namespace testing_support
