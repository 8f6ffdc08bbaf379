/*
 * Keeps descriptors 0 to 2 occupied and turns failed writes into a juce::Result. holdClosedStreams
 * has to run before anything else opens a file; it notes a closed standard output in
 * outputWasClosed, which writeAll consults because the null device put in its place would accept
 * the bytes.
 */
#include "StandardStreams.h"

#include <cerrno>
#include <cstring>

#if JUCE_WINDOWS
 #include <fcntl.h>
 #include <io.h>
#else
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace
{
    bool outputWasClosed = false;
}

void StandardStreams::holdClosedStreams()
{
   #if ! JUCE_WINDOWS
    for (int fd = 0; fd <= 2; ++fd)
    {
        // Only EBADF means that the number is free; after any other error the descriptor is left
        // alone.
        if (::fcntl (fd, F_GETFD) != -1 || errno != EBADF)
            continue;

        // The lowest free number is the one closed.
        const int held = ::open ("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);

        if (held >= 0 && held != fd)
            ::close (held);

        if (fd == 1)
            outputWasClosed = true;
    }
   #endif
}

juce::Result StandardStreams::writeAll (std::FILE* stream, const void* data, size_t size)
{
    if (stream == nullptr)
        return juce::Result::fail ("not open");

    if (stream == stdout && outputWasClosed && size > 0)
        return juce::Result::fail (std::strerror (EBADF));

    errno = 0;
    const auto written = size > 0 ? std::fwrite (data, 1, size, stream) : 0;
    // Taken before fflush runs, so a reason left by fwrite is preferred to one from the flush.
    auto error = errno;

    if (written == size && std::fflush (stream) == 0 && ! std::ferror (stream))
        return juce::Result::ok();

    if (error == 0)
        error = errno;

    // The stream's error flag is sticky; left set, it would make the next call's ferror test fail
    // too.
    std::clearerr (stream);
    return juce::Result::fail (error != 0 ? juce::String (std::strerror (error))
                                          : juce::String ("short write (" + juce::String ((juce::int64) written) + " of "
                                                          + juce::String ((juce::int64) size) + " bytes)"));
}

juce::String StandardStreams::brokenPipeText()
{
    return std::strerror (EPIPE);
}

void StandardStreams::useBinaryMode (std::FILE* stream)
{
   #if JUCE_WINDOWS
    if (stream != nullptr)
        ::_setmode (::_fileno (stream), _O_BINARY);
   #else
    juce::ignoreUnused (stream);
   #endif
}
