#include "StateKeeper.h"

#include "document/SafeFiles.h"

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
    const auto file = KeptState::getFile();

    if (! file.exists() && ! file.isSymbolicLink())
        return false;

    const auto read = KeptState::readFile (file);

    if (! read.contents.has_value())
    {
        // Kept for whoever wants to look at it; the next write makes a new one.
        const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
        auto aside = file.getSiblingFile (file.getFileName() + ".bad-" + stamp);

        for (int n = 2; aside.exists() && n < 100; ++n)
            aside = file.getSiblingFile (file.getFileName() + ".bad-" + stamp + "-" + juce::String (n));

        const bool moved = file.moveFileTo (aside);
        note ("Your kept edits could not be read (" + read.error + "), so the editor starts from the default maps; "
              + (moved ? "the file was kept as " + aside.getFileName() + "." : "the file " + file.getFullPathName() + " could not be moved aside."));
        return false;
    }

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

    auto result = file.getParentDirectory().createDirectory();

    if (result.wasOk())
        result = SafeFiles::writeFile (file, text.toRawUTF8(), text.getNumBytesAsUTF8());

    // Written or not, the same state is not tried again until it changes (or at quit).
    writtenStamp = stamp;
    firstPending = 0;

    if (result.failed())
    {
        if (! failing)
            note ("Could not keep your edits: " + result.getErrorMessage());

        failing = true;
        return false;
    }

    if (failing)
        note ({});

    failing = false;
    return true;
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
