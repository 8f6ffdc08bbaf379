#pragma once

// Hands the command line of a second start to the running instance. The toolkit
// detects a second instance everywhere, but only forwards its command line on some
// systems; where it does not (Linux and the BSDs), this channel does: the first
// instance listens on a loopback socket whose port and a random token it keeps in a
// file only its user can read; a second start sends the token and its command line.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

class InstanceChannel
{
public:
    using Handler = std::function<void (const juce::String& commandLine)>;

    // Whether the toolkit already forwards command lines on this system.
    static bool isNeeded();

    // The first instance starts listening; the handler runs on the message thread.
    explicit InstanceChannel (Handler handler, juce::File channelFile = defaultChannelFile());
    ~InstanceChannel();

    bool isListening() const;

    // A second start: sends the command line to the running instance. False when no
    // instance could be reached.
    static bool sendToRunningInstance (const juce::String& commandLine, juce::File channelFile = defaultChannelFile());

    static juce::File defaultChannelFile();

private:
    struct Server;
    std::unique_ptr<Server> server;
    juce::File file;
};
