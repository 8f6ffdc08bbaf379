#include "FirmwareUpgradeComponent.h"
#include "FirmwareChoosers.h"
#include "firmware/FirmwareServer.h"

#include "firmware/HttpFetch.h"
#include "firmware/ImageCheck.h"

#include "panels/UserDialogs.h"
#include "model/SafeFiles.h"

namespace orvex
{
    namespace
    {
        bool acquisitionRunning = false;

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
            const auto result = fetchFirmwareCatalogue (wizard.getIdentifiedModel(), catalogue,
                                                        [&wizard] { return wizard.isCloseRequested(); });

            if (wizard.isCloseRequested())
                return false;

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
            const auto previousFile = wizard.getFirmwareFileRef();
            wizard.getFirmwareFileRef() = temporary.getFile();

            // The file arrives on a thread of its own while the window keeps answering; a
            // close request cancels it. Nothing larger than the unit takes is received.
            const auto url = chooser.getSelectedFirmwareUrl();
            HttpRequest request;
            request.address = url.toString (true);
            request.maxBytes = (juce::int64) imageSizeLimit - 1;
            request.timeoutMs = catalogueTimeoutMs;

            const auto reply = request.address.isEmpty() ? HttpReply()
                                                     : performHttpRequestResponsively (request, [&wizard] { return wizard.isCloseRequested(); });

            if (reply.outcome == HttpReply::Outcome::cancelled)
            {
                wizard.getFirmwareFileRef() = previousFile;
                return false;
            }

            // Only a whole image the unit takes, named for this model, is written: the same
            // name check a local file passes.
            const bool failed = ! isFirmwareImage (reply, url.getFileName(), wizard.getOrCreateLink().getModel())
                             || SafeFiles::writeFile (temporary.getFile(), reply.body.getData(), reply.body.getSize()).failed();

            if (failed)
            {
                // The next file chooser starts where the one before did, not at a deleted
                // temporary file.
                wizard.getFirmwareFileRef() = previousFile;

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
