#include "app/StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

void makeStandardStreamsValid() noexcept
{
    for (int stream = 0; stream <= 2; ++stream)
    {
        if (::fcntl (stream, F_GETFD) != -1 || errno != EBADF)
            continue;

        // The descriptors below it are open, so this takes its number; a read-only one keeps
        // the stream's writes failing. Inherited like any standard stream.
        const auto fd = ::open ("/dev/null", O_RDONLY | O_NOCTTY);

        if (fd > stream)
        {
            ::dup2 (fd, stream);
            ::close (fd);
        }
    }
}
