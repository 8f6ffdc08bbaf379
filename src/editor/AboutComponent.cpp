/*
 * Builds the content of the About dialog and opens it. The constructor fills the labels and the
 * link from ProductInfo and sets the size last, which lays them out. launchAboutDialog() makes a
 * new panel for each call and gives it away to the dialog launcher.
 */
#include "AboutComponent.h"

#include "panels/UserDialogs.h"
#include "document/ProductInfo.h"

namespace
{
    void styleLabel (juce::Label& l)
    {
        l.setEditable (false, false, false);
        l.setColour (juce::Label::textColourId, juce::Colour (0xffeeeeee));
        l.setColour (juce::TextEditor::textColourId, juce::Colour (0xffeeeeee));
        l.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    }
}

juce::String AboutComponent::getVersionText()
{
    // Only the build number is put in upper case: version "1.2" with build "7f" gives "V1.2 Build
    // 7F".
    return juce::String ("V") + ProductInfo::versionNumber + " Build " + juce::String (ProductInfo::buildNumber).toUpperCase();
}

AboutComponent::AboutComponent()
{
    titleLabel = std::make_unique<juce::Label> ("new label", ProductInfo::applicationName);
    titleLabel->setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 50.0f, juce::Font::bold));
    titleLabel->setJustificationType (juce::Justification::centred);
    styleLabel (*titleLabel);
    addAndMakeVisible (*titleLabel);

    copyrightLabel = std::make_unique<juce::Label> ("CopyrightLabel", ProductInfo::copyrightNotice);
    copyrightLabel->setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f));
    copyrightLabel->setJustificationType (juce::Justification::centredLeft);
    styleLabel (*copyrightLabel);
    addAndMakeVisible (*copyrightLabel);

    linkButton = std::make_unique<juce::HyperlinkButton> ("About Us", juce::URL (ProductInfo::makerWebAddress));
    linkButton->setTooltip (ProductInfo::makerWebAddress);
    linkButton->setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xffff0000));
    addAndMakeVisible (*linkButton);

    versionLabel = std::make_unique<juce::Label> ("VersionLabel", getVersionText());
    versionLabel->setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular", 18.0f));
    versionLabel->setJustificationType (juce::Justification::centred);
    styleLabel (*versionLabel);
    addAndMakeVisible (*versionLabel);

    // Has to come after the children are made: setSize() calls resized() at once, and that
    // dereferences their pointers.
    setSize (500, 278);
}

AboutComponent::~AboutComponent() = default;

void AboutComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff222222));
}

void AboutComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto noticeLength = copyrightLabel->getText().length();
    // The width is estimated, not measured: a third of the 15 point font height, so 5 pixels a
    // character. A notice of 40 characters gets 200 pixels.
    const int noticeWidth = (int) ((float) noticeLength * (15.0f * (1.0f / 3.0f)));

    titleLabel->setBounds (w / 2 - 240, 72, 480, 56);
    copyrightLabel->setBounds (13, 243, noticeWidth, 24);
    // The link ends at 393 + 94 = 487, which leaves 13 pixels in the panel's width of 500, the
    // same margin the notice has on the left.
    linkButton->setBounds (393, h - 36, 94, 24);
    versionLabel->setBounds (w / 2 - 234, 128, 150, 24);
}

void launchAboutDialog()
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = juce::String ("About ") + ProductInfo::applicationName;
    // setOwned passes ownership to the dialog, which deletes the panel; it must not be deleted
    // here.
    options.content.setOwned (new AboutComponent());
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    UserDialogs::get().launchAsync (options);
}
