/*
 * Stands in for the program's dialogs: each call is recorded and answered at once from fields the
 * test has set. Every override goes through record, which stores the entry and then calls onBox,
 * before the answer is read. Modal content is handed to onModal, whose return value becomes the
 * result, while asynchronous content is kept in asyncContents for the test to use.
 * ScopedScriptedDialogs installs one such object and takes it out again when it goes out of scope.
 */
#pragma once

#include "panels/UserDialogs.h"

#include <functional>
#include <vector>

// Answers the program's dialogs as a test tells it to, and records every one.
class ScriptedDialogs final : public UserDialogs
{
public:
    struct Shown
    {
        juce::String kind; // "async box", "box", "ok-cancel", "save", "open", "modal", "async dialog"
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        juce::String title, message;
    };

    std::vector<Shown> shown;

    bool okCancelAnswer = true;
    juce::File fileToSave, fileToOpen;
    juce::File lastInitialFile;
    juce::String lastPatterns;

    // Called with the content of a modal dialog; returns the modal result.
    std::function<int (juce::Component& content, const juce::String& title)> onModal = [] (juce::Component&, const juce::String&) { return 0; };

    // Called when a box is shown (for example to check state while it is up).
    std::function<void (const Shown&)> onBox;

    void showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message, juce::Component*) override
    {
        record ({ "async box", icon, title, message });
    }

    void showMessageBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message, juce::Component*) override
    {
        record ({ "box", icon, title, message });
    }

    bool showOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                          const juce::String&, const juce::String&, juce::Component*) override
    {
        record ({ "ok-cancel", icon, title, message });
        // Read after record, so an onBox handler can still choose the answer for the box it is
        // being shown. The file choosers work the same way.
        return okCancelAnswer;
    }

    juce::File chooseFileToSave (const juce::String& title, const juce::File& initial, const juce::String& patterns) override
    {
        record ({ "save", juce::MessageBoxIconType::NoIcon, title, {} });
        lastInitialFile = initial;
        lastPatterns = patterns;
        return fileToSave;
    }

    juce::File chooseFileToOpen (const juce::String& title, const juce::File& initial, const juce::String& patterns) override
    {
        record ({ "open", juce::MessageBoxIconType::NoIcon, title, {} });
        lastInitialFile = initial;
        lastPatterns = patterns;
        return fileToOpen;
    }

    int runModal (juce::DialogWindow::LaunchOptions& options) override
    {
        record ({ "modal", juce::MessageBoxIconType::NoIcon, options.dialogTitle, {} });
        // Copied before onModal runs, so the handler can already look at lastOptions; onBox,
        // called from record, still sees those of the dialog before.
        lastOptions = copyOf (options);
        // onModal is called without a check for an empty function, so a replacement must be
        // callable. A dialog without content gives 0 and skips it.
        const int result = options.content != nullptr ? onModal (*options.content, options.dialogTitle) : 0;
        // Owned content is deleted here, so pointers into it that onModal kept must not be used
        // afterwards.
        options.content.reset();
        return result;
    }

    int runModalWindow (juce::DialogWindow& window) override
    {
        record ({ "modal window", juce::MessageBoxIconType::NoIcon, window.getName(), {} });
        auto* content = window.getContentComponent();
        // The window stays the caller's: its content is not released here, and lastOptions keeps
        // its earlier value.
        return content != nullptr ? onModal (*content, window.getName()) : 0;
    }

    void launchAsync (juce::DialogWindow::LaunchOptions& options) override
    {
        record ({ "async dialog", juce::MessageBoxIconType::NoIcon, options.dialogTitle, {} });
        lastOptions = copyOf (options);
        // Ownership moves to asyncContents, which keeps the component alive as long as this
        // object. A launch without content adds a null entry.
        asyncContents.emplace_back (options.content.release());
    }

    // What the last dialog was launched with (content left out).
    struct Options
    {
        juce::String title;
        bool escapeCloses = false, nativeTitleBar = false, resizable = true, cornerResizer = false;
        juce::Component* centreAround = nullptr;
    };
    Options lastOptions;

    std::vector<std::unique_ptr<juce::Component>> asyncContents;

    // The pointer leads into shown, so the next recorded dialog may invalidate it.
    const Shown* last() const { return shown.empty() ? nullptr : &shown.back(); }

    // Kinds must match exactly: counting "modal" leaves out the "modal window" entries of
    // runModalWindow.
    int count (const juce::String& kind) const
    {
        int n = 0;
        for (auto& s : shown)
            if (s.kind == kind)
                ++n;
        return n;
    }

private:
    void record (const Shown& s)
    {
        shown.push_back (s);
        // onBox runs for every kind, file choosers and modal dialogs included. It gets s and not
        // the stored element, so a handler that opens another dialog can't invalidate it by
        // growing shown.
        if (onBox != nullptr)
            onBox (s);
    }

    static Options copyOf (const juce::DialogWindow::LaunchOptions& o)
    {
        // The order must follow the fields of Options; two swapped flags would still compile.
        return { o.dialogTitle, o.escapeKeyTriggersCloseButton, o.useNativeTitleBar, o.resizable,
                 o.useBottomRightCornerResizer, o.componentToCentreAround };
    }
};

// Installs scripted dialogs for the life of a test.
struct ScopedScriptedDialogs
{
    ScriptedDialogs* dialogs;

    ScopedScriptedDialogs()
    {
        auto d = std::make_unique<ScriptedDialogs>();
        // Taken before the move, which leaves d empty.
        dialogs = d.get();
        UserDialogs::set (std::move (d));
    }

    ~ScopedScriptedDialogs() { UserDialogs::set (nullptr); }

    ScriptedDialogs* operator->() const { return dialogs; }
};
