// Whatever arrives on the upgrade port while a firmware is written: any sequence of
// messages of any length. Only the unit's four reply codes may set a reply.

#include "FuzzSupport.h"

#include "firmware/MidiInputHandler.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::setUp();
    struct Unheard final : orvex::UpgradeObserver
    {
        void setStatusText (const juce::String&) override {}
        void setUpgradeProgress (int, int) override {}
    } observer;

    orvex::MidiInputHandler handler (observer, orvex::zantorMPlus);

    // Each message: a length byte, then that many bytes (what is left when fewer).
    size_t i = 0;

    while (i < size)
    {
        const size_t length = juce::jmin ((size_t) data[i] % 40 + 1, size - i - 1);
        ++i;

        if (length == 0)
            break;

        handler.handleIncomingMidiMessage (nullptr, juce::MidiMessage (data + i, (int) length, 0.0));
        i += length;
    }

    handler.clearReplyFlags();
    return 0;
}
