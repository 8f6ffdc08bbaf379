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
    noteFocusBeforeDialog();
    auto* box = makeBox (icon, title, message, TRANS ("OK"), {}, associated).release();
    box->enterModalState (true, nullptr, true);
    focusWhenShown (*box);
}

void ToolkitDialogs::showMessageBox (juce::MessageBoxIconType icon, const juce::String& title,
                                     const juce::String& message, juce::Component* associated)
{
    noteFocusBeforeDialog();
    auto box = makeBox (icon, title, message, TRANS ("OK"), {}, associated);
    focusWhenShown (*box);
    box->runModalLoop();
}

bool ToolkitDialogs::showOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                      const juce::String& okText, const juce::String& cancelText, juce::Component* associated)
{
    noteFocusBeforeDialog();
    auto box = makeBox (icon, title, message, okText.isEmpty() ? TRANS ("OK") : okText,
                        cancelText.isEmpty() ? TRANS ("Cancel") : cancelText, associated);
    focusWhenShown (*box);
    return box->runModalLoop() == 1;
}

namespace
{
    // The toolkit's own file chooser, as its FileChooser makes it where the desktop offers
    // none (no zenity or kdialog), with the keyboard in the file-name field: the window
    // hands the focus it gets on to the field, so a name can be typed (and Tab used) at
    // once, without a click in the field first.
    class FileNameFirstBox final : public juce::FileChooserDialogBox
    {
    public:
        FileNameFirstBox (const juce::String& title, juce::FileBrowserComponent& browser)
            : juce::FileChooserDialogBox (title, {}, browser, (browser.isSaveMode()), browser.findColour (juce::AlertWindow::backgroundColourId)),
              fileBrowser (browser)
        {
        }

        void focusGained (FocusChangeType) override
        {
            if (auto* field = fileNameField (fileBrowser); field != nullptr && field->isShowing())
                field->grabKeyboardFocus();
        }

    private:
        juce::FileBrowserComponent& fileBrowser;
    };

    juce::File chooseWithOwnBox (const juce::String& title, const juce::File& initial, const juce::String& patterns, int flags)
    {
        // The focus goes back where it was when the chooser closes, as with the toolkit's.
        juce::Component::SafePointer<juce::Component> hadFocus (juce::Component::getCurrentlyFocusedComponent());
        noteFocusBeforeDialog();

        juce::WildcardFileFilter filter (patterns, {}, {});
        juce::FileBrowserComponent browser (flags, initial, &filter, nullptr);
        FileNameFirstBox box (title, browser);
        focusWhenShown (box);
        const bool chosen = box.show();

        if (hadFocus != nullptr && hadFocus->isShowing())
            hadFocus->grabKeyboardFocus();

        return chosen ? browser.getSelectedFile (0) : juce::File();
    }
}

juce::TextEditor* fileNameField (juce::FileBrowserComponent& browser)
{
    // The browser's one text field of its own: the file name (the folder is a list).
    for (auto* child : browser.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;

    return nullptr;
}

juce::File ToolkitDialogs::chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns)
{
    if (! juce::FileChooser::isPlatformDialogAvailable())
        return chooseWithOwnBox (title, initial, patterns, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                                               | juce::FileBrowserComponent::warnAboutOverwriting);

    juce::FileChooser chooser (title, initial, patterns, true);
    return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
}

juce::File ToolkitDialogs::chooseFileToOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns)
{
    if (! juce::FileChooser::isPlatformDialogAvailable())
        return chooseWithOwnBox (title, initial, patterns, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

    juce::FileChooser chooser (title, initial, patterns, true);
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
}

// Each dialog reaches the screen once, at its final size and place (see DialogOwner.h).
int ToolkitDialogs::runModal (juce::DialogWindow::LaunchOptions& options)
{
    noteFocusBeforeDialog();
    auto* dialog = makeDialogWindow (options).release();
    putOnDesktop (*dialog, options.componentToCentreAround);
    dialog->enterModalState (true, nullptr, true);
    focusWhenShown (*dialog);
    return dialog->runModalLoop();
}

void ToolkitDialogs::launchAsync (juce::DialogWindow::LaunchOptions& options)
{
    noteFocusBeforeDialog();
    auto* dialog = makeDialogWindow (options).release();
    putOnDesktop (*dialog, options.componentToCentreAround);
    dialog->enterModalState (true, nullptr, true);
    focusWhenShown (*dialog);
}

int ToolkitDialogs::runModalWindow (juce::DialogWindow& window)
{
    window.addToDesktop (window.getDesktopWindowStyleFlags(), nullptr);
    window.setVisible (true);
    return window.runModalLoop();
}
