#include "SafeFiles.h"

#if JUCE_WINDOWS
 #include <fcntl.h>
 #include <io.h>
 #include <sys/stat.h>
#else
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

bool SafeFiles::createNew (const juce::File& file)
{
   #if JUCE_WINDOWS
    const int fd = ::_wopen (file.getFullPathName().toWideCharPointer(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return false;
    ::_close (fd);
    return true;
   #else
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close (fd);
    return true;
   #endif
}

juce::File SafeFiles::claimNextNumbered (const juce::File& folder, const juce::String& prefix, const juce::String& suffix)
{
    int highest = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, prefix + "*" + suffix, juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();
        const auto middle = name.substring (prefix.length(), name.length() - suffix.length());

        if (middle.isNotEmpty() && middle.containsOnly ("0123456789") && middle.length() < 9)
            highest = juce::jmax (highest, middle.getIntValue());
    }

    // Another process may take a number between our look and our claim: try the next.
    for (int n = highest + 1; n < highest + 1000; ++n)
    {
        const auto file = folder.getChildFile (prefix + juce::String (n) + suffix);

        if (SafeFiles::createNew (file))
            return file;

        if (! folder.isDirectory())
            break;
    }

    return {};
}
