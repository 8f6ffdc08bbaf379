// A dialog reaches the screen once, at its final size and place; the port chooser's
// "Connect" takes the port the moment it is clicked and never closes the chooser without one.

#include <gtest/gtest.h>

#include "PanelTestHelpers.h"

#include "ports/MidiPorts.h"
#include "ports/VirtualMidiBus.h"
#include "panels/DeviceSelectComponent.h"
#include "panels/DialogOwner.h"

TEST (DialogPlace, CentredOnItsOwnerWithItsFrameInsideTheWorkArea)
{
    struct Row
    {
        const char* what;
        juce::Point<int> ownerCentre;
        juce::Rectangle<int> workArea;
        juce::Rectangle<int> dialog;   // without the frame
    };

    const juce::Point<int> size (300, 200);
    const juce::BorderSize<int> frame (30, 2, 2, 2);   // outer size 304 x 232

    const Row rows[] = {
        { "room to spare: centred on the owner", { 640, 400 }, { 0, 0, 1280, 800 }, { 490, 300, 300, 200 } },
        { "owner near the right edge: moved left", { 1200, 400 }, { 0, 0, 1280, 800 }, { 978, 300, 300, 200 } },
        { "owner near the top: the title bar stays on the screen", { 640, 50 }, { 0, 0, 1280, 800 }, { 490, 30, 300, 200 } },
        { "a panel takes the top 40 pixels", { 640, 50 }, { 0, 40, 1280, 760 }, { 490, 70, 300, 200 } },
        { "owner near the bottom left", { 20, 790 }, { 0, 0, 1280, 800 }, { 2, 598, 300, 200 } },
        { "a second screen to the right", { 1500, 400 }, { 1280, 0, 1024, 768 }, { 1350, 300, 300, 200 } },
        { "a screen smaller than the dialog: its top left corner stays on it", { 100, 100 }, { 10, 20, 200, 150 }, { 12, 50, 300, 200 } },
        { "no work area known: centred", { 100, 100 }, {}, { -50, 0, 300, 200 } },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        EXPECT_EQ (placeDialog (size, frame, r.ownerCentre, r.workArea), r.dialog);
    }
}

namespace
{
    // A component of a fixed size, as the port chooser is.
    struct Content final : juce::Component
    {
        Content() { setSize (300, 200); }
        void resized() override { ++layouts; }
        int layouts = 0;
    };
}

TEST (DialogPlace, MadeOffTheDesktopAtItsContentsSize)
{
    for (bool nativeTitleBar : { true, false })
    {
        SCOPED_TRACE (nativeTitleBar ? "system title bar" : "own title bar");
        Content content;
        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = "Select your device";
        options.content.setNonOwned (&content);
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = nativeTitleBar;
        options.resizable = false;

        auto dialog = makeDialogWindow (options);

        // Not on the screen before it has its size and place (on Windows its window exists
        // already, hidden, as the toolkit's own dialogs make theirs).
       #if JUCE_WINDOWS
        EXPECT_TRUE (dialog->isOnDesktop());
       #else
        EXPECT_FALSE (dialog->isOnDesktop());
       #endif
        EXPECT_FALSE (dialog->isVisible());
        EXPECT_EQ (dialog->getName(), "Select your device");
        EXPECT_EQ (dialog->getContentComponent(), &content);

        // With the system's title bar the window is the content, exactly; with its own, the
        // content sits below the title bar it draws, at its own size.
        EXPECT_EQ (content.getLocalBounds(), juce::Rectangle<int> (300, 200));
        if (nativeTitleBar)
        {
            EXPECT_EQ (dialog->getLocalBounds(), juce::Rectangle<int> (300, 200));
            EXPECT_EQ (content.getPosition(), juce::Point<int> (0, 0));
        }
        else
        {
            EXPECT_EQ (content.getBounds(), dialog->getLocalBounds().withTrimmedTop (dialog->getTitleBarHeight()).reduced (1));
        }

        // Escape and the close button hide it, which ends its modal state.
        dialog->setVisible (true);
        EXPECT_TRUE (static_cast<juce::Component&> (*dialog).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (dialog->isVisible());
        dialog->setVisible (true);
        dialog->closeButtonPressed();
        EXPECT_FALSE (dialog->isVisible());
        dialog->clearContentComponent();
    }
}

namespace
{
    struct Result final : juce::ModalComponentManager::Callback
    {
        int* out;
        explicit Result (int* o) : out (o) {}
        void modalStateFinished (int r) override { *out = r; }
    };
}

TEST (UnitPortChooser, ConnectTakesThePortBeforeTheChooserClosesAndNeverClosesWithoutOne)
{
    struct Row
    {
        const char* what;
        juce::StringArray outputs;
        bool enabled;                  // "Connect"
        const char* taken;             // what onConfirm got, nullptr when it was not called
    };

    const Row rows[] = {
        { "the virtual unit", { "Some Synth", "Zantor M+ (virtual)" }, true, "Zantor M+ (virtual)" },
        { "no unit port: nothing to take", { "Some Synth" }, false, nullptr },
        { "no port at all", {}, false, nullptr },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        auto bus = std::make_shared<VirtualMidiBus>();
        for (auto& name : r.outputs)
            bus->addOutputPort (name, nullptr);
        MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<VirtualMidiBus>(), bus));

        juce::DialogWindow window ("Select your device", juce::Colours::grey, true, false);
        DeviceSelectComponent chooser;
        window.setContentNonOwned (&chooser, true);
        window.setVisible (true);

        int result = -1;
        juce::StringArray taken;
        bool modalWhenTaken = false;
        chooser.onConfirm = [&] (const juce::String& port)
        {
            taken.add (port);
            modalWhenTaken = window.isCurrentlyModal();
        };

        window.enterModalState (false, new Result (&result), false);
        EXPECT_EQ (chooser.connectButton.isEnabled(), r.enabled);

        // A click, and a click that reaches the button's listener however the button looks.
        chooser.connectButton.triggerClick();
        pumpMessages (30);
        if (r.taken == nullptr)
        {
            chooser.buttonClicked (&chooser.connectButton);
            pumpMessages (30);
        }

        if (r.taken != nullptr)
        {
            EXPECT_EQ (taken, juce::StringArray (r.taken));
            EXPECT_TRUE (modalWhenTaken) << "the port was taken only after the chooser had closed";
            EXPECT_EQ (chooser.getSelectedDeviceName(), r.taken);
            EXPECT_EQ (result, 1);
        }
        else
        {
            EXPECT_TRUE (taken.isEmpty());
            EXPECT_EQ (result, -1) << "Connect closed the chooser without a port";
            EXPECT_TRUE (window.isCurrentlyModal());
            window.exitModalState (0);
            pumpMessages (30);
        }

        window.clearContentComponent();
        MidiPorts::set (nullptr);
    }
}
