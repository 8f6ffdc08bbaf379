// The user's private folder on Windows (see PrivateFolder.h). The folder lies in the
// user's own profile (%LOCALAPPDATA%), which the system lets nobody else into; here no
// reparse point (a symbolic link, a junction) is followed, at the folder or at a name in
// it, only a file on the disk is opened, and a rename never falls back to a copy.

#include "PrivateFolder.h"

#if JUCE_WINDOWS

#ifndef NOMINMAX
 // Keeps windows.h from defining min and max as macros, which would rewrite those names wherever
 // later code uses them.
 #define NOMINMAX 1
#endif
#include <windows.h>

namespace
{
    // Returns a copy that owns its characters, so the c_str() taken from it in a call stays valid
    // until that whole call has returned.
    std::wstring wide (const juce::File& file)
    {
        return file.getFullPathName().toWideCharPointer();
    }

    // Must be called before another system call can change the thread's last error; for that
    // reason read and replace build their failure first and close the handle afterwards. The text
    // in what goes in front unchanged, so a caller brings its own ": " or passes an empty string.
    juce::Result failWithLastError (const juce::String& what)
    {
        const auto code = ::GetLastError();

        switch (code)
        {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:  return juce::Result::fail (what + "no such file");
            case ERROR_ACCESS_DENIED:   return juce::Result::fail (what + "permission denied");
            case ERROR_DISK_FULL:
            case ERROR_HANDLE_DISK_FULL: return juce::Result::fail (what + "no space left on the disk");
            default:                    return juce::Result::fail (what + "error " + juce::String ((int) code));
        }
    }

    // What the attributes of a name say it is; empty for a plain file.
    juce::String describe (DWORD attributes)
    {
        // Tested first because a junction or a link to a folder carries the folder attribute as
        // well, and would otherwise pass for a folder.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return "a symbolic link";
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)     return "a folder";
        if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)        return "a device";
        return {};
    }

    // The folder is a real folder, no reparse point.
    juce::Result checkFolder (const juce::File& folder)
    {
        // GetFileAttributesW answers for a link itself and not for its target, which is what lets
        // the next test see one.
        const auto attributes = ::GetFileAttributesW (wide (folder).c_str());

        if (attributes == INVALID_FILE_ATTRIBUTES)
            return failWithLastError ("the folder " + folder.getFullPathName() + ": ");

        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            return juce::Result::fail (folder.getFullPathName() + " is a symbolic link, not a folder");

        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return juce::Result::fail (folder.getFullPathName() + " is a file, not a folder");

        return juce::Result::ok();
    }

    // A handle on the name itself (a reparse point is opened as itself, not followed).
    HANDLE openName (const juce::File& file, DWORD access, DWORD share)
    {
        // OPEN_EXISTING never creates anything. Backup semantics are needed to get a handle on a
        // folder at all; isPlainDiskFile then turns it down by its attributes.
        return ::CreateFileW (wide (file).c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }

    // Asks the open handle instead of the name, so the answer holds for the very object that is
    // read later, even if the name has been given to something else since.
    bool isPlainDiskFile (HANDLE h)
    {
        BY_HANDLE_FILE_INFORMATION info {};
        return ::GetFileType (h) == FILE_TYPE_DISK && ::GetFileInformationByHandle (h, &info)
               && describe (info.dwFileAttributes).isEmpty();
    }
}

PrivateFolder::Preparation PrivateFolder::prepare (const juce::File& folder)
{
    Preparation p;

    if (folder.getFullPathName().isEmpty() || ! juce::File::isAbsolutePath (folder.getFullPathName()))
    {
        p.result = juce::Result::fail ("the folder '" + folder.getFullPathName() + "' is not a full path");
        return p;
    }

    if (! folder.exists())
    {
        // The toolkit makes the missing parents, but the last folder is made by the system call
        // below, which tells "already there" apart from other failures.
        if (auto parent = folder.getParentDirectory().createDirectory(); parent.failed())
        {
            p.result = juce::Result::fail ("the folder " + folder.getFullPathName() + " cannot be made: " + parent.getErrorMessage());
            return p;
        }

        // Without security attributes the new folder inherits its access rights from its parent.
        // If another process made it first that is no error, since checkFolder judges whatever now
        // stands there.
        if (! ::CreateDirectoryW (wide (folder).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        {
            p.result = failWithLastError ("the folder " + folder.getFullPathName() + " cannot be made: ");
            return p;
        }
    }

    p.result = checkFolder (folder);
    return p;
}

// Works in two steps: the attributes of the name rule out links, folders and devices, then a
// handle confirms that a plain file on a disk is really behind it. If the attributes cannot be
// had, the entry goes back as it was constructed.
PrivateFolder::Entry PrivateFolder::inspect (const juce::File& file)
{
    Entry e;
    const auto attributes = ::GetFileAttributesW (wide (file).c_str());

    if (attributes == INVALID_FILE_ATTRIBUTES)
        return e;

    e.exists = true;
    e.what = describe (attributes);

    if (e.what.isEmpty())
    {
        // Asks for the attributes only and shares everything, so the look does not get in the way
        // of a program that is using the file.
        const auto h = openName (file, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);

        if (h == INVALID_HANDLE_VALUE || ! isPlainDiskFile (h))
            e.what = "not a regular file";

        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle (h);
    }

    // Follows from what alone: true just when neither step found a reason against the file. No
    // owner is looked up here.
    e.ownFile = e.what.isEmpty();
    return e;
}

juce::Result PrivateFolder::moveAside (const juce::File& file, const juce::String& suffix, juce::File& movedTo)
{
    if (auto folder = checkFolder (file.getParentDirectory()); folder.failed())
        return folder;

    // Tries 99 names. With the suffix ".bad", "a.xml" becomes "a.xml.bad", then "a.xml.bad-2", and
    // so on up to "a.xml.bad-99".
    for (int n = 1; n < 100; ++n)
    {
        const auto aside = file.getSiblingFile (file.getFileName() + suffix + (n > 1 ? "-" + juce::String (n) : juce::String()));

        // Only a first look. If the name is taken before the rename, the rename fails and that
        // error is returned; movedTo is set only after success.
        if (::GetFileAttributesW (wide (aside).c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;

        // A rename only: no copy, no replacing.
        if (! ::MoveFileExW (wide (file).c_str(), wide (aside).c_str(), 0))
            return failWithLastError ({});

        movedTo = aside;
        return juce::Result::ok();
    }

    return juce::Result::fail ("no free name to move it to");
}

juce::Result PrivateFolder::read (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    data.reset();

    if (auto folder = checkFolder (file.getParentDirectory()); folder.failed())
        return folder;

    // Sharing for reading only: while the handle is open nobody can open the file to write or
    // delete it. If a writer already has it open, this call fails instead.
    const auto h = openName (file, GENERIC_READ, FILE_SHARE_READ);

    if (h == INVALID_HANDLE_VALUE)
        return failWithLastError ({});

    juce::Result result = juce::Result::ok();
    BY_HANDLE_FILE_INFORMATION info {};

    if (! isPlainDiskFile (h) || ! ::GetFileInformationByHandle (h, &info))
    {
        result = juce::Result::fail ("is not a regular file");
    }
    else
    {
        // Widened before the shift, because shifting a 32-bit value by 32 is undefined. A high
        // part of 1 and a low part of 5 give 4294967301 bytes.
        const auto size = (juce::int64) (((juce::uint64) info.nFileSizeHigh << 32) | info.nFileSizeLow);

        if (size > maxBytes)
        {
            result = juce::Result::fail ("is too large (" + juce::String (size) + " bytes, at most " + juce::String (maxBytes) + ")");
        }
        else
        {
            // One byte more than allowed, so that a file longer than its reported size shows up:
            // with a limit of 1000, reading byte 1001 fills the block, ends the loop and fails the
            // check below.
            data.setSize ((size_t) maxBytes + 1);
            size_t total = 0;

            for (;;)
            {
                DWORD got = 0;
                const auto want = (DWORD) juce::jmin<size_t> (data.getSize() - total, 1 << 20);

                if (want == 0)
                    break;

                if (! ::ReadFile (h, static_cast<char*> (data.getData()) + total, want, &got, nullptr))
                {
                    result = failWithLastError ({});
                    break;
                }

                if (got == 0)
                    break;

                total += got;
            }

            data.setSize (total);

            if (result.wasOk() && (juce::int64) total > maxBytes)
                result = juce::Result::fail ("is too large (more than " + juce::String (maxBytes) + " bytes)");
        }
    }

    ::CloseHandle (h);

    if (result.failed())
        data.reset();

    return result;
}

juce::Result PrivateFolder::replace (const juce::File& file, const void* data, size_t size)
{
    if (auto folder = checkFolder (file.getParentDirectory()); folder.failed())
        return folder;

    juce::File temporary;
    HANDLE h = INVALID_HANDLE_VALUE;

    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt)
    {
        // The random number is padded to eight hex digits: 42 gives ".a.xml.0000002a". CREATE_NEW
        // refuses a name in use, and only that refusal leads to another try.
        temporary = file.getSiblingFile ("." + file.getFileName() + "."
                                         + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8));
        h = ::CreateFileW (wide (temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);

        if (h == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            return failWithLastError ({});
    }

    if (h == INVALID_HANDLE_VALUE)
        return juce::Result::fail ("no free name for a temporary file");

    auto* p = static_cast<const char*> (data);
    size_t left = size;
    juce::Result result = juce::Result::ok();

    while (left > 0 && result.wasOk())
    {
        DWORD written = 0;

        // WriteFile takes a 32-bit count, so larger data goes out in pieces of at most 1 MiB.
        // Writing nothing counts as a failure, or the loop might never end.
        if (! ::WriteFile (h, p, (DWORD) juce::jmin<size_t> (left, 1 << 20), &written, nullptr) || written == 0)
            result = failWithLastError ({});

        p += written;
        left -= written;
    }

    // The contents are flushed before the rename, so the final name is not given to data still
    // waiting in the cache. The handle must also be closed first, as it was opened without sharing
    // and would block the rename.
    if (result.wasOk() && ! ::FlushFileBuffers (h))
        result = failWithLastError ({});

    ::CloseHandle (h);

    // Renamed over the name: a link there is replaced, not followed; never copied.
    if (result.wasOk() && ! ::MoveFileExW (wide (temporary).c_str(), wide (file).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        result = failWithLastError ({});

    // The failure text is already built, so this deletion cannot change the error that is
    // reported.
    if (result.failed())
        ::DeleteFileW (wide (temporary).c_str());

    return result;
}

#endif
