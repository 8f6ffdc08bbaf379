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

//==============================================================================
namespace
{
    juce::String firstMappingFile (const juce::StringArray& files)
    {
        for (const auto& path : files)
            if (juce::File::isAbsolutePath (path) && juce::File (path).hasFileExtension ("layra"))
                return path;

        return {};
    }

    // A folder as the recent files show it: under the home folder with "~", a long one
    // shortened in its middle.
    juce::String shownFolder (const juce::File& folder)
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        auto text = folder.getFullPathName();

        if (folder == home)
            text = "~";
        else if (home != juce::File() && folder.isAChildOf (home))
            text = "~" + juce::File::getSeparatorString() + folder.getRelativePathFrom (home);

        constexpr int longest = 44;

        if (text.length() > longest)
            text = text.substring (0, longest / 2 - 2) + "..." + text.substring (text.length() - (longest / 2 - 1));

        return text;
    }
}

bool ContentComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // While a dialog is up, the map it was opened for stays as it is.
    return ! files.isEmpty() && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
}

void ContentComponent::filesDropped (const juce::StringArray& files, int, int)
{
    if (const auto path = firstMappingFile (files); path.isNotEmpty())
    {
        load_mapping_file (juce::File (path));
        return;
    }

    // The toolkit takes every drop on X11: one without a map file is not passed over in
    // silence.
    UserDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Load Mapping",
                                            "Could not load mapping data\n" + juce::File (files[0]).getFileName()
                                                + ": not a .layra file (only mapping files can be dropped here)", this);
}

juce::PopupMenu ContentComponent::recent_files_menu() const
{
    juce::PopupMenu menu;
    const auto& files = session.getRecentFiles();

    if (files.isEmpty())
        return menu;

    const auto current = session.getFileState (session.getMode()).file;
    menu.addSectionHeader ("Recent Files");

    for (int i = 0; i < files.size(); ++i)
    {
        const auto& file = files.getReference (i);
        juce::PopupMenu::Item item (file.getFileName() + "  (" + shownFolder (file.getParentDirectory()) + ")");
        item.itemID = i + 1;
        item.isTicked = file == current;
        item.isEnabled = file.existsAsFile();
        menu.addItem (item);
    }

    menu.addSeparator();
    menu.addItem (clearRecentFilesId, "Clear Recent Files");
    return menu;
}

void ContentComponent::show_recent_files()
{
    auto menu = recent_files_menu();

    if (menu.getNumItems() == 0)
        return;

    show_panel_menu (std::move (menu),
                     [] (ContentComponent& c)
                     {
                         return juce::PopupMenu::Options().withTargetComponent (&c.loadButton)
                                                          .withMinimumWidth (c.loadButton.getWidth())
                                                          .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards);
                     },
                     &ContentComponent::on_recent_chosen);
}

void ContentComponent::show_panel_menu (juce::PopupMenu menu, std::function<juce::PopupMenu::Options (ContentComponent&)> optionsFor,
                                        void (ContentComponent::*chosen) (int))
{
    // In the panel's look, and so inside the window, as the selectors' lists; shown once the
    // click that asked for it has been handled, as the selectors show theirs.
    menu.setLookAndFeel (&lookAndFeel);
    PickingComboBox::noteListOpened();

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ContentComponent> (this), menu, optionsFor, chosen] () mutable
    {
        if (safe == nullptr)
        {
            PickingComboBox::noteListClosed();
            return;
        }

        menu.showMenuAsync (optionsFor (*safe),
                            [safe, chosen] (int result)
                            {
                                if (auto* c = safe.getComponent())
                                    (c->*chosen) (result);
                                else
                                    PickingComboBox::noteListClosed();
                            });
    });
}

void ContentComponent::on_recent_chosen (int menuResult)
{
    PickingComboBox::noteListClosed();

    if (menuResult <= 0)
        return;

    if (menuResult == clearRecentFilesId)
    {
        session.clearRecentFiles();
    }
    else if (juce::isPositiveAndBelow (menuResult - 1, session.getRecentFiles().size()))
    {
        const auto file = session.getRecentFiles()[menuResult - 1];

        if (file.existsAsFile())
            load_mapping_file (file);
        else
            session.forgetRecentFile (file);
    }

    update_marks();
}

void ContentComponent::on_firmware_upgrade()
{
    orvex::runFirmwareUpgradeWizard (session.isExtenderView() ? orvex::zantorXPlus : orvex::zantorMPlus, this, true, true);
}
