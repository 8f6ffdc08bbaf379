#pragma once

// One press of "Load Firmware" in server mode against a test server, and the checks of
// where it ended: shared by the server-fault and the HTTPS rows.

#include "ScriptedDialogs.h"

#include "panels/FirmwareChoosers.h"
#include "panels/FirmwareUpgradeComponent.h"
#include "firmware/UpgradeWizard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

// What the wizard ends with.
enum class AcquisitionEnd { imageLoaded, downloadFailure, fileChooser };

// The version chooser takes the entry at `version`; the manual path's file chooser is
// cancelled. Returns the time the press took, in milliseconds.
inline double pressLoadFirmwareAndCheck (ScriptedDialogs& dialogs, const juce::String& rowName, int version,
                                         AcquisitionEnd ends, const juce::MemoryBlock& image)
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
    std::cout << "[ row ] " << rowName << ": " << juce::roundToInt (elapsed) << " ms" << std::endl;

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
            EXPECT_EQ (imageSize, 0u);
            EXPECT_EQ (wizard.getCurrentStep(), 2);
            break;
        case AcquisitionEnd::fileChooser:
            EXPECT_EQ (dialogs.last()->kind, "open");
            EXPECT_EQ (dialogs.count ("box") + dialogs.count ("async box"), 0);
            EXPECT_EQ (imageSize, 0u);
            break;
    }

    // No temporary file is left behind.
    EXPECT_FALSE (wizard.getFirmwareFileRef().existsAsFile());
    EXPECT_FALSE (orvex::isAcquisitionRunning());
    return elapsed;
}
