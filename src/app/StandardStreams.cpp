#include "StandardStreams.h"

#include <cerrno>
#include <cstring>

#if JUCE_WINDOWS
 #include <fcntl.h>
 #include <io.h>
#endif

juce::Result StandardStreams::writeAll (std::FILE* stream, const void* data, size_t size)
{
    if (stream == nullptr)
        return juce::Result::fail ("not open");

    errno = 0;
    const auto written = size > 0 ? std::fwrite (data, 1, size, stream) : 0;
    auto error = errno;

    if (written == size && std::fflush (stream) == 0 && ! std::ferror (stream))
        return juce::Result::ok();

    if (error == 0)
        error = errno;

    std::clearerr (stream);
    return juce::Result::fail (error != 0 ? juce::String (std::strerror (error))
                                          : juce::String ("short write (" + juce::String ((juce::int64) written) + " of "
                                                          + juce::String ((juce::int64) size) + " bytes)"));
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
