#include "app/native/ConsoleControl_windows.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <windows.h>

/** What the handler, which the system calls on a thread of its own, shares with the object.
    It is made once and never destroyed: a handler may still be waiting while the process
    takes its static objects down. */
struct ConsoleControlEvents
{
    std::mutex lock;
    ConsoleControl* owner = nullptr; // set while a windowed run can still be asked to quit
    HANDLE runEnded = CreateEventW (nullptr, TRUE, FALSE, nullptr);
    bool handlerInstalled = false;

    static ConsoleControlEvents& get()
    {
        static auto& events = *new ConsoleControlEvents();
        return events;
    }

    static void requestQuit()
    {
        ConsoleControl* owner = nullptr;

        {
            const std::lock_guard<std::mutex> guard (get().lock);
            owner = get().owner;
        }

        // On the message thread, like the object's destruction: it cannot go meanwhile.
        if (owner != nullptr && owner->onQuitRequested != nullptr)
            owner->onQuitRequested();
    }

    static BOOL WINAPI handle (DWORD event)
    {
        return ConsoleControl::handleEvent (event) ? TRUE : FALSE;
    }
};

bool ConsoleControl::handleEvent (unsigned long event)
{
    // How long the system waits for a handler before it ends the process regardless: five
    // seconds for a closed console, twenty for a log-off or a shut-down. Half a second is
    // kept back for the process's own end.
    DWORD limit = 0;

    switch (event)
    {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:     return true;
        case CTRL_CLOSE_EVENT:     limit = 4500;  break;
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:  limit = 19500; break;
        default:                   return false;
    }

    auto& events = ConsoleControlEvents::get();

    {
        const std::lock_guard<std::mutex> guard (events.lock);

        // The message manager outlives the owner, so the request can be posted.
        if (events.owner != nullptr)
            juce::MessageManager::callAsync ([] { ConsoleControlEvents::requestQuit(); });
    }

    // When the handler returns, the system ends the process with the event's number as its
    // exit code. So it waits: once the run has saved its settings, the message thread ends
    // the process itself with the run's own code, well before the time is up. Only a run
    // that did not get that far within the time ends with the system's code.
    const auto start = GetTickCount64();
    WaitForSingleObject (events.runEnded, limit);

    if (const auto spent = GetTickCount64() - start; spent < limit)
        Sleep ((DWORD) (limit - spent));

    return true;
}

ConsoleControl::ConsoleControl (std::function<void()> callback)
    : onQuitRequested (std::move (callback))
{
    auto& events = ConsoleControlEvents::get();
    const std::lock_guard<std::mutex> guard (events.lock);

    jassert (events.owner == nullptr); // one object at a time
    events.owner = this;
    ResetEvent (events.runEnded);

    if (! events.handlerInstalled)
        events.handlerInstalled = SetConsoleCtrlHandler (ConsoleControlEvents::handle, TRUE) != 0;
}

ConsoleControl::~ConsoleControl()
{
    auto& events = ConsoleControlEvents::get();
    const std::lock_guard<std::mutex> guard (events.lock);

    events.owner = nullptr;
    SetEvent (events.runEnded);

    // The handler stays: an event that comes while the process takes itself down is ignored
    // or waited out like the others, so the run still ends with its own exit code.
}
