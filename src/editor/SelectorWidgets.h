#pragma once

// The small widgets of the editor panel: the mode and protocol selectors, the message
// field combo box that carries a value per item, and the command button.

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/ControlModes.h"

// The display names of the modes, built on first use ("" outside 0..4).
const juce::StringArray& modeDisplayNames();

// A selector that remembers whether its last pick was made with the mouse (the editor
// then hands the keys back to the panel) or with the keys.
class PickingComboBox : public juce::ComboBox
{
public:
    bool wasPickedWithMouse() const noexcept { return pickedWithMouse; }

    void mouseDown (const juce::MouseEvent& e) override { pickedWithMouse = true; juce::ComboBox::mouseDown (e); }
    bool keyPressed (const juce::KeyPress& key) override
    {
        pickedWithMouse = false;

        // Space opens the list, as Return does.
        if (key == juce::KeyPress::spaceKey && isEnabled())
        {
            if (! isPopupActive())
                showPopup();

            return true;
        }

        return juce::ComboBox::keyPressed (key);
    }

private:
    bool pickedWithMouse = false;
};

class CtModeComboBox : public PickingComboBox
{
public:
    // Shows the mode given.
    explicit CtModeComboBox (ControlMode mode = modeMackie);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtModeComboBox)
};

class CtPtclComboBox : public PickingComboBox
{
public:
    // Shows the protocol of the mode given; enabled in the user-defined modes.
    explicit CtPtclComboBox (ControlMode mode = modeMackie);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CtPtclComboBox)
};

class MapComboBox : public PickingComboBox
{
public:
    MapComboBox();

    // Clears the items together with their values.
    void clearItemsAndValues (juce::NotificationType notification = juce::dontSendNotification);

    // Adds an item and the value that belongs to it.
    void addItemWithValue (const juce::String& text, int itemId, int value);

    // The value of the selected item; 0 when nothing is selected.
    int getSelectedValue() const;

    const juce::Array<int>& getValues() const noexcept { return values; }

private:
    juce::Array<int> values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MapComboBox)
};

class CommandButton : public juce::TextButton
{
public:
    CommandButton();

    // The text at the largest size up to the usual one that fits the button's width, never
    // squeezed sideways.
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    juce::Font getFittingFont() const;
    // The width at which the text fits at the usual size for that height.
    int getWidthForText (int height) const;

private:
    juce::Font panelFont (float height) const;
    juce::Font getOwnFittingFont() const;

public:

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommandButton)
};
