#pragma once

/** Gives the program valid standard streams before anything else opens a file.

    A program started with standard input, output or error closed (`>&-`) would hand those
    descriptor numbers to the next file it opens: the framework's message queue takes them for
    its socket pair when it starts, and every line printed would then go into that socket,
    unseen, and count as written. Called first thing in main, this puts /dev/null on each of
    descriptors 0, 1 and 2 that is closed, opened for reading only: standard input then reads
    as empty, and a write to standard output or error fails as it would have on the closed
    descriptor, so the program reports a closed standard output as the failure it is.

    Windows keeps its own rules for a program without a console: there it does nothing. */
void makeStandardStreamsValid() noexcept;
