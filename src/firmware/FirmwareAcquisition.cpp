#include "FirmwareUpgradeComponent.h"
#include "FirmwareChoosers.h"
#include "FirmwareServer.h"

#include "editor/UserDialogs.h"

namespace orvex
{
    namespace
    {
        bool acquisitionRunning = false;

        // What a server sends instead of a firmware image when something is wrong: a web
        // page or an XML document.
        bool looksLikeAPage (const juce::File& file)
        {
            juce::FileInputStream in (file);
            juce::MemoryBlock head;
            in.readIntoMemoryBlock (head, 64);
            const auto start = juce::String::createStringFromData (head.getData(), (int) head.getSize()).trimStart().toLowerCase();

            for (auto* marker : { "<!doctype", "<html", "<?xml", "<head", "<body", "<firmwares" })
                if (start.startsWith (marker))
                    return true;

            return false;
        }

        // Finishes a successful acquisition: the image goes into the link object.
        void useImage (FirmwareUpgradeComponent& wizard, const juce::File& file)
        {
            wizard.getOrCreateLink().loadFile (file);
            wizard.setStep (3);
            wizard.setConnectAndEraseEnabled (false);
        }

        // Server mode: catalogue, version list, download. Returns whether the manual path
        // should follow.
        bool acquireFromServer (FirmwareUpgradeComponent& wizard)
        {
            auto& catalogue = wizard.getCatalogue();
            catalogue = juce::ValueTree ("firmwares");
            const auto result = fetchFirmwareCatalogue (wizard.getIdentifiedModel(), catalogue);

            if (catalogue.getNumChildren() == 0)
                return true; // every fetch failure: straight to the file chooser

            if (result.failed())
            {
                UserDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Firmware Upgrade",
                                                        result.getErrorMessage(), &wizard);
                return false;
            }

            FirmwareSelectComponent chooser (catalogue);

            if (wizard.runChooser (chooser, "Firmware Version") != 1)
                return false;

            juce::TemporaryFile temporary;
            wizard.getFirmwareFileRef() = temporary.getFile();

            auto task = chooser.getSelectedFirmwareUrl().downloadToFile (temporary.getFile(), juce::URL::DownloadTaskOptions());

            // The message loop keeps running while the file arrives.
            while (task != nullptr && ! task->isFinished())
                juce::MessageManager::getInstance()->runDispatchLoopUntil (32);

            // A server that answers with an error page has not delivered a firmware file;
            // nor has a download shorter than announced, a page, or the image of another
            // model (the same check a local file passes).
            const bool failed = task == nullptr || task->hadError()
                             || (task->statusCode() != 0 && (task->statusCode() < 200 || task->statusCode() > 299))
                             || (task->getTotalLength() >= 0 && task->getLengthDownloaded() != task->getTotalLength())
                             || looksLikeAPage (temporary.getFile())
                             || ! firmwareFileMatchesModel (chooser.getSelectedFirmwareUrl().getFileName().toLowerCase().trim(),
                                                            wizard.getOrCreateLink().getModel());

            if (failed)
            {
                if (catalogue.getNumChildren() > 0)
                {
                    UserDialogs::get().showMessageBox (juce::MessageBoxIconType::WarningIcon, "Firmware Donwload",
                                                       "Could not download firmware file", &wizard);
                    return false;
                }

                return true;
            }

            useImage (wizard, temporary.getFile());
            return false;
        }
    }

    bool isAcquisitionRunning() { return acquisitionRunning; }

    void runFirmwareAcquisition (FirmwareUpgradeComponent& wizard)
    {
        if (acquisitionRunning)
            return;

        wizard.setStep (2);
        wizard.setConnectAndEraseEnabled (false);
        auto& link = wizard.getOrCreateLink();

        acquisitionRunning = true;
        const struct Done { ~Done() { acquisitionRunning = false; } } done;

        if (wizard.isServerMode() && ! acquireFromServer (wizard))
            return;

        const auto file = UserDialogs::get().chooseFileToOpen ("Choose The Firmware File", wizard.getFirmwareFileRef(), "*.bin");

        if (file == juce::File())
            return;

        wizard.getFirmwareFileRef() = file;

        if (! firmwareFileMatchesModel (file.getFileName().toLowerCase().trim(), link.getModel()))
        {
            UserDialogs::get().showMessageBox (juce::MessageBoxIconType::WarningIcon, "Load File",
                                               "Not the matching firmware!", &wizard);
            return;
        }

        useImage (wizard, file);
    }
}
