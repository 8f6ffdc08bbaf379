/*
 * Checks whether a file may be read, and creates files that must be new. The two creating
 * functions build on each other: claimNextNumbered looks through a folder for the highest number
 * in use, then has createNew try the names after it until one succeeds. The folder scan only picks
 * a starting point; the exclusive creation decides who owns a name.
 */
#include "SafeFiles.h"

#if JUCE_WINDOWS
 #include <fcntl.h>
 #include <io.h>
 #include <sys/stat.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

juce::Result SafeFiles::checkReadable (const juce::File& file, juce::int64 maxBytes)
{
    juce::int64 size = 0;

   #if JUCE_WINDOWS
    if (! file.exists())
        return juce::Result::fail ("no such file");
    if (file.isDirectory())
        return juce::Result::fail ("is a directory");
    if (! file.existsAsFile())
        return juce::Result::fail ("is not a regular file");
    if (! file.hasReadAccess())
        return juce::Result::fail ("permission denied");
    size = file.getSize();
   #else
    struct stat st {};
    const auto path = file.getFullPathName().toRawUTF8();

    // stat follows links, so a link is judged by its target. EACCES here means a folder on the way
    // cannot be searched; every other failure is reported as a missing file.
    if (::stat (path, &st) != 0)
        return juce::Result::fail (errno == EACCES ? "permission denied" : "no such file");
    if (S_ISDIR (st.st_mode))
        return juce::Result::fail ("is a directory");
    if (! S_ISREG (st.st_mode))
        return juce::Result::fail ("is not a regular file");
    if (::access (path, R_OK) != 0)
        return juce::Result::fail ("permission denied");
    size = (juce::int64) st.st_size;
   #endif

    if (size > maxBytes)
        return juce::Result::fail ("is too large (" + juce::String (size) + " bytes, at most " + juce::String (maxBytes) + ")");

    return juce::Result::ok();
}

bool SafeFiles::createNew (const juce::File& file)
{
   #if JUCE_WINDOWS
    const int fd = ::_wopen (file.getFullPathName().toWideCharPointer(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return false;
    ::_close (fd);
    return true;
   #else
    // O_EXCL with O_CREAT makes the existence test and the creation one step, and a link already
    // at the name makes it fail too.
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

        // At most eight digits, so the value and the 999 tries after it fit an int. With map-3.xml
        // and map-12.xml present, the first try is 13.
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
