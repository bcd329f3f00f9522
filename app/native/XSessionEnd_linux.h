#pragma once

#include <functional>

/** Answers the end of the X session (the X server gone: the user logged out, or the server
    ended) as a request to quit.

    Xlib does not let a program go on once its display connection is lost: it calls the I/O
    error handler and then ends the process; the framework's handler only asks the message
    loop to stop, so the process ends with code 1 before anything pending is written. While
    this object exists, the loss of the display instead calls onSessionEnd, which has to do
    at once whatever must not be lost (save the settings), and then ends the process with the
    application's exit code (0 for a windowed run). Nothing else runs after that.
    At most one object at a time; the previous handler comes back when it is destroyed. For a
    windowed run, once the framework has opened its display. Linux only. */
class XSessionEnd
{
public:
    explicit XSessionEnd (std::function<void()> onSessionEnd);
    ~XSessionEnd();

private:
    static int displayLost (void* display);

    std::function<void()> onSessionEnd;
    void* xlib = nullptr;
    void* previousHandler = nullptr;

    XSessionEnd (const XSessionEnd&) = delete;
    XSessionEnd& operator= (const XSessionEnd&) = delete;
};
