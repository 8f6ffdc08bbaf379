#pragma once

// The settings file in the toolkit's binary properties format, written without ever
// reading what lies at its path: the bytes are made in memory and replace the old file
// in one step (a FIFO, a device or a huge file left there is never opened).

#include <juce_data_structures/juce_data_structures.h>

#include "Map.h"

namespace SettingsFile
{
    // The bytes juce::PropertiesFile writes for these values (as a juce::PropertySet
    // holds them) in the binary formats
    // (storeAsBinary or storeAsCompressedBinary).
    juce::MemoryBlock encode (const juce::StringPairArray& values, juce::PropertiesFile::StorageFormat format);

    // Replaces the file (creating its folder when needed) with the encoded values.
    juce::Result write (const juce::File& file, const juce::StringPairArray& values, juce::PropertiesFile::StorageFormat format);

    // The options the editor's settings file is written with: "ZantorPlus" in the folder
    // "OrvexAudio/ZantorPlus" with the suffix ".conf", common to all users, compressed.
    juce::PropertiesFile::Options options();

    // The editor's settings file at quit: the five maps under the key "modes", in the place
    // SettingsLocation gives it. Nothing ever reads it; a file that cannot be written is
    // not written.
    void writeMaps (const MapSet& maps, ControlMode current);
}
