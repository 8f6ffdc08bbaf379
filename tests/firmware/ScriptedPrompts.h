#pragma once

// Answers the firmware wizard's questions from a script and logs every box, chooser and
// wait instead of showing or sleeping through it.

#include "firmware/UpgradeWizard.h"

#include <functional>

struct ScriptedPrompts final : orvex::WizardPrompts
{
    juce::StringArray log;

    juce::String port;          // what the port chooser picks
    bool cancelPort = false;
    juce::File file;            // what the file chooser answers (an invalid file: cancelled)
    int version = 0;            // the version chooser's pick; negative: cancelled

    // Called after each entry is logged (to act while a box is up or a wait runs).
    std::function<void (const juce::String& entry)> onPrompt;

    bool choosePort (juce::String& chosenName) override
    {
        add ("port chooser");
        chosenName = port;
        return ! cancelPort;
    }

    void tell (Box kind, const juce::String& title, const juce::String& message, bool later) override
    {
        const char* kinds[] = { "info", "warning", "plain" };
        add (juce::String (later ? "later " : "") + kinds[(int) kind] + " box \"" + title + "\": " + message);
    }

    juce::File chooseFile (const juce::String& title, const juce::File& initial, const juce::String& patterns) override
    {
        add ("file chooser \"" + title + "\" " + patterns + " at \"" + initial.getFileName() + "\"");
        return file;
    }

    bool chooseVersion (const juce::ValueTree& catalogue, int& chosenIndex) override
    {
        add ("version chooser of " + juce::String (catalogue.getNumChildren()));
        chosenIndex = version;
        return version >= 0;
    }

    void wait (int milliseconds, bool endsWhenClosing) override
    {
        add ("wait " + juce::String (milliseconds) + (endsWhenClosing ? " or close" : ""));
    }

private:
    void add (const juce::String& entry)
    {
        log.add (entry);
        if (onPrompt != nullptr)
            onPrompt (entry);
    }
};
