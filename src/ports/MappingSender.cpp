/*
 * Sends one map's transfer to a named MIDI output on the calling thread, which is held until the
 * closing message has gone out. The port is found and opened first, so each failure returns before
 * anything is sent.
 */
#include "MappingSender.h"
#include "Pacing.h"

juce::Result MappingSender::send (const MappingTransfer& transfer, const juce::String& portName)
{
    if (portName.isEmpty())
        return juce::Result::fail ("No device selected");

    auto& ports = MidiPorts::get();

    if (! ports.getOutputNames().contains (portName))
        return juce::Result::fail (portName + ": device does not exist");

    auto port = ports.openOutput (portName);

    if (port == nullptr)
        return juce::Result::fail (portName + ": could not open device");

    // Lasts until send() returns, so it covers the waits between blocks as well.
    const Pacing::ScopedRaisedPriority priority;
    Pacing::Pacer pacer;

    port->sendMessageNow (transfer.headerMessage());

    // Every block, and the closing message, comes at least the pause after the block
    // before it was sent.
    for (int slot = 1; slot <= numTransferSlots; ++slot)
    {
        // The first block has no block before it to keep a distance from.
        if (slot > 1)
            pacer.waitGap (transferBlockPauseMs);

        port->sendBlockOfMessagesNow (transfer.blockOf (slot));
        // Marked after the send call has returned, so the next gap is counted from there.
        pacer.sent();
    }

    pacer.waitGap (transferBlockPauseMs);
    port->sendMessageNow (MappingTransfer::closingMessage());
    port.reset();
    return juce::Result::ok();
}
