#pragma once

// The small widgets of the editor panel: the mode and protocol selectors, the message
// field combo box that carries a value per item, and the command button.

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/ControlModes.h"

// The display names of the modes, built on first use ("" outside 0..4).
const juce::StringArray& modeDisplayNames();

// A selector that remembers whether its last pick was made with the mouse (the editor
// then hands the keys back to the panel) or with the keys.
class PickingComboBox : public juce::ComboBox,
                        private juce::Timer
{
public:
    bool wasPickedWithMouse() const noexcept { return pickedWithMouse; }

    ~PickingComboBox() override;

    // Whether a list (or another menu of the panel) is open, or closed by itself as it
    // opened less than that long ago: a key meant for it (Escape, to close it) is then not
    // taken as one for the panel. A list the user has used and closed counts no more.
    static void noteListOpened();
    static void noteListClosed();
    static bool isListJustShown (double milliseconds);

    void showPopup() override
    {
        if (! isTimerRunning())
            noteListOpened();

        juce::ComboBox::showPopup();
        startTimer (20);
    }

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

    void timerCallback() override
    {
        if (! isPopupActive())
        {
            stopTimer();
            noteListClosed();
        }
    }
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

// "Load File", with the list of recent files at its right end: while there is one, an
// arrow there opens it (a click on the arrow, a right click anywhere on the button, or
// Down or Alt+Down while the button has the focus); a click elsewhere chooses a file as
// before.
class LoadFileButton : public CommandButton
{
public:
    std::function<void()> onRecentList;

    void setHasRecentList (bool has);
    bool hasRecentList() const noexcept { return hasRecent; }
    juce::Rectangle<int> getArrowArea() const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    bool hasRecent = false;
    bool downOnArrow = false;

    bool opensList (const juce::MouseEvent& e) const;
};
