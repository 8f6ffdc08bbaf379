#include "UserDialogs.h"
#include "DialogOwner.h"

namespace
{
    std::unique_ptr<UserDialogs>& replaced()
    {
        static std::unique_ptr<UserDialogs> dialogs;
        return dialogs;
    }
}

UserDialogs& UserDialogs::get()
{
    static ToolkitDialogs toolkit;

    if (auto& r = replaced())
        return *r;

    return toolkit;
}

void UserDialogs::set (std::unique_ptr<UserDialogs> replacement)
{
    replaced() = std::move (replacement);
}

namespace
{
    // The toolkit's own box, as its message box functions make it, kept above the window
    // of the component it belongs to.
    std::unique_ptr<juce::AlertWindow> makeBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                                const juce::String& button1, const juce::String& button2, juce::Component* associated)
    {
        auto& lf = associated != nullptr ? associated->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
        std::unique_ptr<juce::AlertWindow> box (lf.createAlertWindow (title, message, button1, button2, {}, icon,
                                                                      button2.isEmpty() ? 1 : 2, associated));
        keepAboveOwner (*box, associated);
        return box;
    }
}

void ToolkitDialogs::showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title,
                                          const juce::String& message, juce::Component* associated)
{
    makeBox (icon, title, message, TRANS ("OK"), {}, associated).release()->enterModalState (true, nullptr, true);
}

void ToolkitDialogs::showMessageBox (juce::MessageBoxIconType icon, const juce::String& title,
                                     const juce::String& message, juce::Component* associated)
{
    makeBox (icon, title, message, TRANS ("OK"), {}, associated)->runModalLoop();
}

bool ToolkitDialogs::showOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                      const juce::String& okText, const juce::String& cancelText, juce::Component* associated)
{
    return makeBox (icon, title, message, okText.isEmpty() ? TRANS ("OK") : okText,
                    cancelText.isEmpty() ? TRANS ("Cancel") : cancelText, associated)->runModalLoop() == 1;
}

juce::File ToolkitDialogs::chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns)
{
    juce::FileChooser chooser (title, initial, patterns, true);
    return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
}

juce::File ToolkitDialogs::chooseFileToOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns)
{
    juce::FileChooser chooser (title, initial, patterns, true);
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
}

// Each dialog reaches the screen once, at its final size and place (see DialogOwner.h).
int ToolkitDialogs::runModal (juce::DialogWindow::LaunchOptions& options)
{
    auto* dialog = makeDialogWindow (options).release();
    putOnDesktop (*dialog, options.componentToCentreAround);
    dialog->enterModalState (true, nullptr, true);
    return dialog->runModalLoop();
}

void ToolkitDialogs::launchAsync (juce::DialogWindow::LaunchOptions& options)
{
    auto* dialog = makeDialogWindow (options).release();
    putOnDesktop (*dialog, options.componentToCentreAround);
    dialog->enterModalState (true, nullptr, true);
}

int ToolkitDialogs::runModalWindow (juce::DialogWindow& window)
{
    window.addToDesktop (window.getDesktopWindowStyleFlags(), nullptr);
    window.setVisible (true);
    return window.runModalLoop();
}
