#pragma once

#include "TestSupport.h"
#include "PanelTestHelpers.h"
#include "ScriptedDialogs.h"

#include "editor/ContentComponent.h"

// An editor panel driven as a user drives it: clicks on the controls, item changes in
// the fields with notification, key presses. Dialogs are answered by the script.
class EditorTest : public MapTest
{
protected:
    ScopedScriptedDialogs dialogs;
    std::unique_ptr<ContentComponent> panel;

    void SetUp() override
    {
        MapTest::SetUp();
        panel = std::make_unique<ContentComponent> (session());
        panel->setVisible (true);
    }

    void TearDown() override
    {
        panel.reset();
        MapTest::TearDown();
    }

    // A panel made anew on a new session, as at a start without kept work.
    void restartEditor()
    {
        panel.reset();
        restartSession();
        panel = std::make_unique<ContentComponent> (session());
        panel->setVisible (true);
    }

    // The button that currently stands for a control id (the jog buttons change ids).
    MappableButton* button (int id) const
    {
        if (auto* b = panel->mixerSection.getButtonForId (id))
            return b;

        return panel->controlSection.getButtonForId (id);
    }

    void click (juce::Button& b)
    {
        b.triggerClick();
        pumpMessages (5);
    }

    void click (int id)
    {
        auto* b = button (id);
        ASSERT_NE (b, nullptr) << "no button for control " << id;
        click (*b);
    }

    static void choose (juce::ComboBox& box, int index)
    {
        box.setSelectedItemIndex (index, juce::sendNotificationSync);
    }

    void press (int keyCode)
    {
        panel->keyPressed (juce::KeyPress (keyCode));
    }

    // Switches mode through the selectors, as a user would.
    void enterMode (ControlMode mode)
    {
        if (mode <= modeProTools)
        {
            choose (panel->modeSelector, mode);
        }
        else
        {
            choose (panel->modeSelector, 3);

            if (session().getMode() != mode)
                choose (panel->protocolSelector, mode == modeUsrdefHui ? 1 : 0);
        }

        ASSERT_EQ (session().getMode(), mode);
    }

    const ControlRecord& record (int id) const { return control (id); }

    MappableButton* selected() const { return panel->find_selected_control(); }
};
