/*
 * Loads a map file with malformed numbers in one control, then a twin with the expected numbers
 * written plainly, and checks that the editor shows and saves both alike. Each row's texts are
 * patched into a freshly written default map, which goes in through the load button; the control
 * is clicked, its fields are read, and the save button writes the map out again. The scripted
 * dialogs answer both choosers, so their file is set before each click.
 */
#include "EditorTestFixture.h"
#include "MappingFileFixtures.h"

class LoadedNumbers : public EditorTest
{
protected:
    struct Shown
    {
        juce::String caption, message, channel, type, rotation, saved;
    };
};

// A number with junk after its digits is the number it starts with, brought into its
// range, and text with no number is the field's default, in every place the editor
// shows it: caption, fields and the saved file.
TEST_F (LoadedNumbers, AreTheSameInCaptionFieldsAndSavedFile)
{
    struct Row { const char* value; const char* chan; const char* velo; int plainValue, plainChan, plainVelo; };
    // 200 is cut to 127 and -56 raised to 0; channel 99 becomes 16; the empty channel and the lone
    // minus hold no number and give 1 and 127. 4294967496 does not fit in 32 bits and still has to
    // end at 127.
    const Row rows[] = {
        { "200abc", "3x", "64.5", 127, 3, 64 },
        { "-56x", "99 1", "abc", 0, 16, 127 },
        { "4294967496x", "", "-", 127, 1, 127 },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.value);
        const int id = 65;   // the first channel knob

        auto text = [&] (const juce::String& value, const juce::String& chan, const juce::String& velo)
        {
            auto controls = defaultMcpFileControls();
            auto file = tempFile ("odd.layra");
            writeMapFile (file, "usrdef-mcp", controls);
            auto content = file.loadFileAsString();
            const auto from = content.indexOf ("<control id=\"" + juce::String (id) + "\"");
            const auto to = content.indexOf (from, "/>");
            auto element = content.substring (from, to);
            auto replace = [&element] (const juce::String& name, const juce::String& v)
            {
                const auto a = element.indexOf (" " + name + "=\"");
                // The 3 covers the leading space, the equals sign and the opening quote: for chan
                // the value starts at a + 7.
                const auto b = element.indexOf (a + name.length() + 3, "\"");
                element = element.substring (0, a) + " " + name + "=\"" + v + "\"" + element.substring (b + 1);
            };
            replace ("value", value);
            replace ("chan", chan);
            replace ("velo", velo);
            // Both offsets index the unpatched content, so the tail is right even when the
            // element's length has changed.
            return content.substring (0, from) + element + content.substring (to);
        };

        auto showFile = [&] (const juce::String& name, const juce::String& content)
        {
            auto file = tempFile (name);
            file.replaceWithText (content);
            restartEditor();
            dialogs->fileToOpen = file;
            click (panel->loadButton);

            Shown s;
            click (id);
            s.caption = button (id)->getCaptionLabel()->getText();
            s.message = panel->messageField.getText();
            s.channel = panel->channelField.getText();
            s.type = panel->typeField.getText();
            s.rotation = panel->rotationField.getText();

            auto saved = tempFile ("saved-" + name);
            dialogs->fileToSave = saved;
            click (panel->saveButton);
            s.saved = saved.loadFileAsString();
            return s;
        };

        const auto odd = showFile ("odd.layra", text (row.value, row.chan, row.velo));
        const auto plain = showFile ("plain.layra", text (juce::String (row.plainValue), juce::String (row.plainChan), juce::String (row.plainVelo)));

        EXPECT_EQ (odd.caption, plain.caption);
        EXPECT_EQ (odd.message, plain.message);
        EXPECT_EQ (odd.channel, plain.channel);
        EXPECT_EQ (odd.type, plain.type);
        EXPECT_EQ (odd.rotation, plain.rotation);
        EXPECT_EQ (odd.saved, plain.saved);
        // Two equal files could still both be wrong; this ties the saved value to the row's
        // number.
        EXPECT_TRUE (odd.saved.contains ("value=\"" + juce::String (row.plainValue) + "\"")) << odd.saved;
    }
}
