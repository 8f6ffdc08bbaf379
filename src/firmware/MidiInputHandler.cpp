#include "MidiInputHandler.h"
#include "ports/Pacing.h"
#include "document/SafeFiles.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace orvex
{
    namespace
    {
        int operatingSystemCode = 0;

        // One wait slice: the message loop runs for up to 33 ms, less once the flag is set.
        constexpr int sliceMs = 33;
        constexpr int sliceLimit = 180;
        constexpr int blockSecondPhaseLimit = 30;

        // Runs a paced send on a thread of its own while the message loop keeps running, so
        // that the window answers while the unit is written to: the bytes and their pauses
        // are the send's own, whichever thread runs it. Off the message thread it runs there.
        void sendWhileAnswering (const std::function<void()>& send)
        {
            auto* mm = juce::MessageManager::getInstanceWithoutCreating();

            if (mm == nullptr || ! mm->isThisTheMessageThread())
                return send();

            std::atomic<bool> done { false };
            std::thread sender ([&send, &done]
            {
                juce::Thread::setCurrentThreadName ("Firmware write");
                send();
                done = true;
            });

            while (! done)
                Pacing::keepMessagesFlowing (sliceMs, [&done] { return done.load(); });

            sender.join();
        }
    }

    MidiInputHandler::MidiInputHandler (UpgradeObserver& o, ModelId m)
        : observer (o), model (m)
    {
    }

    MidiInputHandler::~MidiInputHandler()
    {
        closeDevices();
        output.reset();
    }

    void MidiInputHandler::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
    {
        // Runs on the MIDI input thread: only the reply flags are touched. A message of
        // fewer than two bytes carries no reply code and is ignored.
        if (message.getRawDataSize() < 2)
            return;

        switch (message.getRawData()[1])
        {
            case replyConnected:    connected = true; break;
            case replyErased:       erased = true; break;
            case replyBlockWritten: blockWritten = true; break;
            case replyResetDone:    resetDone = true; break;
            default:                break;
        }
    }

    void MidiInputHandler::openDevices (const juce::String& portName)
    {
        closeDevices();

        auto& ports = MidiPorts::get();

        if (ports.getInputNames().contains (portName))
            input = ports.openInput (portName, this);

        if (ports.getOutputNames().contains (portName))
            output = ports.openOutput (portName);

        if (input != nullptr)
            input->start();
    }

    void MidiInputHandler::closeDevices()
    {
        if (input != nullptr)
        {
            input->stop();
            input.reset();
            output.reset();
        }
    }

    bool MidiInputHandler::isOpen() const
    {
        return input != nullptr && output != nullptr;
    }

    void MidiInputHandler::loadFile (const juce::File& file)
    {
        size = 0;
        image.free();
        firmwareFile = file;

        // Only a regular file that can be an image is read at all: anything larger than
        // the unit takes is refused before a byte of it is read (and then reads as no file).
        juce::MemoryBlock data;

        if (SafeFiles::readRegularFile (file, (juce::int64) imageSizeLimit, data).failed())
            data.reset();

        image.calloc (data.getSize() + 1);
        if (data.getSize() > 0)
            memcpy (image.get(), data.getData(), data.getSize());
        size = (juce::uint32) data.getSize();
    }

    void MidiInputHandler::clearReplyFlags()
    {
        connected = false;
        erased = false;
        blockWritten = false;
        resetDone = false;
    }

    bool MidiInputHandler::waitForFlag (const std::atomic<bool>& flag, int& slices, int limit)
    {
        while (! flag)
        {
            if (slices >= limit)
                return false;

            Pacing::keepMessagesFlowing (sliceMs, [&flag] { return flag.load(); });
            ++slices;
        }

        return true;
    }

    void MidiInputHandler::sendFrame (const juce::uint8* bytes, int count, double pauseBefore, double pauseAfter,
                                      std::atomic<bool>& reply)
    {
        // Each byte waits pauseBefore, and the pause after the byte before it, counted from
        // when that byte went out.
        Pacing::Pacer pacer;

        for (int i = 0; i < count; ++i)
        {
            if (i == 0)
                Pacing::pauseFor (pauseBefore);
            else
                pacer.waitGap (pauseAfter + pauseBefore);

            // Only a reply to this frame counts: whatever came before its last byte (a
            // stray message, a late answer to an earlier frame) is forgotten here.
            if (i == count - 1)
                reply = false;

            output->sendMessageNow (byteMessage (bytes[i]));
            pacer.sent();
        }

        pacer.waitGap (pauseAfter);
    }

    juce::Result MidiInputHandler::runUpgrade()
    {
        if (input == nullptr)
            return juce::Result::fail ("No MIDI input device is open");

        if (output == nullptr)
            return juce::Result::fail ("No MIDI output device is open");

        if (size < minimumImageSize || size >= imageSizeLimit)
        {
            clearReplyFlags();
            return juce::Result::fail ("Wrong file or cannot find this file!");
        }

        clearReplyFlags();
        const int total = (int) size + 3;
        observer.setUpgradeProgress (0, total);
        observer.setStatusText ("Connecting...");

        // Connect.
        const auto connect = makeCommandFrame (commandConnect, 0x00);
        sendWhileAnswering ([&] { sendFrame (connect.data(), commandFrameSize, 1.0, 0.0, connected); });

        int slices = 0;
        if (! waitForFlag (connected, slices, sliceLimit))
        {
            clearReplyFlags();
            return juce::Result::fail ("Could not connect to hardware");
        }

        // Erase.
        observer.setUpgradeProgress (1, total);
        observer.setStatusText ("Erasing...");
        const auto erase = makeCommandFrame (commandErase, getEraseParameter (model));
        sendWhileAnswering ([&]
        {
            sendFrame (erase.data(), commandFrameSize, 0.0, 1.0, erased);
            Pacing::pauseFor (100.0);
        });

        slices = 0;
        if (! waitForFlag (erased, slices, sliceLimit))
        {
            clearReplyFlags();
            return juce::Result::fail ("Could not erase existing firmware");
        }

        // Install, block by block. One slice counter serves all blocks: it goes on from
        // the erase wait's count.
        observer.setUpgradeProgress (2, total);
        observer.setStatusText ("Installing...");

        const bool throttle = isThrottleActive();
        Pacing::Pacer pacer;
        juce::uint32 offset = 0;
        juce::uint8 sequence = 0;
        juce::int64 bytesOffered = 0;

        while (offset < size)
        {
            const auto block = makeWriteBlock (image.get(), size, offset, sequence);
            offset += imageBytesPerBlock;
            ++sequence;

            // The block goes out from a thread of its own, its thread's priority raised
            // while it writes; one pacer spans all blocks.
            sendWhileAnswering ([&]
            {
                const Pacing::ScopedRaisedPriority priority;

                for (int i = 0; i < writeBlockSize; ++i)
                {
                    // Every second byte comes at least 1 ms after the byte before it.
                    if (throttle && (bytesOffered++ % 2) == 1)
                        pacer.waitGap (1.0);

                    // A reply can only follow the complete block: one that came earlier is
                    // dropped here, just before the last byte goes out, so that a unit that
                    // answers at once is never missed.
                    if (i == writeBlockSize - 1)
                        blockWritten = false;

                    juce::MidiBuffer buffer;
                    buffer.addEvent (byteMessage (block[(size_t) i]), 0);
                    output->sendBlockOfMessagesNow (buffer);
                    pacer.sent();
                }
            });

            bool secondPhase = false;

            while (! blockWritten)
            {
                if (! secondPhase && slices >= sliceLimit)
                {
                    slices = 0;
                    secondPhase = true;
                }

                if (secondPhase && slices >= blockSecondPhaseLimit)
                {
                    clearReplyFlags();
                    return juce::Result::fail ("Could not write new firmware");
                }

                Pacing::keepMessagesFlowing (sliceMs, [this] { return blockWritten.load(); });
                ++slices;
            }

            observer.setUpgradeProgress ((int) offset, total);
        }

        // Reset.
        observer.setStatusText ("Resetting...");
        const auto reset = makeCommandFrame (commandReset, 0x00);
        sendWhileAnswering ([&] { sendFrame (reset.data(), commandFrameSize, 2.0, 0.0, resetDone); });

        slices = 0;
        const bool restarted = waitForFlag (resetDone, slices, sliceLimit);
        clearReplyFlags();

        if (restarted)
        {
            observer.setUpgradeProgress (total, total);
            return juce::Result::ok();
        }

        return juce::Result::fail ("Your firmware has been upgraded! Power off your unit and wait for 5 seconds, "
                                   "then turn back on for changes to take effect");
    }

    //==============================================================================
    void sendResetBroadcast()
    {
        const auto reset = makeCommandFrame (commandReset, 0x00);
        auto& ports = MidiPorts::get();

        for (auto& name : ports.getOutputNames())
        {
            if (name.trim().isEmpty() || ! name.contains (upgradeModePortWords))
                continue;

            if (auto port = ports.openOutput (name))
            {
                for (auto b : reset)
                {
                    Pacing::pauseFor (2.0);
                    port->sendMessageNow (byteMessage (b));
                }

                Pacing::pauseFor (10.0);
            }
        }
    }

    void setThrottleOperatingSystem (int type) { operatingSystemCode = type; }

    bool isThrottleActive()
    {
        if (operatingSystemCode == 0)
            operatingSystemCode = (int) juce::SystemStats::getOperatingSystemType();

        return operatingSystemCode - (int) juce::SystemStats::Windows >= 7;
    }
}
