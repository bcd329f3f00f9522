#include "app/native/XSessionEnd_linux.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace
{
    using IOErrorHandler = int (*) (void* display);
    using SetIOErrorHandler = IOErrorHandler (*) (IOErrorHandler);

    // The handler takes no context: the one object that answers.
    XSessionEnd* current = nullptr;

    /** The X library's XSetIOErrorHandler, when the library is loaded (the framework loads it
        by name when it opens its display). */
    SetIOErrorHandler setterIn (void* library)
    {
        return library != nullptr ? reinterpret_cast<SetIOErrorHandler> (::dlsym (library, "XSetIOErrorHandler")) : nullptr;
    }
} // namespace

XSessionEnd::XSessionEnd (std::function<void()> callback)
    : onSessionEnd (std::move (callback)),
      xlib (::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
{
    jassert (current == nullptr); // one object at a time

    if (const auto setHandler = setterIn (xlib))
    {
        current = this;
        previousHandler = reinterpret_cast<void*> (setHandler (displayLost));
    }
}

XSessionEnd::~XSessionEnd()
{
    if (const auto setHandler = setterIn (xlib); setHandler != nullptr && current == this)
    {
        setHandler (reinterpret_cast<IOErrorHandler> (previousHandler));
        current = nullptr;
    }

    if (xlib != nullptr)
        ::dlclose (xlib);
}

int XSessionEnd::displayLost (void*)
{
    if (current != nullptr && current->onSessionEnd)
        current->onSessionEnd();

    std::fflush (nullptr);

    // Returning would let the X library end the process with code 1; the framework's exit
    // path would use the lost display. Static destructors are skipped as a crash would skip
    // them: what had to be kept was written by onSessionEnd.
    const auto* application = juce::JUCEApplicationBase::getInstance();
    std::_Exit (application != nullptr ? application->getApplicationReturnValue() : 0);
}
