// Learn: which control an incoming message from the unit belongs to, for the default maps
// of every mode, in both views. The expected controls follow the protocols the unit
// speaks (Mackie Control notes, controllers and pitch bends; HUI zone/port pairs and
// fader and V-pot controllers), not the program's tables.

#include "TestSupport.h"

#include "wire/ControlMessages.h"

// Feeds raw three-byte MIDI messages to a ControlMessages built from a mode's default map, a view
// and a jog page, and compares the control id that match returns with the one the protocol
// implies. A HUI port only has a meaning after the zone sent before it, so one object must receive
// both, in that order. The other tests check the wording in both directions: from a message that
// came in, and from a control of a map to the message it stands for.
class Learn : public ::testing::Test {};

namespace
{
    // One case: the messages go through a single matcher in order, and only the answer to the last
    // is compared.
    struct Row
    {
        const char* what;
        ControlMode mode;
        bool extender;
        std::vector<std::array<juce::uint8, 3>> messages; // the last one decides
        // 0 means that the message belongs to no control. Ids are not note numbers: in Mackie mode
        // note 8 is solo 1 with id 9, and note 104 is the touch of fader 1 with id 41.
        int id;
        // Rows that leave this out run on page 0. It decides where two directions send the same
        // bytes: zone 13 with port byte 0x40 is control 74 on page 0 but 89 on page 2.
        int page = 0; // the jog page the editor shows
    };
}

TEST_F (Learn, EveryKindOfControlInEveryMode)
{
    // The bytes are status, first data byte, second data byte. For Mackie faders the status
    // carries the strip: 0xE1 is a pitch bend on channel 2, so fader 2, id 78. For HUI, controller
    // 0x0F names the zone and 0x2F the port, where 0x42 is port 2 with the press bit 0x40 and 0x03
    // is port 3 released. HUI fader bytes come on 0x00 plus the strip (high) and 0x20 plus the
    // strip (low), so 0x21 is fader 2 again.
    const Row rows[] = {
        { "mackie: solo 1 pressed", modeMackie, false, { { 0x90, 8, 0x7F } }, 9 },
        { "mackie: mute 1 released", modeMackie, false, { { 0x80, 16, 0 } }, 17 },
        { "mackie: select 1", modeMackie, false, { { 0x90, 24, 0x7F } }, 25 },
        { "mackie: V-pot 2 push", modeMackie, false, { { 0x90, 33, 0x7F } }, 34 },
        { "mackie: fader 1 touch", modeMackie, false, { { 0x90, 104, 0x7F } }, 41 },
        { "mackie: V-pot 2 turned", modeMackie, false, { { 0xB0, 17, 0x01 } }, 66 },
        { "mackie: fader 2 moved", modeMackie, false, { { 0xE1, 0x00, 0x40 } }, 78 },
        { "mackie: master fader", modeMackie, false, { { 0xE8, 0x00, 0x40 } }, 85 },
        { "mackie: jog clockwise", modeMackie, false, { { 0xB0, 60, 0x01 } }, 74 },
        { "mackie: jog the other way", modeMackie, false, { { 0xB0, 60, 0x41 } }, 73 },
        { "mackie: play", modeMackie, false, { { 0x90, 94, 0x7F } }, 60 },
        { "mackie: play, extender view", modeMackie, true, { { 0x90, 94, 0x7F } }, 0 },
        { "mackie: mute 1, extender view", modeMackie, true, { { 0x90, 16, 0x7F } }, 17 },
        { "mackie: controller 7 is no control", modeMackie, false, { { 0xB0, 7, 0x01 } }, 0 },
        { "mackie: mute 1 on channel 2 is not", modeMackie, false, { { 0x91, 16, 0x7F } }, 0 },
        { "logic: mute 1", modeLogic, false, { { 0x90, 16, 0x7F } }, 17 },
        { "usrdef-mcp: V-pot 1", modeUsrdefMcp, false, { { 0xB0, 16, 0x41 } }, 65 },
        { "pro-tools: mute 1 (zone 0, port 2)", modeProTools, false, { { 0xB0, 0x0F, 0 }, { 0xB0, 0x2F, 0x42 } }, 17 },
        { "pro-tools: solo 1 released", modeProTools, false, { { 0xB0, 0x0F, 0 }, { 0xB0, 0x2F, 0x03 } }, 9 },
        { "pro-tools: fader 1 touch (port 0)", modeProTools, false, { { 0xB0, 0x0F, 0 }, { 0xB0, 0x2F, 0x40 } }, 41 },
        { "pro-tools: fader 1 high byte", modeProTools, false, { { 0xB0, 0x00, 0x20 } }, 77 },
        { "pro-tools: fader 2 low byte", modeProTools, false, { { 0xB0, 0x21, 0x10 } }, 78 },
        { "pro-tools: V-pot 2", modeProTools, false, { { 0xB0, 0x41, 0x01 } }, 66 },
        { "pro-tools: a port without its zone", modeProTools, false, { { 0xB0, 0x2F, 0x42 } }, 0 },
        { "pro-tools: a zone alone", modeProTools, false, { { 0xB0, 0x0F, 0 } }, 0 },
        { "usrdef-hui: mute 1", modeUsrdefHui, false, { { 0xB0, 0x0F, 0 }, { 0xB0, 0x2F, 0x42 } }, 17 },
        { "usrdef-hui: a note is no HUI message", modeUsrdefHui, false, { { 0x90, 16, 0x7F } }, 0 },
        // The jog pages: the page directions by the slots they edit, on every page shown.
        { "mackie: page 1 left, page 1 shown", modeMackie, false, { { 0x90, 98, 0x7F } }, 86, 1 },
        { "mackie: page 1 right, page 1 shown", modeMackie, false, { { 0x90, 99, 0x7F } }, 87, 1 },
        { "mackie: page 2 left, page 0 shown", modeMackie, false, { { 0x90, 96, 0x7F } }, 88, 0 },
        { "mackie: page 2 right, page 2 shown", modeMackie, false, { { 0x90, 97, 0x7F } }, 89, 2 },
        { "mackie: the jog wheel, page 2 shown", modeMackie, false, { { 0xB0, 60, 0x41 } }, 73, 2 },
        { "logic: page 1 left", modeLogic, false, { { 0x90, 98, 0x7F } }, 86, 1 },
        { "usrdef-mcp: page 1 left", modeUsrdefMcp, false, { { 0x90, 98, 0x7F } }, 86, 1 },
        { "usrdef-mcp: page 1 right", modeUsrdefMcp, false, { { 0x90, 99, 0x7F } }, 87, 1 },
        { "usrdef-mcp: page 2 left", modeUsrdefMcp, false, { { 0x90, 96, 0x7F } }, 88, 2 },
        { "usrdef-mcp: page 2 right", modeUsrdefMcp, false, { { 0x90, 97, 0x7F } }, 89, 2 },
        { "usrdef-mcp: the page keys are not learnt", modeUsrdefMcp, false, { { 0x90, 100, 0x7F } }, 0 },
        // The HUI jog wheel: zone 13, the port byte's 0x40 bit gives the direction.
        { "usrdef-hui: jog left (port byte 0x00)", modeUsrdefHui, false, { { 0xB0, 0x0F, 13 }, { 0xB0, 0x2F, 0x00 } }, 73 },
        { "usrdef-hui: jog right (port byte 0x40)", modeUsrdefHui, false, { { 0xB0, 0x0F, 13 }, { 0xB0, 0x2F, 0x40 } }, 74 },
        // The paged directions drive their own hardware slots (86, 87, 88, 89: slots 69, 70,
        // 67, 68): page 2 right sends what jog right sends, zone 13 port 0.
        { "usrdef-hui: page 2 right sends what jog right sends", modeUsrdefHui, false, { { 0xB0, 0x0F, 13 }, { 0xB0, 0x2F, 0x40 } }, 89, 2 },
        { "usrdef-hui: jog right, page 0 shown", modeUsrdefHui, false, { { 0xB0, 0x0F, 13 }, { 0xB0, 0x2F, 0x40 } }, 74, 0 },
        { "usrdef-hui: page 1 left (zone 13, port 1)", modeUsrdefHui, false, { { 0xB0, 0x0F, 13 }, { 0xB0, 0x2F, 0x41 } }, 86, 1 },
        { "usrdef-hui: page 1 right (zone 13, port 3)", modeUsrdefHui, false, { { 0xB0, 0x0F, 13 }, { 0xB0, 0x2F, 0x43 } }, 87, 1 },
        { "usrdef-hui: page 2 left (zone 13, port 4)", modeUsrdefHui, false, { { 0xB0, 0x0F, 13 }, { 0xB0, 0x2F, 0x44 } }, 88, 0 },
        { "pro-tools: jog left (port byte 0x00)", modeProTools, false, { { 0xB0, 0x0F, 13 }, { 0xB0, 0x2F, 0x00 } }, 73 },
        { "pro-tools: jog right (port byte 0x40)", modeProTools, false, { { 0xB0, 0x0F, 13 }, { 0xB0, 0x2F, 0x40 } }, 74 },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        // A new matcher for each row, so that no zone is left over from the row before; the row
        // with a port but no zone relies on this.
        ControlMessages messages;
        messages.build (defaultMap (r.mode), r.extender, r.page);

        // No row expects -1, so a row whose message list was left empty fails instead of passing
        // as "no control".
        int found = -1;
        for (auto& m : r.messages)
            found = messages.match (m[0], m[1], m[2]);

        EXPECT_EQ (found, r.id);
    }
}

TEST_F (Learn, IncomingMessagesAreSaidInWords)
{
    // Channels count from 1 here, as in the expected text. A note's octave is its number divided
    // by 12, less one: 16 gives 1 remainder 4, so E(0), and 22 gives remainder 10, so A#(0).
    // Controller 47 is 0x2F, the HUI port controller, yet it reads as a plain CC because describe
    // sees one message without a mode or a zone.
    const std::pair<juce::MidiMessage, const char*> rows[] = {
        { juce::MidiMessage::noteOn (1, 16, (juce::uint8) 127), "Note 16 (E(0)), channel 1, velocity 127" },
        { juce::MidiMessage::noteOff (3, 16), "Note off 16 (E(0)), channel 3" },
        { juce::MidiMessage::controllerEvent (2, 47, 1), "CC 47, channel 2, value 1" },
        { juce::MidiMessage::programChange (1, 5), "Program change 5, channel 1" },
        { juce::MidiMessage::aftertouchChange (1, 22, 9), "Aftertouch, note 22 (A#(0)), channel 1, value 9" },
        { juce::MidiMessage::channelPressureChange (16, 100), "Channel pressure 100, channel 16" },
        { juce::MidiMessage::pitchWheel (9, 0), "Pitch bend, channel 9, value 0" },
        { juce::MidiMessage::midiClock(), "System message F8" },
    };

    for (auto& [message, text] : rows)
        EXPECT_EQ (ControlMessages::describe (message), text);

    // A HUI port message is named with the zone before it.
    ControlMessages messages;
    messages.build (defaultMap (modeUsrdefHui), false);
    // The zone has to come first; its own result does not matter here.
    messages.match (0xB0, 0x0F, 20);
    // 0x45 is port 5 with the press bit 0x40. No control of the default map matches zone 20, port
    // 5, but the message must still be described.
    EXPECT_EQ (messages.match (0xB0, 0x2F, 0x45), 0);
    EXPECT_EQ (messages.describeLast(), "HUI zone 20, port 5, press");
    // No zone is sent again: zone 20 still holds after the first port message, and without 0x40
    // the same port reads as a release.
    EXPECT_EQ (messages.match (0xB0, 0x2F, 0x05), 0);
    EXPECT_EQ (messages.describeLast(), "HUI zone 20, port 5, release");
}

TEST_F (Learn, MessagesAreNamedAsAUserReadsThem)
{
    EXPECT_EQ (describeControlMessage (defaultMap (modeMackie), 17), "Note 16 (E(0)), channel 1, velocity 127");
    // A fader has no fixed value to send, so the text stops at the channel, which is the strip's
    // number.
    EXPECT_EQ (describeControlMessage (defaultMap (modeMackie), 78), "Pitch bend, channel 2");
    EXPECT_EQ (ControlMessages::describe (juce::MidiMessage::controllerEvent (1, 7, 1)), "CC 7, channel 1, value 1");
    EXPECT_EQ (describeControlMessage (defaultMap (modeProTools), 17), "HUI zone 0, port 2");

    // Read from what the unit gets: an edited User Define (MCP) key says its new note, a
    // fixed mode its default whatever its map holds.
    auto usrdef = defaultMap (modeUsrdefMcp);
    // The map is a local copy, so the edit stays in this test. Note 40 is 3 times 12 plus 4, hence
    // E(2) in the expected text.
    usrdef[17].value = 40;
    usrdef[17].chan = 3;
    EXPECT_EQ (describeControlMessage (usrdef, 17), "Note 40 (E(2)), channel 3, velocity 127");
    auto mackie = defaultMap (modeMackie);
    mackie[17].value = 40;
    EXPECT_EQ (describeControlMessage (mackie, 17), "Note 16 (E(0)), channel 1, velocity 127");
}
