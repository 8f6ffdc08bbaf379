#pragma once

// One press of "Load Firmware" in server mode against a test server, and the checks of
// where it ended: shared by the server-fault and the HTTPS rows.

#include "ScriptedDialogs.h"

#include "panels/FirmwareChoosers.h"
#include "panels/FirmwareUpgradeComponent.h"
#include "firmware/UpgradeWizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>

// What the wizard ends with: the image in the link; the download's failure box with its
// reason; or, when there is no catalogue to choose from, a box saying why and then the
// file chooser.
enum class AcquisitionEnd { imageLoaded, downloadFailure, fileChooser };

// The version chooser takes the entry at `version`; the manual path's file chooser is
// cancelled. A failure's box names its reason: `why` is part of it. Returns the time the
// press took, in milliseconds.
inline double pressLoadFirmwareAndCheck (ScriptedDialogs& dialogs, const juce::String& rowName, int version,
                                         AcquisitionEnd ends, const juce::MemoryBlock& image, const juce::String& why = {})
{
    dialogs.onModal = [version] (juce::Component& content, const juce::String&)
    {
        auto* chooser = dynamic_cast<orvex::FirmwareSelectComponent*> (&content);

        if (chooser == nullptr)
            return 0;

        chooser->versionList.setSelectedItemIndex (version, juce::dontSendNotification);
        return 1;
    };
    dialogs.fileToOpen = juce::File();

    orvex::FirmwareUpgradeComponent wizard (156, true);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    wizard.loadFirmwareClicked();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    std::cout << "[ row ] " << rowName << ": " << juce::roundToInt (elapsed) << " ms";
    for (auto& shown : dialogs.shown)
        if (shown.kind.endsWith ("box"))
            std::cout << " | " << shown.title << ": " << shown.message.replace ("\n", " / ");
    std::cout << std::endl;

    EXPECT_NE (dialogs.last(), nullptr);

    if (dialogs.last() == nullptr)
        return elapsed;

    const auto imageSize = wizard.getLink() != nullptr ? wizard.getLink()->getImageSize() : 0u;

    switch (ends)
    {
        case AcquisitionEnd::imageLoaded:
            EXPECT_EQ (imageSize, (juce::uint32) image.getSize());
            if (imageSize == (juce::uint32) image.getSize())
                EXPECT_EQ (std::memcmp (wizard.getLink()->getImageData(), image.getData(), image.getSize()), 0);
            EXPECT_EQ (wizard.getCurrentStep(), 3);
            break;
        case AcquisitionEnd::downloadFailure:
            EXPECT_EQ (dialogs.last()->title, "Firmware Donwload");
            EXPECT_EQ (dialogs.last()->message.upToFirstOccurrenceOf ("\n", false, false), "Could not download firmware file");
            EXPECT_NE (dialogs.last()->message.fromFirstOccurrenceOf ("\n", false, false), "") << "no reason given";
            EXPECT_TRUE (dialogs.last()->message.fromFirstOccurrenceOf ("\n", false, false).contains (why))
                << "the reason is not \"" << why << "\": " << dialogs.last()->message;
            EXPECT_EQ (imageSize, 0u);
            EXPECT_EQ (wizard.getCurrentStep(), 2);
            break;
        case AcquisitionEnd::fileChooser:
        {
            // One box, the reason on its second line, then the file chooser.
            EXPECT_EQ (dialogs.last()->kind, "open");
            EXPECT_EQ (dialogs.count ("box"), 1);
            EXPECT_EQ (dialogs.count ("async box"), 0);
            const auto box = std::find_if (dialogs.shown.begin(), dialogs.shown.end(), [] (auto& s) { return s.kind == "box"; });

            if (box != dialogs.shown.end())
            {
                EXPECT_EQ (box->title, "Firmware Upgrade");
                EXPECT_EQ (box->icon, juce::MessageBoxIconType::WarningIcon);
                const auto reason = box->message.fromFirstOccurrenceOf ("\n", false, false);
                EXPECT_NE (reason, "") << "no reason given: " << box->message;
                EXPECT_TRUE (reason.contains (why)) << "the reason is not \"" << why << "\": " << box->message;
            }

            EXPECT_EQ (imageSize, 0u);
            break;
        }
    }

    // No temporary file is left behind.
    EXPECT_FALSE (wizard.getFirmwareFileRef().existsAsFile());
    EXPECT_FALSE (wizard.getWizard().isAcquisitionRunning());
    return elapsed;
}
