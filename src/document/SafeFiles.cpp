/*
 * Checks, reads, writes and claims files, turning most failures into short messages in a
 * juce::Result. On POSIX systems a read opens the file first, judges the descriptor with fstat and
 * lets readAllFrom gather the bytes, while on Windows the path is checked and then read through a
 * stream. Both public writers meet in writeOrReplace, which fills a temporary file beside a
 * regular target and renames it into place as the last step that can fail. Numbered files rest on
 * createNew: its exclusive creation, not the listing of the folder, decides who gets a name.
 */
#include "SafeFiles.h"

#if JUCE_WINDOWS
 #include <fcntl.h>
 #include <io.h>
 #include <sys/stat.h>
#else
 #include <cerrno>
 #include <climits>
 #include <cstdlib>
 #include <cstring>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

// Judges the path without opening it, so the answer can be out of date by the time the file is
// opened. A file of exactly maxBytes is accepted.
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
    // Points into the string that file itself holds, so it stays valid through the calls below.
    const auto path = file.getFullPathName().toRawUTF8();

    // stat follows symbolic links, so a link is judged by its target. EACCES here means that a
    // folder on the way may not be searched; read permission on the file itself is asked further
    // down.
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

#if ! JUCE_WINDOWS
namespace
{
    // Takes the number instead of reading errno, because callers save it before close or unlink
    // can overwrite it.
    juce::Result failWithErrno (int error)
    {
        return juce::Result::fail (juce::String (std::strerror (error)));
    }
}
#endif

// Leaves data empty on every failure, whatever it held before the call.
juce::Result SafeFiles::readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    data.reset();

   #if JUCE_WINDOWS
    if (auto r = checkReadable (file, maxBytes); r.failed())
        return r;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return juce::Result::fail ("cannot be read");

    // Asks for one byte over the limit: with maxBytes 1000 a longer file yields 1001 bytes, which
    // the size check at the end refuses.
    in.readIntoMemoryBlock (data, (ssize_t) maxBytes + 1);
   #else
    // Opened without blocking (a FIFO would wait for a writer), then checked as opened.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
    {
        const auto error = errno;
        if (error == EACCES) return juce::Result::fail ("permission denied");
        if (error == ENOENT || error == ENOTDIR) return juce::Result::fail ("no such file");
        // On Linux, opening a socket by its path ends in ENXIO.
        if (error == ENXIO) return juce::Result::fail ("is not a regular file");
        return failWithErrno (error);
    }

    struct stat st {};
    juce::Result result = juce::Result::ok();

    // Examines the descriptor and not the path, so what is checked and what is read are the same
    // file even if the name has been replaced in between.
    if (::fstat (fd, &st) != 0)
        result = failWithErrno (errno);
    else if (S_ISDIR (st.st_mode))
        result = juce::Result::fail ("is a directory");
    else if (! S_ISREG (st.st_mode))
        result = juce::Result::fail ("is not a regular file");
    else if ((juce::int64) st.st_size > maxBytes)
        result = juce::Result::fail ("is too large (" + juce::String ((juce::int64) st.st_size) + " bytes, at most " + juce::String (maxBytes) + ")");

    if (result.wasOk())
        result = SafeFiles::readAllFrom (fd, (juce::int64) st.st_size, maxBytes, data);

    ::close (fd);

    // The descriptor is closed by now on success and failure alike, so this return leaks nothing.
    if (result.failed())
    {
        data.reset();
        return result;
    }
   #endif

    if ((juce::int64) data.getSize() > maxBytes)
    {
        data.reset();
        return juce::Result::fail ("is too large (more than " + juce::String (maxBytes) + " bytes)");
    }

    return juce::Result::ok();
}

namespace
{
    // Declared ahead because the two public writers below call it before its definition.
    juce::Result writeOrReplace (const juce::File& file, const void* data, size_t size, bool intoDevices, bool waitForReader);
}

// Passing true for intoDevices has two effects: devices and FIFOs are written directly, and a file
// whose owner cannot be kept is refused.
juce::Result SafeFiles::writeFile (const juce::File& file, const void* data, size_t size, bool waitForReader)
{
    return writeOrReplace (file, data, size, true, waitForReader);
}

// The last false has no influence, since with intoDevices false a FIFO is refused before it would
// be opened.
juce::Result SafeFiles::replaceFile (const juce::File& file, const void* data, size_t size)
{
    return writeOrReplace (file, data, size, false, false);
}

namespace
{
// On POSIX the order matters: resolve the target, fill the temporary file, set owner and mode,
// sync, close, rename. The old file is untouched until the rename, so any earlier failure only has
// to remove the temporary file.
juce::Result writeOrReplace (const juce::File& file, const void* data, size_t size, bool intoDevices, bool waitForReader)
{
    if (file == juce::File() || file.getFullPathName().isEmpty())
        return juce::Result::fail ("no file name");

   #if JUCE_WINDOWS
    juce::ignoreUnused (intoDevices, waitForReader);

    if (file.isDirectory())
        return juce::Result::fail ("is a directory");
    if (! file.getParentDirectory().isDirectory())
        return juce::Result::fail ("no such folder");

    // The toolkit's Windows writer checks its writes; the temporary file is renamed over
    // the old one only when all went well.
    juce::TemporaryFile temp (file);
    {
        // The inner block closes the stream before the file is measured and renamed. On an early
        // return the stream also goes first, and then temp deletes its file.
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! out.write (data, size))
            return juce::Result::fail ("cannot be written");

        // The stream buffers, so a write can seem to succeed and fail only here; hence the status
        // is asked after the flush.
        out.flush();

        if (out.getStatus().failed())
            return out.getStatus();
    }

    if (temp.getFile().getSize() != (juce::int64) size || ! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot be written");

    return juce::Result::ok();
   #else
    auto path = file.getFullPathName();
    struct stat st {};
    // stat looks through links, so st describes the file at the end of them; the lstat below looks
    // at the link itself.
    const bool existed = ::stat (path.toRawUTF8(), &st) == 0;
    const int statError = existed ? 0 : errno;

    // Links that lead round in a circle, and a file where a folder is named on the way,
    // are said to be so.
    if (statError == ELOOP || statError == ENOTDIR)
        return failWithErrno (statError);

    if (! existed)
    {
        // A symbolic link that leads nowhere is not replaced by a file, and its target is
        // not made either (as cp does).
        struct stat link {};

        if (::lstat (path.toRawUTF8(), &link) == 0 && S_ISLNK (link.st_mode))
            return juce::Result::fail ("is a dangling symbolic link");
    }

    if (existed)
    {
        if (S_ISDIR (st.st_mode))
            return juce::Result::fail ("is a directory");

        // Devices and FIFOs are written as they are, never replaced.
        if ((S_ISCHR (st.st_mode) || S_ISFIFO (st.st_mode)) && ! intoDevices)
            return juce::Result::fail ("is not a regular file");

        if (S_ISCHR (st.st_mode) || S_ISFIFO (st.st_mode))
        {
            // Without waiting, a FIFO no program reads is an error at once (ENXIO); one that
            // is read is then written as any other.
            const bool atOnce = S_ISFIFO (st.st_mode) && ! waitForReader;
            // O_NOCTTY keeps a terminal opened here from becoming the controlling terminal of the
            // process.
            const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (atOnce ? O_NONBLOCK : 0));

            if (fd < 0)
                return errno == ENXIO && atOnce ? juce::Result::fail ("is a FIFO no program is reading")
                                                : failWithErrno (errno);

            // Blocking is restored once a reader is known to exist; otherwise a full pipe would
            // make write fail with EAGAIN, which writeAllTo reports as an error.
            if (atOnce)
                ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);

            const bool ok = SafeFiles::writeAllTo (fd, data, size);
            const auto error = errno;
            ::close (fd);
            return ok ? juce::Result::ok() : failWithErrno (error);
        }

        if (! S_ISREG (st.st_mode))
            return juce::Result::fail ("is not a regular file");

        // Through a symbolic link: the file it points to is the one replaced.
        if (char* real = ::realpath (path.toRawUTF8(), nullptr))
        {
            // From here on path names the real file, so the temporary file lands in that file's
            // folder and the link survives the rename. realpath allocated the buffer, hence the
            // free.
            path = juce::String::fromUTF8 (real);
            std::free (real);
        }
    }
    else
    {
        // A new file gets the usual mode less the umask: with 022, 0666 becomes 0644. The umask
        // can be read only by setting it, so it is put back at once.
        st.st_mode = 0666 & ~[] { const auto m = ::umask (0); ::umask (m); return m; }();
    }

    const auto target = juce::File (path);
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return juce::Result::fail ("no such folder");

    // A private temporary file beside the target, so that the rename is atomic.
    auto pattern = folder.getChildFile ("." + target.getFileName() + ".XXXXXX").getFullPathName().toStdString();
    // mkstemp overwrites the six X in place and so needs a writable buffer ending in a zero;
    // afterwards name holds the real name for rename and unlink.
    std::vector<char> name (pattern.begin(), pattern.end());
    name.push_back (0);
    const int fd = ::mkstemp (name.data());

    if (fd < 0)
        return failWithErrno (errno);

    // ok and error travel together: each later step works only while ok is true, so the errno of
    // the first failure is the one reported.
    bool ok = SafeFiles::writeAllTo (fd, data, size);
    auto error = errno;

    // The file keeps its owner and group, as when it is written in place; an output of
    // another user that we could not give back to that user is not replaced (the
    // program's own files, such as the settings shared by all users, are taken over).
    if (ok && existed)
    {
        struct stat made {};

        if (::fstat (fd, &made) != 0)
        {
            ok = false;
            error = errno;
        }
        else if (made.st_uid != st.st_uid && ::fchown (fd, st.st_uid, st.st_gid) != 0 && intoDevices)
        {
            ::close (fd);
            ::unlink (name.data());
            return juce::Result::fail ("belongs to another user (not replaced)");
        }
        else if (made.st_gid != st.st_gid)
        {
            // Reached when the group still has to be matched. Failing is tolerated, as a user may
            // give a file only to groups they belong to.
            [[maybe_unused]] const auto kept = ::fchown (fd, (uid_t) -1, st.st_gid);
        }
    }

    // mkstemp made the file with mode 0600, so the wanted mode is set here. It comes after the
    // owner, because changing the owner can clear the set-user-ID and set-group-ID bits.
    if (ok && ::fchmod (fd, st.st_mode & 07777) != 0) { ok = false; error = errno; }
    if (ok && ::fsync (fd) != 0)                       { ok = false; error = errno; }
    // close stands first in the condition so that it runs even after a failure. It can itself
    // report a write that failed late, as on network file systems.
    if (::close (fd) != 0 && ok)                       { ok = false; error = errno; }
    if (ok && ::rename (name.data(), path.toRawUTF8()) != 0) { ok = false; error = errno; }

    if (! ok)
    {
        ::unlink (name.data());
        return failWithErrno (error);
    }

    // The rename itself reaches the disk with the folder.
    const int dir = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Errors are ignored here: the new file is already in place, and a failure would wrongly tell
    // the caller that the old one remains.
    if (dir >= 0)
    {
        ::fsync (dir);
        ::close (dir);
    }

    return juce::Result::ok();
   #endif
}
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
    // O_EXCL makes the check and the creation one step, and refuses a symbolic link too, even one
    // that leads nowhere.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close (fd);
    return true;
   #endif
}

// Gaps are not filled: with "Take1.xml" and "Take7.xml" present, the next file is "Take8.xml".
juce::File SafeFiles::claimNextNumbered (const juce::File& folder, const juce::String& prefix, const juce::String& suffix)
{
    int highest = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, prefix + "*" + suffix, juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();
        // Cuts out what stands for the star: "Take12.xml" with "Take" and ".xml" gives characters
        // 4 to 6, "12".
        const auto middle = name.substring (prefix.length(), name.length() - suffix.length());

        // The pattern also matches names such as "Take-old.xml", which are skipped. At most eight
        // digits count, so the value and the tries added to it fit in an int.
        if (middle.isNotEmpty() && middle.containsOnly ("0123456789") && middle.length() < 9)
            highest = juce::jmax (highest, middle.getIntValue());
    }

    // Another process may take a number between our look and our claim: try the next.
    for (int n = highest + 1; n < highest + 1000; ++n)
    {
        const auto file = folder.getChildFile (prefix + juce::String (n) + suffix);

        if (SafeFiles::createNew (file))
            return file;

        // Without the folder no later number can succeed, so the remaining tries are spared.
        if (! folder.isDirectory())
            break;
    }

    return {};
}

#if ! JUCE_WINDOWS
juce::Result SafeFiles::readAllFrom (int fd, juce::int64 sizeHint, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    // One byte past what was announced: a file that grew meanwhile is seen.
    data.setSize ((size_t) juce::jlimit<juce::int64> (0, maxBytes, sizeHint) + 1);
    size_t total = 0;

    for (;;)
    {
        // Runs only when the buffer is full. If the size was right, the spare byte lets the next
        // read return 0 and nothing has to grow. Otherwise it about doubles, from 1 to 3 to 7, up
        // to maxBytes + 1; once that is full the file is known to be too large.
        if (total == data.getSize())
        {
            if ((juce::int64) total > maxBytes)
                break;

            data.setSize (juce::jmin ((size_t) maxBytes + 1, total * 2 + 1));
        }

        const auto n = ::read (fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
        {
            const auto error = errno;
            data.reset();
            return juce::Result::fail (juce::String (std::strerror (error)));
        }

        if (n == 0)
            break;

        total += (size_t) n;
    }

    data.setSize (total);

    if ((juce::int64) total > maxBytes)
    {
        data.reset();
        return juce::Result::fail ("is too large (more than " + juce::String (maxBytes) + " bytes)");
    }

    return juce::Result::ok();
}

// write may take only part of the data, so the loop moves on by what was taken. With size 0
// nothing is written and the result is true.
bool SafeFiles::writeAllTo (int fd, const void* data, size_t size)
{
    auto* p = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto n = ::write (fd, p, size);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
        {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }

        p += n;
        size -= (size_t) n;
    }

    return true;
}
#endif
