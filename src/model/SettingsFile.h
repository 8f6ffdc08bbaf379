#pragma once

// The settings file in the toolkit's binary properties format, written without ever
// reading what lies at its path: the bytes are made in memory and replace the old file
// in one step (a FIFO, a device or a huge file left there is never opened).

#include <juce_data_structures/juce_data_structures.h>

namespace SettingsFile
{
    // The bytes juce::PropertiesFile writes for these values (as a juce::PropertySet
    // holds them) in the binary formats
    // (storeAsBinary or storeAsCompressedBinary).
    juce::MemoryBlock encode (const juce::StringPairArray& values, juce::PropertiesFile::StorageFormat format);

    // Replaces the file (creating its folder when needed) with the encoded values.
    juce::Result write (const juce::File& file, const juce::StringPairArray& values, juce::PropertiesFile::StorageFormat format);
}
