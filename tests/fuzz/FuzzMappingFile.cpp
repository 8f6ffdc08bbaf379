// A mapping file from anywhere: load, the caption of every control on every jog page, the
// transfer's bytes, save, load again: the second load must give the same map.

#include "FuzzSupport.h"

#include "wire/MappingTransfer.h"
#include "wire/Captions.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::setUp();
    auto* store = ZantorPlus::getInstance();

    auto file = fuzz::scratch().getChildFile ("input.layra");
    file.replaceWithData (data, size);

    if (store->loadMapping (file).failed())
        return 0;

    const auto mode = store->getMode();
    auto map = store->getCurrentMap();

    for (int page = 0; page < 3; ++page)
    {
        jogPage = page;

        for (int id = firstControlId - 1; id <= lastControlId + 1; ++id)
            (void) captionOfControl (mode, id, findControl (map, id));

        const auto bytes = MappingTransfer::build (map, mode, 156).toBytes();

        // Every data byte the unit receives is a nibble, and the records the nibbles make
        // are what a MIDI message can carry: a type nibble, a status byte, data bytes.
        auto* p = static_cast<const uint8_t*> (bytes.getData());

        for (size_t i = 1; i + 1 < 9; ++i)
            if (p[i] > 127)
                __builtin_trap();

        for (size_t i = 9; i + 3 < bytes.getSize(); i += 3)
            if (p[i] != 0x9F || p[i + 1] > 15 || p[i + 2] > 15)
                __builtin_trap();

        for (size_t slot = 0; slot < (size_t) numTransferSlots; ++slot)
        {
            uint8_t record[6];

            for (size_t b = 0; b < 6; ++b)
            {
                const auto* message = p + 9 + (slot * 6 + b) * 3;
                record[b] = (uint8_t) ((message[1] << 4) | message[2]);
            }

            if (record[0] > 15 || record[2] > 127 || record[3] > 127 || record[4] > 127 || record[5] > 127)
                __builtin_trap();
        }
    }

    jogPage = 0;

    auto saved = fuzz::scratch().getChildFile ("saved.layra");
    if (store->saveMapping (saved).failed())
        __builtin_trap();

    const auto first = map.createXml()->toString();

    if (store->loadMapping (saved).failed())
        __builtin_trap();

    if (store->getCurrentMap().createXml()->toString() != first)
        __builtin_trap();

    return 0;
}
