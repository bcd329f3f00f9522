// What a windowed run does with its console's control events. The system sends Ctrl+C to a
// console's processes (StartTests_windows.cpp does that); closing a console, logging off and
// shutting down cannot be made to happen from a test, so their handling is asked here
// directly, on a thread of its own as the system would.

#include "app/native/ConsoleControl_windows.h"

#include "XvfbSupport.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>
#include <windows.h>

using testing_support::runMessageLoopUntil;

TEST (ConsoleControl, KeysAreIgnoredAndAClosedConsoleEndsTheRunInOrder)
{
    juce::ScopedJuceInitialiser_GUI gui;

    std::atomic<bool> handlerReturned { false };
    int quitRequests = 0;
    bool handlerWaitedForTheRun = false;

    auto control = std::make_unique<ConsoleControl> ([&]
    {
        ++quitRequests;
        handlerWaitedForTheRun = ! handlerReturned;
    });

    // The keys are taken care of, and ask for nothing.
    EXPECT_TRUE (ConsoleControl::handleEvent (CTRL_C_EVENT));
    EXPECT_TRUE (ConsoleControl::handleEvent (CTRL_BREAK_EVENT));

    std::thread system ([&] { handlerReturned = ConsoleControl::handleEvent (CTRL_CLOSE_EVENT); });

    // The close asks the run to quit on the message thread, while the handler still holds
    // the system back; the keys' events, handled before it, asked for nothing.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return quitRequests > 0; }, 20000));
    EXPECT_EQ (quitRequests, 1);
    EXPECT_TRUE (handlerWaitedForTheRun);

    // The run has ended (settings written): the handler lets the system go on in the end.
    control.reset();
    system.join();
    EXPECT_TRUE (handlerReturned);

    // Events the console does not send to programs are left to the next handler.
    EXPECT_FALSE (ConsoleControl::handleEvent (3));
}
