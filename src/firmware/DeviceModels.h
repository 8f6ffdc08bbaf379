#pragma once

// The maker's device models: display names, identification by MIDI port name, the
// firmware file names that fit a model and the code of its upgrade request.

#include <juce_core/juce_core.h>

namespace orvex
{
    using ModelId = juce::int32;

    constexpr ModelId noModel = 2000;
    constexpr ModelId zantorMPlus = 156;
    constexpr ModelId zantorXPlus = 161;
    constexpr ModelId zantorM = 117;
    constexpr ModelId zantorX = 118;

    juce::String getModelName (ModelId model);          // "Unknown" for codes not in the table
    ModelId identifyModel (const juce::String& portName); // noModel when no pattern matches
    bool isKnownModel (ModelId model);

    // fileName: the file's name with extension, lower case and trimmed.
    bool firmwareFileMatchesModel (const juce::String& fileName, ModelId model);

    int getFamilyCode (ModelId model);

    // The port-name patterns in the order they are tried (43 rows; rows without a
    // pattern belong to products this build does not describe).
    struct PortPattern
    {
        const char* pattern;
        ModelId model;
    };
    const PortPattern* getPortPatterns (int& count);
}
