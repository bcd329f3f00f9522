#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

/** The real program run for a command, in an isolated environment without a display. */
class StatusCommand : public ::testing::Test
{
protected:
    testing_support::TempFolder root;
    testing_support::EnvChanges env = [this]
    {
        auto e = testing_support::isolatedEnvironment (root);
        e["DISPLAY"] = std::nullopt;
        return e;
    }();

    testing_support::ProcessResult run (const juce::StringArray& args)
    {
        return testing_support::runProcess (testing_support::programPath(), args, env, root.path());
    }

    // A debug build of the framework announces its version on standard error.
    static juce::String withoutFrameworkBanner (const juce::String& text)
    {
        juce::StringArray kept;
        for (const auto& line : lines (text))
            if (! line.startsWith ("JUCE v"))
                kept.add (line);
        return kept.joinIntoString ("\n");
    }

    static juce::StringArray lines (const juce::String& text)
    {
        juce::StringArray result;
        result.addLines (text);
        if (result.size() > 0 && result[result.size() - 1].isEmpty())
            result.remove (result.size() - 1);
        return result;
    }
};
