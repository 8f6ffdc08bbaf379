// The smallest window program built like the editor (same library, same toolkit
// configuration): a baseline for start-up time and memory.

#include <juce_gui_basics/juce_gui_basics.h>

class BareWindowApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "Bare Window"; }
    const juce::String getApplicationVersion() override { return "1.0"; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow> ("Bare Window", juce::Colours::lightgrey, juce::DocumentWindow::closeButton, true);
        window->setUsingNativeTitleBar (true);
        auto* content = new juce::Component();
        content->setSize (1000, 576);
        window->setContentOwned (content, true);
        window->centreWithSize (1000, 576);
        window->setVisible (true);
    }

    void shutdown() override { window = nullptr; }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};

START_JUCE_APPLICATION (BareWindowApp)
