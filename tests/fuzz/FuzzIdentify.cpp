// A MIDI port name, as the system or a driver may name it: the model it identifies is
// one of the catalogue's or none.

#include "FuzzSupport.h"

#include "firmware/DeviceModels.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const auto name = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    if (! juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data), (int) size))
        return 0;

    const auto model = orvex::identifyModel (name);

    if (model != orvex::noModel && orvex::getModelName (model).isEmpty())
        __builtin_trap();

    (void) orvex::isKnownModel (model);
    return 0;
}
