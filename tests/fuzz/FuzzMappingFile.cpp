// A mapping file from anywhere: load, the caption of every control on every jog page, the
// transfer's bytes, save, load again: the second load must give the same map.

#include "FuzzSupport.h"

#include "link/MappingTransfer.h"
#include "model/Captions.h"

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

        // Every data byte the unit receives is a nibble; the records it stores are bytes a
        // MIDI message can carry.
        auto* p = static_cast<const uint8_t*> (bytes.getData());
        for (size_t i = 9; i + 3 < bytes.getSize(); i += 3)
            if (p[i] != 0x9F || p[i + 1] > 15 || p[i + 2] > 15)
                __builtin_trap();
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
