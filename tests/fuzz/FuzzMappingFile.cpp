// A mapping file from anywhere: read as "Load File" reads it, the caption and the short
// fields of every control on every jog page, the transfer's bytes, save, read again: the second read
// must give the same map.
//
// The bytes are read as "Load File" reads them once they are in memory, and the text "Save
// File" writes is made in memory: no file is written or read per input (the files
// themselves have their own tests). The heaviest files within the limits are not in the
// corpus but in tests/fuzz/regressions/ (replayed once each by ./dev.sh fuzz) and in the
// parse benchmark.

#include "FuzzSupport.h"

#include "document/MapFile.h"
#include "session/BulkEdit.h"
#include "session/ControlOrder.h"
#include "session/FieldTables.h"
#include "wire/Captions.h"
#include "wire/MappingTransfer.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzz::setUp();

    // The same bytes as text pasted from the clipboard: read as strictly as a map, and what
    // a paste of it onto every control gives the unit are MIDI data bytes.
    if (size <= (size_t) BulkEdit::maxCopyBytes && juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data), (int) size))
    {
        const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
        const std::vector<int> all (ControlOrder::all().begin(), ControlOrder::all().end());

        for (const auto mode : { modeUsrdefMcp, modeUsrdefHui })
        {
            const auto copied = BulkEdit::readCopy (text, defaultMap (mode));

            if (copied.refusal.isNotEmpty())
                continue;

            const auto pasted = BulkEdit::paste (copied, 1, defaultMap (mode), all, 0);
            const auto pastedBytes = MappingTransfer::build (pasted.map).toBytes();

            for (size_t i = 9; i + 3 < pastedBytes.getSize(); i += 3)
                if (static_cast<const uint8_t*> (pastedBytes.getData())[i + 1] > 15)
                    __builtin_trap();
        }
    }

    const auto reading = MapFile::parse (data, size);

    if (! reading.map.has_value())
        return 0;

    const auto& map = *reading.map;
    const auto transfer = MappingTransfer::build (map);

    for (int page = 0; page < 3; ++page)
    {
        for (int id = firstControlId - 1; id <= lastControlId + 1; ++id)
            (void) captionOf (map, transfer, id, page);

        // The short fields of every control show an item of their list (the message list,
        // up to 128 names a control, is left out for speed); only the jog wheel's differ
        // from page to page.
        for (int id = firstControlId; id <= lastControlId; ++id)
        {
            if (page != 0 && id != 73 && id != 74)
                continue;

            const auto subject = FieldSubject::of (map, transfer, id, page);

            for (auto f : { Field::type, Field::channel, Field::rotation })
            {
                const auto content = fieldContent (f, subject);

                if (content.selected >= (int) content.items.size() || content.selected < -1)
                    __builtin_trap();
            }
        }
    }

    for (const int model : { deviceModelMain, deviceModelExtender })
    {
        const auto bytes = MappingTransfer::build (map, model).toBytes();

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

    const auto saved = MapFile::toText (map);
    const auto again = MapFile::parse (saved.toRawUTF8(), saved.getNumBytesAsUTF8());

    // The same controls and name (the rotations the encoders remember are not part of a
    // file), and the same bytes for the unit.
    if (! again.map.has_value() || ! again.map->sameAs (map) || ! again.findings.isEmpty())
        __builtin_trap();

    if (MappingTransfer::build (*again.map).toBytes() != transfer.toBytes())
        __builtin_trap();

    return 0;
}
