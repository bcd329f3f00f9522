/*
 * Tests that QuitSignals defers each signal in QuitSignals::signalNumbers to its callback, which
 * runs once, later, on the message thread. They also check that destroying it puts back whatever
 * handler was installed before. Each signal is its own parameterised case, named by its
 * abbreviation.
 */
#include "app/native/QuitSignals_linux.h"

#include "XvfbSupport.h" // runMessageLoopUntil

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>

using namespace testing_support;

class QuitSignalsTest : public ::testing::TestWithParam<int>
{
protected:
    // The message manager this creates is needed both by runMessageLoopUntil and by the thread
    // check in the recorder.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    int calls = 0;
    bool onMessageThread = false;

    std::function<void()> recorder()
    {
        return [this]
        {
            ++calls;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        };
    }
};

TEST_P (QuitSignalsTest, SignalReachesTheCallbackOnTheMessageThread)
{
    QuitSignals signals (recorder());

    ASSERT_EQ (::raise (GetParam()), 0);
    // raise returns only after a handler for the signal has run in this thread, so a zero count
    // here shows the callback is deferred.
    EXPECT_EQ (calls, 0) << "nothing runs inside the signal handler";

    EXPECT_TRUE (runMessageLoopUntil ([this] { return calls > 0; }, 5000));
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (onMessageThread);
}

namespace
{
    std::atomic<int> previousHandlerCalls { 0 };
    void previousHandler (int) { ++previousHandlerCalls; }
} // namespace

TEST_P (QuitSignalsTest, PreviousHandlerComesBackAfterwards)
{
    // previousHandler is installed before QuitSignals exists, so it is the handler that must be
    // active again once the inner block destroys QuitSignals.
    struct sigaction mine {}, original {};
    mine.sa_handler = previousHandler;
    sigemptyset (&mine.sa_mask);
    ASSERT_EQ (::sigaction (GetParam(), &mine, &original), 0);
    previousHandlerCalls = 0;

    {
        QuitSignals signals (recorder());
    }

    ::raise (GetParam());
    EXPECT_EQ (previousHandlerCalls.load(), 1);
    // A short wait is enough to show that the recorder was not reached after destruction.
    EXPECT_FALSE (runMessageLoopUntil ([this] { return calls > 0; }, 200));

    ::sigaction (GetParam(), &original, nullptr);
}

INSTANTIATE_TEST_SUITE_P (TermIntHup, QuitSignalsTest, ::testing::ValuesIn (QuitSignals::signalNumbers),
                          [] (const auto& param) { return std::string (sigabbrev_np (param.param)); });
