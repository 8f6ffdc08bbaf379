#pragma once

// The maker's firmware server: the catalogue of firmware per model and the files.

#include "DeviceModels.h"
#include "document/SafeXml.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace orvex
{
    // A catalogue holds at most this many entries and is read within these limits.
    constexpr int maxCatalogueEntries = 10000;
    constexpr int catalogueTimeoutMs = 10000;
    SafeXml::Limits catalogueLimits();

    // The server's base address, ending in "/". The environment variable
    // ORVEX_FIRMWARE_SERVER replaces the built-in address (a local mirror, tests).
    juce::String getFirmwareServerAddress();

    // HTTPS anywhere; plain HTTP only on this machine (127.x.x.x, localhost, [::1]).
    bool isAllowedServerAddress (const juce::String& address);

    // "firmware.xml", or "firmware-special.xml" for the products that use it.
    juce::URL getCatalogueUrl (ModelId model);

    // The address of a catalogue entry's file: the base address followed by "fw".
    juce::URL getFirmwareFileUrl (const juce::String& fw);

    // A GET with a 4 s time-out and at most 5 redirects answers with a 2xx status.
    // shouldStop, asked while it waits, cancels it.
    bool isServerReachable (const juce::URL& url, std::function<bool()> shouldStop = {});

    // Fetches the catalogue and keeps the entries of the model, in document order.
    // The window keeps painting meanwhile; shouldStop, asked while it waits, cancels it
    // (the result then carries fetchCancelledText).
    juce::Result fetchFirmwareCatalogue (ModelId model, juce::ValueTree& catalogue, std::function<bool()> shouldStop = {});
    constexpr const char* fetchCancelledText = "Cancelled";

    // The catalogue's bytes as the server sent them, read as fetchFirmwareCatalogue does.
    juce::Result parseFirmwareCatalogue (const void* data, size_t size, ModelId model, juce::ValueTree& catalogue);
}
