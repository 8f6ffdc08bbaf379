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

    // HTTPS anywhere; plain HTTP only on this machine (127.x.x.x, localhost, [::1]). The host
    // is read with curl's own URL parser, as the request will read it, and must be
    // "localhost" or parse as a loopback address: anything else would be looked up by name.
    bool isAllowedServerAddress (const juce::String& address);

    // Why an address is not one the program goes to, in the user's words; empty when it is.
    juce::String serverAddressProblem (const juce::String& address);

    // Why a catalogue entry's "fw" names no file the program downloads: none at all, or one
    // outside the server's folder ("..", a leading "/", a backslash, dots or slashes written
    // as %2e and %2f); empty when it is a file of the server's folder.
    juce::String catalogueFileProblem (const juce::String& fw);

    // "firmware.xml", or "firmware-special.xml" for the products that use it.
    juce::URL getCatalogueUrl (ModelId model);

    // The address of a catalogue entry's file: the base address followed by "fw".
    juce::URL getFirmwareFileUrl (const juce::String& fw);

    // A GET with a 4 s time-out and at most 5 redirects answers with a 2xx status.
    // shouldStop, asked while it waits, cancels it; why, when given, says why not.
    bool isServerReachable (const juce::URL& url, std::function<bool()> shouldStop = {}, juce::String* why = nullptr);

    // Fetches the catalogue and keeps the entries of the model, in document order.
    // The window keeps painting meanwhile; shouldStop, asked while it waits, cancels it
    // (the result then carries fetchCancelledText). A failure's text is the program's
    // message, and on the line below it the reason ("the server answered with status 404").
    juce::Result fetchFirmwareCatalogue (ModelId model, juce::ValueTree& catalogue, std::function<bool()> shouldStop = {});
    constexpr const char* fetchCancelledText = "Cancelled";

    // The catalogue's bytes as the server sent them, read as fetchFirmwareCatalogue does
    // (a failure names its reason on its second line).
    juce::Result parseFirmwareCatalogue (const void* data, size_t size, ModelId model, juce::ValueTree& catalogue);
}
