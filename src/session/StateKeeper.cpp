#include "StateKeeper.h"

#include "document/PrivateFolder.h"

StateKeeper::StateKeeper (EditingSession& s)
    : session (s)
{
    writtenStamp = seenStamp = session.getKeptStamp();
    startTimer (tickMs);
}

StateKeeper::~StateKeeper()
{
    stopTimer();
}

bool StateKeeper::restore()
{
    const auto read = readKeptFile (KeptState::getFile());

    if (! read.contents.has_value())
        return false;

    session.restore (*read.contents);
    writtenStamp = seenStamp = session.getKeptStamp();
    firstPending = 0;
    return true;
}

bool StateKeeper::writeNow()
{
    const auto stamp = session.getKeptStamp();
    const auto text = KeptState::toText (session.keptContents());
    const auto file = KeptState::getFile();

    juce::StringArray said;
    auto result = writeKeptFile (file, text, said);

    // Written or not, the same state is not tried again until it changes (or at quit).
    writtenStamp = stamp;
    firstPending = 0;

    if (result.failed())
    {
        if (! failing)
            note (said.joinIntoString (" ") + (said.isEmpty() ? "" : " ") + "Could not keep your edits: " + result.getErrorMessage());

        failing = true;
        return false;
    }

    if (! said.isEmpty())
        note (said.joinIntoString (" "));
    else if (failing)
        note ({});

    failing = false;
    return true;
}

//==============================================================================
juce::Result StateKeeper::prepareFolder (juce::StringArray& said)
{
    const auto folder = PrivateFolder::prepare (KeptState::getFolder());

    if (folder.fixed.isNotEmpty())
        said.add ("The folder of your kept edits, " + KeptState::getFolder().getFullPathName() + ", " + folder.fixed + ".");

    return folder.result;
}

juce::Result StateKeeper::moveAside (const juce::File& file, juce::File& aside)
{
    return PrivateFolder::moveAside (file, ".bad-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S"), aside);
}

KeptState::Read StateKeeper::readKeptFile (const juce::File& file)
{
    juce::StringArray said;
    KeptState::Read read;

    // A folder that is not the user's alone is neither read from nor written to; the
    // writes say so once.
    if (auto folder = prepareFolder (said); folder.failed())
    {
        failing = true;
        said.add ("Your kept edits are not read or kept: " + folder.getErrorMessage() + ".");
        note (said.joinIntoString (" "));
        return read;
    }

    const auto entry = PrivateFolder::inspect (file);

    if (entry.exists)
    {
        // What is not a regular file of the user's own (a link, a FIFO, another user's
        // file) is never opened.
        if (entry.ownFile)
            read = KeptState::readFile (file);
        else
            read.error = file.getFileName() + " is " + entry.what;

        if (! read.contents.has_value())
        {
            // Kept for whoever wants to look at it; the next write makes a new one.
            juce::File aside;
            const auto moved = moveAside (file, aside);
            said.insert (0, "Your kept edits could not be read (" + read.error + "), so the editor starts from the default maps; "
                            + (moved.wasOk() ? "the file was kept as " + aside.getFileName() + "."
                                             : "the file " + file.getFullPathName() + " could not be moved aside (" + moved.getErrorMessage() + ")."));
        }
        else if (! read.findings.isEmpty())
        {
            // Said as a load says it: what was wrong in a map and what it now holds.
            auto lines = read.findings;
            const int shown = 3;
            const auto more = lines.size() - shown;
            lines.removeRange (shown, lines.size());
            said.insert (0, "Your kept edits were read with corrections: " + lines.joinIntoString ("; ")
                            + (more > 0 ? "; and " + juce::String (more) + " more." : juce::String (".")));
        }
    }

    if (! said.isEmpty())
        note (said.joinIntoString (" "));

    return read;
}

juce::Result StateKeeper::writeKeptFile (const juce::File& file, const juce::String& text, juce::StringArray& said)
{
    if (auto folder = prepareFolder (said); folder.failed())
        return folder;

    // Whatever is at the name that is no file of the user's own is moved aside once, never
    // opened or written through.
    if (const auto entry = PrivateFolder::inspect (file); entry.exists && ! entry.ownFile)
    {
        juce::File aside;

        if (auto moved = moveAside (file, aside); moved.failed())
            return juce::Result::fail (file.getFullPathName() + " is " + entry.what + " and could not be moved aside (" + moved.getErrorMessage() + ")");

        said.add ("Your kept edits' file " + file.getFileName() + " was " + entry.what + ": it was moved aside as "
                  + aside.getFileName() + " and a new one made.");
    }

    return PrivateFolder::replace (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void StateKeeper::writeIfChanged()
{
    if (session.getKeptStamp() != writtenStamp || failing)
        writeNow();
}

void StateKeeper::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    const auto stamp = session.getKeptStamp();

    if (stamp != seenStamp)
    {
        seenStamp = stamp;
        lastChange = now;

        if (firstPending == 0)
            firstPending = juce::jmax<juce::uint32> (1, now);
    }

    if (stamp == writtenStamp)
    {
        firstPending = 0;
        return;
    }

    if (firstPending != 0 && (now - lastChange >= (juce::uint32) quietMs || now - firstPending >= (juce::uint32) latestMs))
        writeNow();
}

void StateKeeper::note (const juce::String& text)
{
    if (onNote != nullptr)
        onNote (text);
    else
        pendingNote = text;
}

juce::String StateKeeper::takePendingNote()
{
    auto text = pendingNote;
    pendingNote = {};
    return text;
}
