// Copy and paste of controls in the editor (Ctrl+C, Ctrl+V, Ctrl+Shift+V and the picture's
// menu), with a clipboard of the test's own in place of the system's.

#include "EditorTestFixture.h"
#include "panels/ClipboardAccess.h"
#include "panels/StepAskComponent.h"
#include "session/ControlOrder.h"
#include "wire/MappingTransfer.h"

namespace
{
    // Keeps the copied text in a public field, so a test can read what the editor copied and also
    // plant text for it to paste.
    struct TestClipboard final : public ClipboardAccess
    {
        juce::String text;
        void copyText (const juce::String& t) override { text = t; }
        juce::String getText() override { return text; }
    };

    // Installs the test clipboard for as long as this object lives. The raw pointer is taken
    // before the move, since the local unique_ptr can no longer be used to reach the object after
    // it.
    struct ScopedTestClipboard
    {
        TestClipboard* clipboard;
        ScopedTestClipboard() { auto c = std::make_unique<TestClipboard>(); clipboard = c.get(); ClipboardAccess::set (std::move (c)); }
        ~ScopedTestClipboard() { ClipboardAccess::set (nullptr); }
        TestClipboard* operator->() const { return clipboard; }
    };
}

class CopyPasteInEditor : public EditorTest
{
protected:
    // As a member of the fixture it is in place before SetUp runs and stays until after TearDown,
    // so no step of a test meets the system's clipboard.
    ScopedTestClipboard clipboard;

    // Sets the selection in the session directly instead of by clicks, so the panel has to be
    // brought into line afterwards. A failed ASSERT here leaves only this helper; the test that
    // called it goes on.
    void selectNamed (const juce::String& text)
    {
        juce::String error;
        session().setSelection (ControlNames::parse (text, error));
        ASSERT_TRUE (error.isEmpty());
        panel->stabilize_controls();
    }

    void pressCtrl (int key, bool shift = false)
    {
        const int flags = juce::ModifierKeys::ctrlModifier | (shift ? juce::ModifierKeys::shiftModifier : 0);
        panel->keyPressed (juce::KeyPress (key, flags, (juce::juce_wchar) key));
    }

    // Builds the transfer from the current map on each call, so it shows what the unit would be
    // sent now. Slots are not control ids: strip 2's mute is id 18 but slot 10.
    TransferRecord unit (int slot) const { return MappingTransfer::build (map()).record (slot); }

    // Maps each item's id to whether it is enabled. Separators and headings have id 0 in JUCE and
    // are left out.
    static std::map<int, bool> menuItems (const juce::PopupMenu& menu)
    {
        std::map<int, bool> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID != 0)
                items[it.getItem().itemID] = it.getItem().isEnabled;
        return items;
    }
};

TEST_F (CopyPasteInEditor, StripOneOntoStripsTwoToEightWithAStepAsked)
{
    enterMode (modeUsrdefMcp);

    // Strip 1's mute: note 40 on channel 2.
    click (17);
    choose (panel->channelField, 1);
    choose (panel->messageField, 40);

    selectNamed ("strip 1");
    pressCtrl ('C');
    EXPECT_TRUE (clipboard->text.contains ("<control place=\"strip 1 mute\" id=\"17\" kind=\"button\" type=\"note\" chan=\"2\" value=\"40\""))
        << clipboard->text;
    // A strip holds eight controls, so the seven strips pasted onto below make the 56 selected at
    // the end.
    EXPECT_TRUE (panel->getNote().startsWith ("Copied 8 controls")) << panel->getNote();

    selectNamed ("strip 2-8");
    // Set before the key press, because the dialog is answered while the paste is still running.
    dialogs->onModal = [] (juce::Component& content, const juce::String& title)
    {
        EXPECT_EQ (title, "Paste with a Step");
        // ASSERT macros cannot be used in a lambda that returns a value, hence the EXPECT followed
        // by a null check by hand.
        auto* ask = dynamic_cast<StepAskComponent*> (&content);
        EXPECT_NE (ask, nullptr);

        if (ask == nullptr)
            return 0;

        ask->field.setText ("200", true);
        pumpMessages (5);
        EXPECT_FALSE (ask->okButton.isEnabled());
        ask->field.setText ("1", true);
        pumpMessages (5);
        EXPECT_TRUE (ask->okButton.isEnabled());
        return 1;
    };

    pressCtrl ('V', true);
    ASSERT_EQ (dialogs->count ("modal"), 1);

    // The step counts from the copied note 40: strip 2 gets 41 and strip 8 gets 47. Status 0x91 is
    // a note-on for channel 2, so the channel is pasted unchanged.
    for (int strip = 2; strip <= 8; ++strip)
        EXPECT_EQ (unit (8 + strip), (TransferRecord { 0x09, 0x91, (juce::uint8) (40 + strip - 1), 0x7F, 0, 0 })) << strip;

    // The pasted strips stay selected and drawn so.
    EXPECT_EQ (session().getSelection().size(), (size_t) 56);
    EXPECT_TRUE (button (18)->getToggleState());

    // One step.
    EXPECT_TRUE (panel->undo_edit());
    // Strip 2's mute is back at its default, note 17 on channel 1 (0x90).
    EXPECT_EQ (unit (10), (TransferRecord { 0x09, 0x90, 17, 0x7F, 0, 0 }));
}

TEST_F (CopyPasteInEditor, TextFromElsewhereIsRefusedWithItsReason)
{
    enterMode (modeUsrdefHui);
    selectNamed ("mutes");
    const auto before = map();

    clipboard->text = "Dear diary, today I pressed a fader.";
    pressCtrl ('V');
    EXPECT_TRUE (map() == before);
    EXPECT_TRUE (panel->getNote().startsWith ("Nothing was pasted: not a copy of controls (not XML")) << panel->getNote();

    // A copy from an MCP map does not fit a HUI one.
    clipboard->text = BulkEdit::copy (defaultMap (modeUsrdefMcp), { 17 });
    pressCtrl ('V');
    EXPECT_TRUE (map() == before);
    EXPECT_TRUE (panel->getNote().contains ("the copy holds MCP controls; this map is HUI")) << panel->getNote();
    // Neither refused paste may leave a step behind, or an undo would appear to do nothing.
    EXPECT_EQ (session().getHistory().getNumSteps (modeUsrdefHui), 0);
}

TEST_F (CopyPasteInEditor, ThePicturesMenuOffersWhatTheSelectionAllows)
{
    // Nothing selected: only Select All.
    auto items = menuItems (panel->selection_menu());
    // Comparing the whole map also catches an item added or missing, not just a wrong state.
    EXPECT_EQ (items, (std::map<int, bool> { { ContentComponent::menuFillSeries, false }, { ContentComponent::menuCopy, false },
                                              { ContentComponent::menuPaste, false }, { ContentComponent::menuPasteStep, false },
                                              { ContentComponent::menuSelectAll, true } }));

    // A fixed mode: copy, not change.
    selectNamed ("mutes");
    items = menuItems (panel->selection_menu());
    EXPECT_TRUE (items[ContentComponent::menuCopy]);
    EXPECT_FALSE (items[ContentComponent::menuPaste]);
    EXPECT_FALSE (items[ContentComponent::menuFillSeries]);

    // A copy of the Mackie mutes pastes into User Define (MCP) from the menu.
    panel->on_selection_menu (ContentComponent::menuCopy);
    EXPECT_TRUE (clipboard->text.contains ("mode=\"mackie\""));
    enterMode (modeUsrdefMcp);
    selectNamed ("solos");
    items = menuItems (panel->selection_menu());
    EXPECT_TRUE (items[ContentComponent::menuPaste]);
    EXPECT_TRUE (items[ContentComponent::menuFillSeries]);

    panel->on_selection_menu (ContentComponent::menuPaste);
    // The copied mutes are matched to the solos in order: solo 1, id 9, takes note 16, and solo 8,
    // id 16, takes note 23.
    for (int strip = 1; strip <= 8; ++strip)
        EXPECT_EQ (record (8 + strip).value, 15 + strip) << "solo " << strip << " takes mute " << strip << "'s note";

    panel->on_selection_menu (ContentComponent::menuSelectAll);
    EXPECT_EQ (session().getSelection().size(), (size_t) 82);
}
