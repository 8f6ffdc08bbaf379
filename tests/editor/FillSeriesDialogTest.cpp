// Fill Series in the editor (Ctrl+F): the dialog is answered by the test's script, as a
// user fills it in; what the unit would receive afterwards is checked record by record.

#include "EditorTestFixture.h"
#include "panels/FillSeriesComponent.h"
#include "session/ControlOrder.h"
#include "wire/MappingTransfer.h"

// Drives the Fill Series dialog from the keyboard shortcut through to the transfer records built
// from the map. Each test enters a mode, selects controls by name and scripts an answer, then
// presses Ctrl+F. The scripted answer runs inside that key press, so it must be installed
// beforehand, and results can be read as soon as the press returns. Checks inside the answer cover
// the dialog's preview and problem text, while checks after it compare records, the map and the
// undo history.
class FillSeriesInEditor : public EditorTest
{
protected:
    // Sets the selection straight on the session instead of clicking, so the panel has to be
    // brought in line afterwards. A name that does not parse fails the test here.
    void selectNamed (const juce::String& text)
    {
        juce::String error;
        session().setSelection (ControlNames::parse (text, error));
        ASSERT_TRUE (error.isEmpty());
        panel->stabilize_controls();
    }

    void pressCtrl (int key)
    {
        panel->keyPressed (juce::KeyPress (key, juce::ModifierKeys::ctrlModifier, (juce::juce_wchar) key));
    }

    // Answers the dialog: `fill` sets it up as the user would; returns whether it pressed
    // Fill (1) or Cancel (0).
    void answer (std::function<int (FillSeriesComponent&)> fill)
    {
        // The callback is captured by value because it runs later, after this helper has returned.
        // It stays installed until the next call replaces it.
        dialogs->onModal = [fill] (juce::Component& content, const juce::String& title) -> int
        {
            EXPECT_EQ (title, "Fill Series");
            auto* dialog = dynamic_cast<FillSeriesComponent*> (&content);
            EXPECT_NE (dialog, nullptr);
            return dialog != nullptr ? fill (*dialog) : 0;
        };
    }

    static void type (juce::TextEditor& field, const juce::String& text)
    {
        // Passing true asks for a change notification as typing would give; pumping messages lets
        // it arrive before the dialog's state is read.
        field.setText (text, true);
        pumpMessages (5);
    }

    // Builds the transfer afresh from the current map on each call, so it reflects edits and undos
    // made since the last one.
    TransferRecord unit (int slot) const { return MappingTransfer::build (map()).record (slot); }
};

TEST_F (FillSeriesInEditor, FadersToControllersOneToEight)
{
    enterMode (modeUsrdefMcp);
    selectNamed ("faders");

    juce::StringArray shownLines;
    answer ([&shownLines] (FillSeriesComponent& d)
    {
        d.typeBox.setSelectedItemIndex (2, juce::sendNotificationSync);    // CC
        type (d.numberStart, "1");
        type (d.numberStep, "1");
        d.channelOn.setToggleState (true, juce::sendNotificationSync);
        type (d.channelStart, "1");
        type (d.channelStep, "0");
        shownLines = d.getPreviewLines();
        EXPECT_TRUE (d.fillButton.isEnabled());
        EXPECT_TRUE (d.getProblem().isEmpty());
        return 1;
    });

    pressCtrl ('F');
    ASSERT_EQ (dialogs->count ("modal"), 1);
    ASSERT_EQ (shownLines.size(), 8);
    EXPECT_EQ (shownLines[0], "strip 1 fader: CC 1, channel 1, value 0");
    EXPECT_EQ (shownLines[7], "strip 8 fader: CC 8, channel 1, value 0");

    // Strips 1 to 8 sit in slots 90 to 97, and the controller number equals the strip: strip 3 is
    // slot 92 with CC 3.
    for (int strip = 1; strip <= 8; ++strip)
        EXPECT_EQ (unit (89 + strip), (TransferRecord { 0x0B, 0xB0, (juce::uint8) strip, 0, 0, 0 })) << strip;

    // One step: Ctrl+Z gives the pitch bends back.
    EXPECT_TRUE (panel->undo_edit());
    EXPECT_EQ (unit (90), (TransferRecord { 0x0E, 0xE0, 0, 0, 0, 0 }));
}

TEST_F (FillSeriesInEditor, NumbersPastWhatTheUnitTakesKeepFillDisabled)
{
    enterMode (modeUsrdefMcp);
    selectNamed ("faders");
    const auto before = map();

    // Values run from the start by the step over eight strips: 121 + 7 = 128 at strip 8. From 5
    // down by 1, strip 7 gets -1 and strip 8 gets -2, which is the "1 more".
    struct Row { const char* start; const char* step; const char* problem; };
    const Row rows[] = {
        { "121", "1", "strip 8 fader: message 128 is past 127" },
        { "5", "-1", "strip 7 fader: message -1 is below 0 (and 1 more)" },
        { "", "1", "The message start is not a whole number" },
        { "-", "1", "The message start is not a whole number" },
    };

    for (auto& row : rows)
    {
        SCOPED_TRACE (row.problem);
        answer ([&row] (FillSeriesComponent& d)
        {
            type (d.numberStart, row.start);
            type (d.numberStep, row.step);
            EXPECT_FALSE (d.fillButton.isEnabled());
            EXPECT_FALSE (d.canFill());
            EXPECT_EQ (d.getProblem(), row.problem);

            // Only starts that are numbers produce a series, so only those rows look for refused
            // lines in the preview.
            if (juce::String (row.start).isNotEmpty() && juce::String (row.start) != "-")
                EXPECT_TRUE (d.getPreviewLines().joinIntoString ("\n").contains (": refused, "));

            return 1;   // Return pressed: nothing happens while Fill is disabled
        });

        pressCtrl ('F');
        EXPECT_TRUE (map() == before);
    }

    // Four refused fills must not leave even an empty undo step.
    EXPECT_EQ (session().getHistory().getNumSteps (modeUsrdefMcp), 0);

    // Cancel after a good series changes nothing either.
    answer ([] (FillSeriesComponent& d) { type (d.numberStart, "10"); EXPECT_TRUE (d.canFill()); return 0; });
    pressCtrl ('F');
    EXPECT_TRUE (map() == before);
}

TEST_F (FillSeriesInEditor, HuiMutesOntoZonesAndNoSelectionNoDialog)
{
    enterMode (modeUsrdefHui);

    // Nothing selected: the message line says what to do, no dialog.
    pressCtrl ('F');
    EXPECT_EQ (dialogs->count ("modal"), 0);
    EXPECT_TRUE (panel->getNote().contains ("select the controls to fill first")) << panel->getNote();

    // Mutes 1..8 onto zones 7..0, port 0 (their strips' fader touch).
    selectNamed ("mutes");
    answer ([] (FillSeriesComponent& d)
    {
        EXPECT_FALSE (d.typeBox.isVisible());
        EXPECT_EQ (d.numberLabel.getText(), "Value1 item");
        d.numberOn.setToggleState (true, juce::sendNotificationSync);
        type (d.numberStart, "7");
        type (d.numberStep, "-1");
        type (d.channelStart, "0");
        type (d.channelStep, "0");
        EXPECT_EQ (d.getPreviewLines()[0], "strip 1 mute: HUI zone 7, port 0");
        return 1;
    });

    pressCtrl ('F');

    // Counting down from 7, strip 1 gets zone 7 and strip 8 gets zone 0, hence 8 - strip; the
    // mutes' slots are 9 to 16.
    for (int strip = 1; strip <= 8; ++strip)
        EXPECT_EQ (unit (8 + strip), (TransferRecord { 0x0B, 0xB0, 0x0F, (juce::uint8) (8 - strip), 0x2F, 0x40 })) << strip;

    // The fixed modes fill nothing.
    enterMode (modeProTools);
    selectNamed ("mutes");
    pressCtrl ('F');
    // The count covers the whole test, so 1 is still the earlier mutes dialog and no second one
    // opened.
    EXPECT_EQ (dialogs->count ("modal"), 1);
    EXPECT_TRUE (panel->getNote().contains ("Pro Tools sends its own assignments")) << panel->getNote();
}
