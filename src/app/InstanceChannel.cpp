#include "InstanceChannel.h"

#if JUCE_LINUX || JUCE_BSD
 #include <sys/stat.h>
#endif

namespace
{
    constexpr juce::uint32 magic = 0x4c415952; // "LAYR"

    juce::String makeToken()
    {
        juce::MemoryBlock bytes (16);

       #if JUCE_LINUX || JUCE_BSD
        juce::FileInputStream urandom (juce::File ("/dev/urandom"));
        if (urandom.openedOk() && urandom.read (bytes.getData(), (int) bytes.getSize()) == (int) bytes.getSize())
            return juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 0);
       #endif

        juce::Random random;
        random.setSeedRandomly();
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        return juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 0);
    }

    // Writes the file so that only its owner can read it.
    bool writePrivateFile (const juce::File& file, const juce::String& text)
    {
        file.deleteFile();

        if (! file.create())
            return false;

       #if JUCE_LINUX || JUCE_BSD
        ::chmod (file.getFullPathName().toRawUTF8(), S_IRUSR | S_IWUSR);
       #endif

        return file.replaceWithText (text);
    }

    class Connection final : public juce::InterprocessConnection
    {
    public:
        Connection (juce::String t, InstanceChannel::Handler& h)
            : juce::InterprocessConnection (true, magic), token (std::move (t)), handler (h) {}

        ~Connection() override { disconnect(); }

        void connectionMade() override {}
        void connectionLost() override {}

        void messageReceived (const juce::MemoryBlock& message) override
        {
            const auto text = message.toString();
            const auto separator = text.indexOfChar ('\n');

            // Only a sender that could read our token file may bring us to the front.
            if (separator > 0 && text.substring (0, separator) == token && handler != nullptr)
                handler (text.substring (separator + 1));
        }

    private:
        juce::String token;
        InstanceChannel::Handler& handler;
    };
}

struct InstanceChannel::Server final : public juce::InterprocessConnectionServer
{
    Server (Handler h) : handler (std::move (h)), token (makeToken()) {}

    ~Server() override
    {
        stop();
        connections.clear();
    }

    juce::InterprocessConnection* createConnectionObject() override
    {
        // Connections are kept until the channel closes; a second start makes one.
        connections.push_back (std::make_unique<Connection> (token, handler));
        return connections.back().get();
    }

    Handler handler;
    juce::String token;
    std::vector<std::unique_ptr<Connection>> connections;
};

bool InstanceChannel::isNeeded()
{
   #if JUCE_LINUX || JUCE_BSD
    return true;
   #else
    return false;
   #endif
}

juce::File InstanceChannel::defaultChannelFile()
{
    auto user = juce::File::createLegalFileName (juce::SystemStats::getLogonName());
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zantor-layra-" + user + ".instance");
}

InstanceChannel::InstanceChannel (Handler handler, juce::File channelFile)
    : server (std::make_unique<Server> (std::move (handler))), file (std::move (channelFile))
{
    if (server->beginWaitingForSocket (0, "127.0.0.1"))
        writePrivateFile (file, juce::String (server->getBoundPort()) + "\n" + server->token + "\n");
}

InstanceChannel::~InstanceChannel()
{
    server.reset();
    file.deleteFile();
}

bool InstanceChannel::isListening() const
{
    return server->getBoundPort() > 0;
}

bool InstanceChannel::sendToRunningInstance (const juce::String& commandLine, juce::File channelFile)
{
    juce::StringArray lines;
    lines.addLines (channelFile.loadFileAsString());

    if (lines.size() < 2)
        return false;

    const int port = lines[0].getIntValue();

    if (port <= 0)
        return false;

    struct Sender final : juce::InterprocessConnection
    {
        Sender() : juce::InterprocessConnection (false, magic) {}
        ~Sender() override { disconnect(); }
        void connectionMade() override {}
        void connectionLost() override {}
        void messageReceived (const juce::MemoryBlock&) override {}
    };

    Sender sender;

    if (! sender.connectToSocket ("127.0.0.1", port, 2000))
        return false;

    const auto text = lines[1] + "\n" + commandLine;
    return sender.sendMessage (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}
