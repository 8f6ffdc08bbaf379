#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The content of the About dialog: name, version and build, copyright and a link to
// the maker's web site on a dark panel.
class AboutComponent : public juce::Component
{
public:
    AboutComponent();
    ~AboutComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The text of the version label: version, " Build " and the build number.
    static juce::String getVersionText();

private:
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> copyrightLabel;
    std::unique_ptr<juce::HyperlinkButton> linkButton;
    std::unique_ptr<juce::Label> versionLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};

// Opens the About dialog (asynchronously modal, centred on the screen).
void launchAboutDialog();
