// A firmware catalogue as a server might send it.

#include "FuzzSupport.h"

#include "firmware/FirmwareServer.h"

// Parses the input as a catalogue once for each of two models, and traps if a successful parse
// leaves an entry whose pid is not the model asked for.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::setUp();

    for (auto model : { orvex::zantorMPlus, orvex::zantorXPlus })
    {
        juce::ValueTree catalogue ("firmwares");

        if (orvex::parseFirmwareCatalogue (data, size, model, catalogue).wasOk())
            for (auto entry : catalogue)
                if (entry.getProperty ("pid").toString().getIntValue() != model)
                    __builtin_trap();
    }

    return 0;
}
