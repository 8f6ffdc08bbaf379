#pragma once

// The picture of the unit with everything on it: the panel's frame, the unit's artwork,
// the logo and the view switch, and the two overlay views with every control's caption.
// One painter for the editor's panel (which shows it under its selectors and fields), for
// a printed sheet and for `layra-cli sheet`: it draws what an editing session shows — a
// map in a view, on a jog page — and nothing else.

#include "PanelLookAndFeel.h"
#include "PanelPicture.h"
#include "panels/ControlSection.h"
#include "panels/MixerSection.h"

class UnitPicture : public juce::Component
{
private:
    // Outlives every child that draws with it.
    PanelLookAndFeel lookAndFeel;

public:
    UnitPicture();
    ~UnitPicture() override;

    // Shows a session's map and view: the view's size and sections, every caption, the
    // key of the jog page shown.
    void show (const EditingSession& session);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;

    // A rubber band dragged over the picture from a place without a control (Ctrl or
    // Shift held at its start: it adds to the selection): while it is dragged and when it
    // ends (`finished`), onBand gets the area it covers, in the picture's pixels.
    std::function<void (juce::Rectangle<int> area, bool adding, bool finished)> onBand;
    juce::Rectangle<int> getBand() const noexcept { return band; }
    // A right click on the picture's empty places.
    std::function<void()> onMenu;
    // The buttons of the view shown that an area of the picture touches (those a click
    // reaches).
    std::vector<MappableButton*> controlsTouching (juce::Rectangle<int> area) const;
    // The controls of the view that take a click, section by section (the lock key on the
    // picture does not).
    std::vector<MappableButton*> clickableControls() const;

    // The panel under the unit's picture: its fill and the frame around the unit.
    void paintBackdrop (juce::Graphics&, bool extender) const;

    // The part that shows the unit: the frame with the picture, the captions and the view
    // switch, in the panel's own pixels.
    static juce::Rectangle<int> unitArea (bool extender);

    // The unit alone at a scale, cut to its area: no control selected, no tip, only the key
    // of the jog page shown lit (what is selected stays selected on screen).
    juce::Image drawUnit (float scale);

    // A picture made to be drawn once (a sheet) draws the unit's artwork whole over the
    // frame instead of keeping it flattened: the same pixels, less work. The artwork may
    // come decoded for the scale already (decoded elsewhere meanwhile).
    void drawPicturesWhole (float scale = 1.0f, const juce::Image& decodedBackground = {});
    static PanelPicture backgroundPicture (bool extender);
    const PanelPicture& getBackgroundPicture (bool extender) const { return extender ? extenderBackground : mainBackground; }

    // The areas of the view switch and the logo, and whether the pointer is over them.
    juce::Rectangle<int> getSwitchArea() const;
    juce::Rectangle<int> getLogoArea() const;
    bool isSwitchHovered() const noexcept { return switchHover; }
    bool isLogoHovered() const noexcept { return logoHover; }

    // A click on the view switch or the logo.
    std::function<void()> onSwitch, onLogo;

    // Lights the key of a jog page (1 or 2; 0: none).
    void showPageKey (int page);

    MixerSection mixerSection;
    ControlSection controlSection;

private:
    PanelPicture mainBackground, extenderBackground, mainSwitch, extenderSwitch, logo;
    juce::Rectangle<int> backdropSize; // the size the pictures' backdrops were set for
    bool extender = false;
    int jogPage = 0;

    bool switchHover = false;
    bool logoHover = false;
    float mouseX = 0.0f, mouseY = 0.0f;

    juce::Point<int> bandFrom;
    juce::Rectangle<int> band;
    bool bandArmed = false, bandAdding = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnitPicture)
};
