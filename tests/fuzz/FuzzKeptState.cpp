// A kept working state from anywhere: it is refused, or it is restored into an editing
// session and then written out again, and what was written reads back the same; the unit
// would get only nibbles for every mode it holds.

#include "FuzzSupport.h"

#include "document/KeptState.h"
#include "session/EditingSession.h"
#include "wire/MappingTransfer.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::setUp();

    const auto read = KeptState::parse (data, size);

    if (! read.contents.has_value())
        return 0;

    EditingSession session;
    session.restore (*read.contents);

    if (! juce::isPositiveAndBelow (session.getJogPage(), 3) || session.getMode() != read.contents->mode
        || session.isExtenderView() != read.contents->extender)
        __builtin_trap();

    for (int m = 0; m < numControlModes; ++m)
    {
        session.setMode (m);
        const auto bytes = session.transfer().toBytes();
        auto* p = static_cast<const uint8_t*> (bytes.getData());

        const int model = session.getView().deviceModel();
        if (p[3] != ((model >> 7) & 0x7F) || p[4] != (model & 0x7F))
            __builtin_trap();

        for (size_t i = 9; i + 3 < bytes.getSize(); i += 3)
            if (p[i] != 0x9F || p[i + 1] > 15 || p[i + 2] > 15)
                __builtin_trap();
    }

    session.setMode (read.contents->mode);

    const auto text = KeptState::toText (session.keptContents());
    const auto again = KeptState::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (! again.contents.has_value() || KeptState::toText (*again.contents) != text)
        __builtin_trap();

    // The session keeps what it was given (what a kept state holds of it).
    const auto kept = session.keptContents();
    const auto& given = *read.contents;

    if (kept.mode != given.mode || kept.extender != given.extender || kept.jogPage != given.jogPage
        || kept.files != given.files || kept.recentFiles != given.recentFiles)
        __builtin_trap();

    for (int m = 0; m < numControlModes; ++m)
        if (! kept.maps[m].sameAs (given.maps[m]))
            __builtin_trap();

    return 0;
}
