/*
 * Sends message boxes, file choosers and dialog windows through one exchangeable object. get()
 * hands out whatever set() last put in, or the toolkit's own dialogs when nothing is there, so
 * callers ask for it at the moment of use and do not keep the reference.
 */
#include "UserDialogs.h"

namespace
{
    // Being a local static, the slot is built on first use, so set() and get() work even while
    // other files' globals are still being constructed.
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

// Destroys the previous replacement, which leaves references to it from get() dangling. A null
// pointer brings the toolkit's dialogs back.
void UserDialogs::set (std::unique_ptr<UserDialogs> replacement)
{
    replaced() = std::move (replacement);
}

void ToolkitDialogs::showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title,
                                          const juce::String& message, juce::Component* associated)
{
    juce::AlertWindow::showMessageBoxAsync (icon, title, message, {}, associated);
}

void ToolkitDialogs::showMessageBox (juce::MessageBoxIconType icon, const juce::String& title,
                                     const juce::String& message, juce::Component* associated)
{
    juce::AlertWindow::showMessageBox (icon, title, message, {}, associated);
}

bool ToolkitDialogs::showOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                      const juce::String& okText, const juce::String& cancelText, juce::Component* associated)
{
    // With a null callback the box runs modally, so the returned bool is the user's answer.
    return juce::AlertWindow::showOkCancelBox (icon, title, message, okText, cancelText, associated, nullptr);
}

juce::File ToolkitDialogs::chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns)
{
    juce::FileChooser chooser (title, initial, patterns, true);
    // The true asks before overwriting an existing file. Cancelling gives an empty File.
    return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
}

juce::File ToolkitDialogs::chooseFileToOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns)
{
    juce::FileChooser chooser (title, initial, patterns, true);
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
}

int ToolkitDialogs::runModal (juce::DialogWindow::LaunchOptions& options)
{
    return options.runModal();
}

void ToolkitDialogs::launchAsync (juce::DialogWindow::LaunchOptions& options)
{
    options.launchAsync();
}

int ToolkitDialogs::runModalWindow (juce::DialogWindow& window)
{
    window.addToDesktop (window.getDesktopWindowStyleFlags(), nullptr);
    window.setVisible (true);
    // Blocks until the window leaves its modal state and returns that result; the window still
    // belongs to the caller.
    return window.runModalLoop();
}
