#pragma once

/** A program built for the window subsystem gets no console of its own, and a console start
    gives it no standard handles. When the process that started this one has a console (or
    this process already shares one), each standard handle that has no target is connected to
    that console: output and error to its screen, input to its keyboard. A handle that has a
    target (a redirect to a file or a pipe) keeps it. Says whether the process is attached to
    a console. A step that fails leaves that handle as it was. Windows only. */
bool attachStandardHandlesToParentConsole();
