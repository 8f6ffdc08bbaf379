#include "UpgradeWizard.h"

#include "firmware/FirmwareServer.h"
#include "firmware/HttpFetch.h"
#include "firmware/ImageCheck.h"
#include "document/ProductInfo.h"
#include "document/SafeFiles.h"

#include <juce_events/juce_events.h>

namespace orvex
{
    namespace
    {
        const char* const wizardTitle = "Firmware Upgrade";
        const char* const closesAfterWrite = " - the wizard closes when the write ends";
    }

    juce::String getMakerWebAddress()  { return ProductInfo::makerWebAddress; }

    juce::URL getCatalogueFirmwareUrl (const juce::ValueTree& catalogue, int index)
    {
        if (! juce::isPositiveAndBelow (index, catalogue.getNumChildren()))
            return {};

        return getFirmwareFileUrl (catalogue.getChild (index).getProperty ("fw").toString());
    }

    namespace
    {
        // A part of a version list line: every line break or other control character the
        // server put in it shown as a space, and a part longer than the limit cut short,
        // its end shown as an ellipsis, so that no line makes the list as wide as the screen.
        juce::String shownPart (const juce::String& text, int limit)
        {
            auto part = text;

            if (text.getCharPointer().lengthUpTo ((size_t) limit + 1) > (size_t) limit)
                part = text.substring (0, limit - 1) + juce::String::charToString ((juce::juce_wchar) 0x2026);

            juce::String shown;

            for (auto p = part.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;
                shown += (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029) ? juce::juce_wchar (' ') : c;
            }

            return shown;
        }
    }

    juce::String getCatalogueEntryText (const juce::ValueTree& catalogue, int index)
    {
        const auto entry = catalogue.getChild (index);
        return shownPart (entry.getProperty ("name").toString(), maxShownNameLength) + " v"
             + shownPart (entry.getProperty ("version").toString(), maxShownVersionLength);
    }

    //==============================================================================
    // Marks a step as running; a close requested meanwhile happens once the last running
    // step has returned.
    struct UpgradeWizard::BusyScope
    {
        explicit BusyScope (UpgradeWizard& w) : wizard (w)
        {
            if (wizard.runningHandlers++ == 0)
                wizard.changed();
        }

        ~BusyScope()
        {
            if (--wizard.runningHandlers > 0)
                return;

            wizard.changed();

            if (wizard.pendingClose != nullptr)
            {
                auto closeNow = std::move (wizard.pendingClose);
                wizard.pendingClose = nullptr;
                juce::MessageManager::callAsync (std::move (closeNow));
            }
        }

        UpgradeWizard& wizard;
    };

    //==============================================================================
    UpgradeWizard::UpgradeWizard (ModelId caller, bool server, WizardPrompts& p)
        : prompts (p), serverMode (server), initialServerMode (server),
          model (caller), callerModel (caller), identifiedModel (caller)
    {
        if (serverMode)
            catalogue = juce::ValueTree ("firmwares");
    }

    UpgradeWizard::~UpgradeWizard()
    {
        sendResetBroadcast();
    }

    juce::String UpgradeWizard::getStepName (int step, bool server)
    {
        switch (step)
        {
            case 0: return "Connect";
            case 1: return "Erase";
            case 2: return "Activate";
            case 3: return server ? "Select Version" : "Load File";
            case 4: return "Upgrade";
            default: return "Invalid Step";
        }
    }

    juce::String UpgradeWizard::getStepInstructions (int step, bool server)
    {
        const auto name = getStepName (step, server);

        switch (step)
        {
            case 0: return "Please connect your Orvex device and click \"" + name + "\" button to create the connection.";
            case 1: return "Click \"" + name + "\" button to enter into \"Firmware upgrade mode\".";
            case 2: return "Click \"" + name + "\" button to activate the \"Firmware upgrade mode\".";
            case 3:
                if (server)
                    return "Click \"Select Version\", the process will automatically search for the most up to date firmware for your device at our website.";
                return "Download the latest firmware on \"" + getMakerWebAddress() + "\", then click the \"Load File\" button to browse the firmware file.";
            case 4: return "Click \"" + name + "\" to start the file upload process.";
            default: return {};
        }
    }

    //==============================================================================
    // The one rule for the step buttons: the steps up to the one after the last completed
    // step take clicks, less those a running step has locked.
    bool UpgradeWizard::isStepEnabled (int step) const
    {
        const int count = currentStep == -1 ? 1 : currentStep + 2;
        return juce::isPositiveAndBelow (step, numSteps) && step < count && (locked & (1 << step)) == 0;
    }

    void UpgradeWizard::setStep (int n, int lockedSteps)
    {
        {
            const juce::ScopedLock sl (progressLock);
            currentStep = juce::jlimit (-1, numSteps - 1, n);
            progress = n < 0 ? 0.0 : (double) (currentStep + 1) / (double) numSteps;
        }

        lockSteps (lockedSteps);
    }

    void UpgradeWizard::lockSteps (int lockedSteps)
    {
        locked = lockedSteps;
        changed();
    }

    void UpgradeWizard::changed()
    {
        if (onChange != nullptr)
            onChange();
    }

    void UpgradeWizard::setTitle (const juce::String& newTitle)
    {
        title = newTitle;
        changed();
    }

    void UpgradeWizard::setTitleSuffix (const juce::String& text)
    {
        setTitle (text.isNotEmpty() ? juce::String (wizardTitle) + ": " + text : juce::String (wizardTitle));
    }

    // The title names both keys' states: T alone used to drop the " [M]" of a wizard still
    // in manual mode.
    void UpgradeWizard::toggleForceModel()
    {
        forceModel = ! forceModel;
        setTitle (juce::String (wizardTitle) + (forceModel ? "." : "") + (serverMode ? "" : " [M]"));
    }

    void UpgradeWizard::toggleServerMode()
    {
        serverMode = ! serverMode;
        setTitle (juce::String (wizardTitle) + (forceModel ? "." : "") + (serverMode ? "" : " [M]"));
    }

    void UpgradeWizard::setStatusText (const juce::String& text)
    {
        statusText = text.upToFirstOccurrenceOf (closesAfterWrite, false, false);

        if (writing && pendingClose != nullptr)
            statusText << closesAfterWrite;

        changed();
    }

    void UpgradeWizard::setUpgradeProgress (int done, int total)
    {
        // The last block carries padding past the image's end: the bar stops at full.
        progress = total > 0 ? 0.8 + 0.2 * juce::jlimit (0.0, 1.0, (double) done / (double) total) : 0.8;
    }

    void UpgradeWizard::requestClose (std::function<void()> closeNow)
    {
        if (isBusy())
        {
            pendingClose = std::move (closeNow);

            if (writing)
                setStatusText (statusText);
        }
        else if (closeNow != nullptr)
            closeNow();
    }

    MidiInputHandler& UpgradeWizard::getOrCreateLink()
    {
        if (link == nullptr)
            link = std::make_unique<MidiInputHandler> (static_cast<UpgradeObserver&> (*this), model);

        return *link;
    }

    //==============================================================================
    void UpgradeWizard::stepClicked (int step)
    {
        // While a step runs (its waits keep the message loop going), the steps take no
        // further clicks.
        if (isBusy())
            return;

        switch (step)
        {
            case 0: connectClicked(); break;
            case 1: eraseClicked(); break;
            case 2: activateClicked(); break;
            case 3: loadFirmwareClicked(); break;
            case 4: upgradeClicked(); break;
            default: break;
        }
    }

    void UpgradeWizard::connectClicked()
    {
        BusyScope busy (*this);

        serverMode = initialServerMode;
        connectDeviceName = {};
        setStep (-1);

        for (int attempt = 1; attempt <= 5; ++attempt)
        {
            if (! getMidiDeviceNames (false).isEmpty())
                break;

            prompts.wait (1000, true);

            if (isCloseRequested())
                break;

            setTitleSuffix (juce::String::formatted ("(%d)", attempt));
        }

        // A close asked for while the step waited: no chooser opens any more.
        juce::String name;

        if (isCloseRequested() || ! prompts.choosePort (name))
        {
            setTitleSuffix ({});
            return;
        }

        connectDeviceName = name;
        model = identifiedModel = identifyModel (name);

        if (! isKnownModel (model) && forceModel)
            model = identifiedModel = callerModel;

        if (isKnownModel (model) || forceModel)
        {
            setTitleSuffix (getModelName (model));
            setStep (0);
            return;
        }

        prompts.tell (WizardPrompts::Box::info, wizardTitle,
                      name.containsWholeWordIgnoreCase (upgradeModePortWords)
                          ? "It looks like your device is already in firmware upgrade mode. \nPlease turn off and turn on the device and try again."
                          : "This device is not able to be upgraded by this software.");
    }

    void UpgradeWizard::eraseClicked()
    {
        BusyScope busy (*this);

        // A second click (a double click, one that waited while the first erase ran) can
        // find the unit already restarted and its port gone: say so and keep the step.
        if (! getMidiDeviceNames (true).contains (connectDeviceName))
        {
            prompts.tell (WizardPrompts::Box::warning, "Step 2",
                          "The port \"" + connectDeviceName + "\" is gone. If the unit has restarted into "
                          "its upgrade mode, go on with Activate; otherwise Connect again.");
            return;
        }

        setStep (0);

        auto port = MidiPorts::get().openOutput (connectDeviceName);

        if (port == nullptr)
            return;

        const auto request = createUpgradeModeRequest (model, 9);
        port->sendMessageNow (request);
        port->sendMessageNow (request);

        setStep (1);
        prompts.wait (1300, false);
        port.reset();
    }

    void UpgradeWizard::activateClicked()
    {
        BusyScope busy (*this);

        setStep (1);
        prompts.wait (500, false);
        getOrCreateLink();
        lockSteps (Lock::connectAndErase);

        juce::String name;

        if (isCloseRequested() || ! prompts.choosePort (name))
            return setStep (1);

        upgradeDeviceName = name;

        if (! forceModel && ! name.containsWholeWordIgnoreCase (upgradeModePortWords))
        {
            prompts.tell (WizardPrompts::Box::warning, "Step 3", "Please select the unit \"Orvex firmware upgrade\"");
            return setStep (1);
        }

        link->openDevices (upgradeDeviceName);

        if (link->isOpen())
            return setStep (2, Lock::connect);

        prompts.tell (WizardPrompts::Box::info, "Midi Device", "Could not open the selected MIDI input device: " + name);
        setStep (1);
    }

    void UpgradeWizard::loadFirmwareClicked()
    {
        BusyScope busy (*this);
        runAcquisition();
    }

    void UpgradeWizard::upgradeClicked()
    {
        BusyScope busy (*this);

        setStep (3, Lock::all);
        getOrCreateLink();

        writing = true;
        const auto result = link->runUpgrade();
        writing = false;
        link->closeDevices();
        prompts.wait (800, false);
        setStatusText (wizardTitle);

        if (result.wasOk())
        {
            prompts.tell (WizardPrompts::Box::info, "Firmware Upgrade Success", "Your firmware has been upgraded!");
            prompts.wait (600, false);
            setStep (4);
        }
        else
        {
            prompts.tell (WizardPrompts::Box::warning, "Firmware Upgrade Error", result.getErrorMessage());
        }

        prompts.wait (300, false);
        lockSteps (Lock::none);
        setStep (-1);
        prompts.wait (600, false);
        connectDeviceName = {};
        upgradeDeviceName = {};
        setStatusText (wizardTitle);
    }

    //==============================================================================
    // The firmware acquisition of the fourth step: from the server catalogue or a local
    // file, into the link object.
    void UpgradeWizard::runAcquisition()
    {
        if (acquisitionRunning)
            return;

        setStep (2, Lock::connectAndErase);
        auto& handler = getOrCreateLink();

        acquisitionRunning = true;
        const struct Done { bool& running; ~Done() { running = false; } } done { acquisitionRunning };

        if (serverMode && ! acquireFromServer())
            return;

        const auto file = prompts.chooseFile ("Choose The Firmware File", firmwareFile, "*.bin");

        if (file == juce::File())
            return;

        firmwareFile = file;

        if (! firmwareFileMatchesModel (file.getFileName().toLowerCase().trim(), handler.getModel()))
        {
            prompts.tell (WizardPrompts::Box::warning, "Load File", "Not the matching firmware!");
            return;
        }

        useImage (file);
    }

    void UpgradeWizard::useImage (const juce::File& file)
    {
        getOrCreateLink().loadFile (file);
        setStep (3, Lock::connectAndErase);
    }

    // Server mode: catalogue, version list, download. Returns whether the manual path
    // should follow.
    bool UpgradeWizard::acquireFromServer()
    {
        catalogue = juce::ValueTree ("firmwares");
        const auto result = fetchFirmwareCatalogue (identifiedModel, catalogue, [this] { return isCloseRequested(); });

        if (isCloseRequested())
            return false;

        // Every fetch failure: the reason, then the file chooser.
        if (catalogue.getNumChildren() == 0)
        {
            if (result.failed() && result.getErrorMessage() != fetchCancelledText)
                prompts.tell (WizardPrompts::Box::warning, wizardTitle,
                              result.getErrorMessage() + "\n\nChoose a firmware file on this computer instead.");

            return true;
        }

        if (result.failed())
        {
            prompts.tell (WizardPrompts::Box::plain, wizardTitle, result.getErrorMessage(), true);
            return false;
        }

        int chosen = -1;

        if (! prompts.chooseVersion (catalogue, chosen))
            return false;

        juce::TemporaryFile temporary;
        const auto previousFile = firmwareFile;
        firmwareFile = temporary.getFile();

        // Only a file of the server's folder, named for this model, is asked for.
        const auto fw = juce::isPositiveAndBelow (chosen, catalogue.getNumChildren())
                            ? catalogue.getChild (chosen).getProperty ("fw").toString() : juce::String();
        auto problem = catalogueFileProblem (fw);

        if (problem.isEmpty())
        {
            // The file arrives on a thread of its own while the window keeps answering; a
            // close request cancels it. Nothing larger than the unit takes is received.
            HttpRequest request;
            request.address = getCatalogueFirmwareUrl (catalogue, chosen).toString (true);
            request.maxBytes = (juce::int64) imageSizeLimit - 1;
            request.timeoutMs = catalogueTimeoutMs;

            const auto reply = performHttpRequestResponsively (request, [this] { return isCloseRequested(); });

            if (reply.outcome == HttpReply::Outcome::cancelled)
            {
                firmwareFile = previousFile;
                return false;
            }

            // Only a whole image the unit takes, named for this model, is written: the same
            // name check a local file passes, of the catalogue's name and of the address
            // that finally answered.
            problem = firmwareImageProblem (reply, fw.trim().fromLastOccurrenceOf ("/", false, false), getOrCreateLink().getModel());

            if (problem.isEmpty())
                if (auto written = SafeFiles::writeFile (temporary.getFile(), reply.body.getData(), reply.body.getSize()); written.failed())
                    problem = "the file could not be kept: " + written.getErrorMessage();
        }

        if (problem.isNotEmpty())
        {
            // The next file chooser starts where the one before did, not at a deleted
            // temporary file. The program's text, and the reason on the line below it.
            firmwareFile = previousFile;
            prompts.tell (WizardPrompts::Box::warning, "Firmware Donwload", "Could not download firmware file\n" + problem);
            return false;
        }

        useImage (temporary.getFile());
        return false;
    }
}
