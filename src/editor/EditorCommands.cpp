// The command buttons of the editor panel that act on the mapping as a whole.

#include "ContentComponent.h"
#include "panels/UserDialogs.h"

#include "panels/FirmwareUpgradeComponent.h"
#include "panels/DeviceSelectComponent.h"

void ContentComponent::on_connect()
{
    DeviceSelectComponent chooser;

    // The port is taken when "Connect" is clicked, while the chooser is still up: the toolkit
    // goes on dispatching for a moment after the chooser has gone and before this call
    // returns, so a click on Send Data right after Connect (or waiting with it while the
    // machine is busy) runs in that moment and must find the port chosen.
    chooser.onConfirm = [this] (const juce::String& port)
    {
        session.setPort (port);

        // Learn listens to the port chosen now.
        if (learnOn)
            set_learn (true);
    };

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Select your device";
    options.content.setNonOwned (&chooser);
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    UserDialogs::get().runModal (options);
}

void ContentComponent::on_send_data()
{
    const auto result = session.send();
    update_marks();

    // Success is told with the information icon; a failure with the warning.
    UserDialogs::get().showMessageBoxAsync (result.failed() ? juce::MessageBoxIconType::WarningIcon : juce::MessageBoxIconType::InfoIcon,
                                            "Send Mapping",
                                            result.failed() ? result.getErrorMessage() : juce::String ("Done!"), this);
}

void ContentComponent::on_save_file()
{
    const auto file = UserDialogs::get().chooseFileToSave ("Save Mapping", lastMappingFolder, "*.layra");

    if (file == juce::File())
        return;

    lastMappingFolder = file.getParentDirectory();

    juce::String reason;
    const auto result = session.save (file, &reason);

    // Which file, and why, on the line below the message.
    if (result.failed())
        UserDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Save Mapping",
                                                result.getErrorMessage()
                                                    + (reason.isNotEmpty() ? "\n" + file.getFullPathName() + ": " + reason : juce::String()),
                                                this);

    update_marks();
}

void ContentComponent::on_load_file()
{
    const auto file = UserDialogs::get().chooseFileToOpen ("Load Mapping", lastMappingFolder, "*.layra");

    if (file == juce::File())
        return;

    load_mapping_file (file);
}

void ContentComponent::load_mapping_file (const juce::File& file)
{
    // The choosers start where the last mapping file was (for this run only).
    lastMappingFolder = file.getParentDirectory();

    // A load is one step of the history of the mode it loads into.
    MapFile::LoadReport report;
    const auto result = session.load (file, report);

    // The reason, or what was wrong in a file that loaded, on the lines below the message.
    if (result.failed())
    {
        UserDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Load Mapping",
                                                result.getErrorMessage() + "\n" + file.getFileName() + ": " + report.reason, this);
    }
    else if (! report.findings.isEmpty())
    {
        const int shown = 12;
        auto lines = report.findings;
        const auto more = lines.size() - shown;
        lines.removeRange (shown, lines.size());

        if (more > 0)
            lines.add ("... and " + juce::String (more) + " more");

        UserDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Load Mapping",
                                                file.getFileName() + " was loaded with these findings (a number is read up to its first other character, or is the default when it starts with none; numbers out of range now stand at the end of their range):\n"
                                                    + lines.joinIntoString ("\n"), this);
    }

    stabilize_controls();
    update_marks();
}

void ContentComponent::on_firmware_upgrade()
{
    orvex::runFirmwareUpgradeWizard (session.isExtenderView() ? orvex::zantorXPlus : orvex::zantorMPlus, this, true, true);
}
