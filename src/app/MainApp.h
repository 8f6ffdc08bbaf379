#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/ControlModes.h"

class EditingSession;
class InstanceChannel;
class StateKeeper;
class WindowEventPump;

class MainApp : public juce::JUCEApplication
{
public:
    MainApp();
    ~MainApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& title, EditingSession& session);

        bool keyPressed (const juce::KeyPress& key) override;
        void closeButtonPressed() override;
        void focusGained (FocusChangeType cause) override;

        // The largest whole scale at which a window of that size fits the screen's work
        // area, when the screen's own scale does not (made the global scale).
        static void chooseScale (int width, int height);

    private:
        // Inside the screen's work area, at the largest whole scale that fits there.
        void placeOnScreen();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    // Loads the first existing file among the arguments into the editor.
    void openFileFrom (const juce::StringArray& arguments);

    // What the user edits and how it is kept; the window shows the session.
    std::unique_ptr<EditingSession> session;
    std::unique_ptr<StateKeeper> stateKeeper;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<InstanceChannel> instanceChannel;
    std::unique_ptr<WindowEventPump> eventPump;
    bool initialised = false;
    juce::String windowNote;   // said in the window's message line once it is there
};
