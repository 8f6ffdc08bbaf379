// The user's private folder on POSIX systems (see PrivateFolder.h): the folder is opened
// without following a link and checked as opened (the user's own, mode 700); the names in
// it are reached from that open folder, never through a link at the name itself.

#include "PrivateFolder.h"
#include "SafeFiles.h"

#if ! JUCE_WINDOWS

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // The error number comes in as a value, so callers can save errno before a later call
    // overwrites it.
    juce::Result failWithErrno (int error)
    {
        return juce::Result::fail (juce::String (std::strerror (error)));
    }

    // The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits:
    // 040755 becomes "755".
    juce::String modeText (mode_t mode)
    {
        return juce::String::formatted ("%o", (unsigned int) (mode & 07777));
    }

    // What a status names, in a few words; empty for a regular file of the user's own.
    juce::String describe (const struct stat& st, bool leadsSomewhere)
    {
        // The type is settled before the owner, so another user's FIFO is reported as a FIFO. Only
        // a status taken without following links can get into this branch, and leadsSomewhere
        // matters nowhere else.
        if (S_ISLNK (st.st_mode))  return leadsSomewhere ? "a symbolic link" : "a dangling symbolic link";
        if (S_ISDIR (st.st_mode))  return "a folder";
        if (S_ISFIFO (st.st_mode)) return "a FIFO";
        if (S_ISSOCK (st.st_mode)) return "a socket";
        if (S_ISCHR (st.st_mode) || S_ISBLK (st.st_mode)) return "a device";
        if (! S_ISREG (st.st_mode)) return "not a regular file";
        if (st.st_uid != ::geteuid()) return "a file of another user (uid " + juce::String ((int) st.st_uid) + ")";
        return {};
    }

    // The folder of a kept file, opened without following a link at its own name and
    // checked as opened: the user's own, nobody else let in.
    struct OpenFolder
    {
        // Stays open even when a check below fails, because inspect needs only the descriptor,
        // while the other users go by ok().
        int fd = -1;
        juce::Result problem = juce::Result::ok();

        explicit OpenFolder (const juce::File& folder)
        {
            // O_NOFOLLOW guards only the last part of the path; links among the folders above it
            // are still followed. O_DIRECTORY makes the open fail on anything but a folder.
            fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

            if (fd < 0)
            {
                problem = juce::Result::fail ("the folder " + folder.getFullPathName() + " cannot be opened: " + juce::String (std::strerror (errno)));
                return;
            }

            struct stat st {};

            // The status comes from the descriptor, so it describes the very folder that later
            // calls work in, whatever happens to its name. Mode 755 leaves 055 after the mask and
            // is refused; 700 leaves 0.
            if (::fstat (fd, &st) != 0)
                problem = failWithErrno (errno);
            else if (st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
                problem = juce::Result::fail ("the folder " + folder.getFullPathName() + " is not yours alone");
        }

        ~OpenFolder()
        {
            if (fd >= 0)
                ::close (fd);
        }

        bool ok() const { return fd >= 0 && problem.wasOk(); }

        // A copy would close the same descriptor a second time.
        JUCE_DECLARE_NON_COPYABLE (OpenFolder)
    };

    // The folders above one that is made: each missing one is made the user's alone too.
    void makeMissingParents (const juce::File& folder)
    {
        const auto parent = folder.getParentDirectory();

        // The root is its own parent, which ends the recursion.
        if (parent == folder || parent.getFullPathName().isEmpty())
            return;

        struct stat st {};

        // Anything at the name counts as present, even a dangling link, and nothing above it is
        // looked at.
        if (::lstat (parent.getFullPathName().toRawUTF8(), &st) == 0)
            return;

        makeMissingParents (parent);
        ::mkdir (parent.getFullPathName().toRawUTF8(), S_IRWXU);
    }
}

// The result starts as ok, so a plain return of p means success; fixed stays empty unless the mode
// had to be changed.
PrivateFolder::Preparation PrivateFolder::prepare (const juce::File& folder)
{
    Preparation p;
    const auto path = folder.getFullPathName();

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
    {
        p.result = juce::Result::fail ("the folder '" + path + "' is not a full path");
        return p;
    }

    makeMissingParents (folder);

    // EEXIST is no failure here: whatever already has the name is examined below, just like a
    // folder made now.
    if (::mkdir (path.toRawUTF8(), S_IRWXU) != 0 && errno != EEXIST)
    {
        p.result = juce::Result::fail ("the folder " + path + " cannot be made: " + juce::String (std::strerror (errno)));
        return p;
    }

    // What is at the name itself: a link there is not followed, another user's folder not used.
    struct stat st {};

    if (::lstat (path.toRawUTF8(), &st) != 0)
    {
        p.result = juce::Result::fail ("the folder " + path + ": " + juce::String (std::strerror (errno)));
        return p;
    }

    if (! S_ISDIR (st.st_mode))
    {
        // describe gives an empty text for the user's own regular file, so that case is named
        // here.
        const auto what = S_ISREG (st.st_mode) ? juce::String ("a file") : describe (st, true);
        p.result = juce::Result::fail (path + " is " + what + ", not a folder");
        return p;
    }

    if (st.st_uid != ::geteuid())
    {
        p.result = juce::Result::fail ("the folder " + path + " belongs to another user (uid " + juce::String ((int) st.st_uid) + ")");
        return p;
    }

    // The comparison is exact: 755 goes on to be changed, and so do 500, which the user cannot
    // write to, and 1700 with its sticky bit.
    if ((st.st_mode & 07777) == S_IRWXU)
        return p;

    // Ours, but others may enter it (or we may not write it): given mode 700, on the folder
    // opened (a folder we cannot read is set by its name: it is ours, checked above).
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened {};
    bool set = false;

    if (fd >= 0)
    {
        // Owner and mode are handled through one descriptor, so a folder swapped in at the name
        // since the lstat is checked again before its mode is touched.
        set = ::fstat (fd, &opened) == 0 && opened.st_uid == ::geteuid() && ::fchmod (fd, S_IRWXU) == 0;
        ::close (fd);
    }
    else if (errno == EACCES)
    {
        set = ::chmod (path.toRawUTF8(), S_IRWXU) == 0 && ::lstat (path.toRawUTF8(), &opened) == 0
              && S_ISDIR (opened.st_mode) && opened.st_uid == ::geteuid();
    }

    // st still holds the status from before the change, so this message and the one below quote
    // the old mode.
    if (! set)
    {
        p.result = juce::Result::fail ("the folder " + path + " (mode " + modeText (st.st_mode) + ") cannot be made yours alone");
        return p;
    }

    // Mode 755 gives "had mode 755 (others could look into it) and is now yours alone (mode 700)";
    // mode 500 leaves out the bracket.
    p.fixed = "had mode " + modeText (st.st_mode)
              + ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 ? juce::String (" (others could look into it)") : juce::String())
              + " and is now yours alone (mode 700)";
    return p;
}

PrivateFolder::Entry PrivateFolder::inspect (const juce::File& file)
{
    Entry e;
    OpenFolder folder (file.getParentDirectory());
    const auto name = file.getFileName();
    struct stat st {};

    // Only the descriptor is asked for, not ok(), so a folder that fails the owner or mode check
    // can still be looked into. The full path serves when the folder could not be opened.
    const bool found = folder.fd >= 0 ? ::fstatat (folder.fd, name.toRawUTF8(), &st, AT_SYMLINK_NOFOLLOW) == 0
                                      : ::lstat (file.getFullPathName().toRawUTF8(), &st) == 0;

    // Any failed lookup ends here, so exists being false can also mean the name could not be
    // examined.
    if (! found)
        return e;

    e.exists = true;
    struct stat target {};
    // A second lookup, this time following the link, tells a dangling link from one with a target.
    const bool leads = S_ISLNK (st.st_mode) && (folder.fd >= 0 ? ::fstatat (folder.fd, name.toRawUTF8(), &target, 0) == 0
                                                               : ::stat (file.getFullPathName().toRawUTF8(), &target) == 0);
    e.what = describe (st, leads);
    e.ownFile = e.what.isEmpty();
    return e;
}

juce::Result PrivateFolder::moveAside (const juce::File& file, const juce::String& suffix, juce::File& movedTo)
{
    OpenFolder folder (file.getParentDirectory());

    if (! folder.ok())
        return folder.problem;

    const auto name = file.getFileName();

    // With name "work" and suffix ".bad" the tries are "work.bad", "work.bad-2" and so on up to
    // "work.bad-99".
    for (int n = 1; n < 100; ++n)
    {
        const auto aside = name + suffix + (n > 1 ? "-" + juce::String (n) : juce::String());
        struct stat st {};

        if (::fstatat (folder.fd, aside.toRawUTF8(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            continue;

        // Both names are relative to the same open folder, and a rename acts on a link itself, not
        // on its target.
        if (::renameat (folder.fd, name.toRawUTF8(), folder.fd, aside.toRawUTF8()) != 0)
            return failWithErrno (errno);

        movedTo = file.getSiblingFile (aside);
        return juce::Result::ok();
    }

    return juce::Result::fail ("no free name to move it to");
}

juce::Result PrivateFolder::read (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    // Emptied first, so an early return leaves no old content with the caller.
    data.reset();
    OpenFolder folder (file.getParentDirectory());

    if (! folder.ok())
        return folder.problem;

    // Not through a link, and without waiting for a writer (a FIFO).
    const int fd = ::openat (folder.fd, file.getFileName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
    {
        // With O_NOFOLLOW, a link at the name shows up as ELOOP.
        const auto error = errno;
        if (error == ENOENT) return juce::Result::fail ("no such file");
        if (error == ELOOP)  return juce::Result::fail ("is a symbolic link");
        if (error == ENXIO)  return juce::Result::fail ("is not a regular file");
        return failWithErrno (error);
    }

    struct stat st {};
    juce::Result result = juce::Result::ok();

    // These checks precede any reading and look at the opened file, so renaming something else to
    // this name cannot change their outcome. A file of exactly maxBytes passes.
    if (::fstat (fd, &st) != 0)
        result = failWithErrno (errno);
    else if (const auto what = describe (st, true); what.isNotEmpty())
        result = juce::Result::fail ("is " + what);
    else if ((juce::int64) st.st_size > maxBytes)
        result = juce::Result::fail ("is too large (" + juce::String ((juce::int64) st.st_size) + " bytes, at most " + juce::String (maxBytes) + ")");

    if (result.wasOk())
        result = SafeFiles::readAllFrom (fd, (juce::int64) st.st_size, maxBytes, data);

    ::close (fd);

    // A read that fails midway must not hand over a partial block.
    if (result.failed())
        data.reset();

    return result;
}

juce::Result PrivateFolder::replace (const juce::File& file, const void* data, size_t size)
{
    OpenFolder folder (file.getParentDirectory());

    if (! folder.ok())
        return folder.problem;

    const auto name = file.getFileName();
    juce::String temporary;
    int fd = -1;

    // O_EXCL refuses a name already in use, links included, so a clash only costs another random
    // name; any other error ends the attempts.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = "." + name + "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8);
        fd = ::openat (folder.fd, temporary.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR);

        if (fd < 0 && errno != EEXIST)
            return failWithErrno (errno);
    }

    if (fd < 0)
        return juce::Result::fail ("no free name for a temporary file");

    bool ok = SafeFiles::writeAllTo (fd, data, size);
    // Taken before any other call can change errno; it has meaning only when the write failed.
    auto error = errno;

    // The content must reach the disk before the rename, or a crash could leave the name pointing
    // to an incomplete file.
    if (ok && ::fsync (fd) != 0)                    { ok = false; error = errno; }
    // close stands before the test of ok, so the descriptor is released after an earlier failure
    // too, and that first error is the one kept.
    if (::close (fd) != 0 && ok)                    { ok = false; error = errno; }
    // The rename swaps the name in one step: others see either the old entry or the complete new
    // file.
    if (ok && ::renameat (folder.fd, temporary.toRawUTF8(), folder.fd, name.toRawUTF8()) != 0) { ok = false; error = errno; }

    if (! ok)
    {
        ::unlinkat (folder.fd, temporary.toRawUTF8(), 0);
        return failWithErrno (error);
    }

    // The rename itself reaches the disk with the folder.
    ::fsync (folder.fd);
    return juce::Result::ok();
}

#endif
