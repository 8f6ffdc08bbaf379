#pragma once

// The on-screen counterpart of one hardware control: it shows the caption of the control's
// assignment and names it in its tip; a click on it is handed to the editor. What it shows
// comes from the editing session (session/EditingSession.h); it holds nothing of the map.

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/ControlModes.h"

#include <functional>
#include <utility>

class MappableButton : public juce::TextButton
{
public:
    explicit MappableButton (const juce::String& name);
    ~MappableButton() override;

    void setCaptionLabel (juce::Label* label);
    juce::Label* getCaptionLabel() const noexcept { return captionLabel; }

    void setKind (ControlKind newKind);
    ControlKind getKind() const;

    int getId() const;
    void setId (int newId);

    // Shows a caption, in the caption label when there is one, else on the button.
    void showCaption (const juce::String& caption);
    juce::String getCaptionText() const;

    // Its place on the unit and the message it sends ("Strip 3 mute — Note 18, channel 1").
    std::function<juce::String (int id)> tooltipSource;
    juce::String getTooltip() override;

    // The keys held at the last click (Ctrl adds to the selection, Shift selects a range),
    // handed over once.
    juce::ModifierKeys takeClickModifiers() noexcept { return std::exchange (clickModifiers, {}); }
    void clicked (const juce::ModifierKeys& modifiers) override { clickModifiers = modifiers; }

private:
    juce::Label* captionLabel = nullptr;
    int id = 0;
    ControlKind kind = kindButton;
    juce::String caption;
    juce::ModifierKeys clickModifiers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappableButton)
};
