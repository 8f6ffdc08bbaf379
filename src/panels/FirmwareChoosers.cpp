/*
 * Lets the user pick one entry of a firmware catalogue and ends the surrounding dialog with the
 * answer. List rows follow the catalogue's child order, so the selected index is also the index
 * used for the URL lookup. The caller reads the selection after the dialog has closed, so this
 * component must outlive it.
 */
#include "FirmwareChoosers.h"
#include "DeviceSelectComponent.h"

#include "firmware/UpgradeWizard.h"

namespace orvex
{
    FirmwareSelectComponent::FirmwareSelectComponent (juce::ValueTree c)
        : cancelButton ("Cancel"), okButton ("OK"), catalogue (std::move (c))
    {
        setName ("DeviceSelectComponent");
        addAndMakeVisible (cancelButton);
        addAndMakeVisible (okButton);
        addAndMakeVisible (versionList);

        // Item ids start at 1 because a ComboBox reserves id 0 for "nothing selected": child 0
        // gets id 1 but keeps index 0.
        for (int i = 0; i < catalogue.getNumChildren(); ++i)
            versionList.addItem (getCatalogueEntryText (catalogue, i), i + 1);

        versionList.setSelectedItemIndex (0, juce::sendNotificationAsync);

        cancelButton.addListener (this);
        okButton.addListener (this);
        setSize (300, 200);
    }

    FirmwareSelectComponent::~FirmwareSelectComponent() = default;

    juce::URL FirmwareSelectComponent::getSelectedFirmwareUrl() const
    {
        return getCatalogueFirmwareUrl (catalogue, versionList.getSelectedItemIndex());
    }

    void FirmwareSelectComponent::resized()
    {
        ::layOutChooser (*this, versionList, okButton, cancelButton);
    }

    void FirmwareSelectComponent::buttonClicked (juce::Button* button)
    {
        auto* dialog = findParentComponentOfClass<juce::DialogWindow>();

        if (dialog == nullptr)
            return;

        if (button == &cancelButton)
            dialog->closeButtonPressed();
        else if (button == &okButton)
            dialog->exitModalState (1);
    }
}
