// A kept working state from anywhere: it is refused, or it is put into the store and then
// written out again, and what was written reads back the same; the unit would get only
// nibbles for every mode it holds.

#include "FuzzSupport.h"

#include "wire/MappingTransfer.h"
#include "document/KeptState.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::setUp();
    auto* store = ZantorPlus::getInstance();

    const auto read = KeptState::parse (data, size);

    if (! read.contents.has_value())
        return 0;

    KeptState::apply (*read.contents, *store);

    if (! juce::isPositiveAndBelow (jogPage, 3) || store->getMode() != read.contents->mode)
        __builtin_trap();

    for (int m = 0; m < numControlModes; ++m)
    {
        store->setMode (m);
        const auto bytes = MappingTransfer::build (store->getCurrentMap(), m, extenderView ? 161 : 156).toBytes();
        auto* p = static_cast<const uint8_t*> (bytes.getData());

        for (size_t i = 9; i + 3 < bytes.getSize(); i += 3)
            if (p[i] != 0x9F || p[i + 1] > 15 || p[i + 2] > 15)
                __builtin_trap();
    }

    store->setMode (read.contents->mode);

    auto contents = *read.contents;
    contents.modes = store->getModes();
    const auto text = KeptState::toText (contents);
    const auto again = KeptState::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (! again.contents.has_value() || KeptState::toText (*again.contents) != text)
        __builtin_trap();

    jogPage = 0;
    extenderView = false;
    return 0;
}
