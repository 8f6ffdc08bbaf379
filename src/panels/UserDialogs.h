#pragma once

// Every message box, file chooser and modal dialog of the program goes through this
// seam, so that tests can answer them. The default shows the toolkit's own windows.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class UserDialogs
{
public:
    virtual ~UserDialogs() = default;

    // A box with the single default button; the call returns at once.
    virtual void showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title,
                                      const juce::String& message, juce::Component* associated) = 0;

    // A box with the single default button; returns when it is closed.
    virtual void showMessageBox (juce::MessageBoxIconType icon, const juce::String& title,
                                 const juce::String& message, juce::Component* associated) = 0;

    // An OK/Cancel box; true for OK.
    virtual bool showOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                  const juce::String& okText, const juce::String& cancelText, juce::Component* associated) = 0;

    // File choosers; an invalid file when the user cancels.
    virtual juce::File chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns) = 0;
    virtual juce::File chooseFileToOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns) = 0;

    // Runs a dialog modally and returns its modal result.
    virtual int runModal (juce::DialogWindow::LaunchOptions& options) = 0;

    // Opens a dialog that is modal but returns at once.
    virtual void launchAsync (juce::DialogWindow::LaunchOptions& options) = 0;

    // Puts a ready-made dialog window on the screen and runs it modally.
    virtual int runModalWindow (juce::DialogWindow& window) = 0;

    static UserDialogs& get();

    // Replaces the dialogs (tests); null restores the toolkit's.
    static void set (std::unique_ptr<UserDialogs> replacement);
};

// The file-name field of a file browser (the toolkit keeps it to itself).
juce::TextEditor* fileNameField (juce::FileBrowserComponent& browser);

class ToolkitDialogs final : public UserDialogs
{
public:
    void showMessageBoxAsync (juce::MessageBoxIconType, const juce::String&, const juce::String&, juce::Component*) override;
    void showMessageBox (juce::MessageBoxIconType, const juce::String&, const juce::String&, juce::Component*) override;
    bool showOkCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&,
                          const juce::String&, const juce::String&, juce::Component*) override;
    juce::File chooseFileToSave (const juce::String&, const juce::File&, const juce::String&) override;
    juce::File chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&) override;
    int runModal (juce::DialogWindow::LaunchOptions&) override;
    void launchAsync (juce::DialogWindow::LaunchOptions&) override;
    int runModalWindow (juce::DialogWindow&) override;
};
