#include "EditorTestFixture.h"

#include "editor/AboutComponent.h"

#include "LayraAssets.h"

class EditorPanel : public EditorTest {};

TEST_F (EditorPanel, ChildrenAndLayout)
{
    auto& p = *panel;
    EXPECT_EQ (p.getWidth(), 1000);
    EXPECT_EQ (p.getHeight(), 576);

    // The unit's picture with its two views comes first, below everything added later.
    EXPECT_EQ (p.getChildComponent (0), &p.unit);
    EXPECT_EQ (p.unit.getBounds(), p.getLocalBounds());
    EXPECT_EQ (p.unit.getIndexOfChildComponent (&p.mixerSection), 0);
    EXPECT_EQ (p.unit.getIndexOfChildComponent (&p.controlSection), 1);

    struct Row { juce::Component* c; juce::Rectangle<int> bounds; };
    const Row rows[] = {
        { &p.protocolSelector, { 50, 481, 110, 22 } }, { &p.modeSelector, { 168, 481, 140, 22 } },
        { &p.protocolLabel, { 50, 463, 110, 22 } }, { &p.modeLabel, { 168, 463, 140, 22 } },
        { &p.typeField, { 50, 517, 110, 22 } }, { &p.channelField, { 168, 517, 140, 22 } },
        { &p.messageField, { 316, 517, 200, 22 } }, { &p.rotationField, { 524, 517, 140, 22 } },
        { &p.typeLabel, { 50, 499, 110, 22 } }, { &p.channelLabel, { 168, 499, 140, 22 } },
        { &p.messageLabel, { 316, 499, 200, 22 } }, { &p.rotationLabel, { 524, 499, 140, 22 } },
        { &p.connectButton, { 325, 546, 94, 23 } },
        { &p.sendButton, { 431, 546, 94, 23 } }, { &p.loadButton, { 537, 546, 94, 23 } },
        { &p.saveButton, { 643, 546, 94, 23 } },
        { &p.mixerSection, { 0, 64, 786, 500 } }, { &p.controlSection, { 786, 22, 450, 576 } },
    };

    for (auto& r : rows)
        EXPECT_EQ (r.c->getBounds(), r.bounds) << r.c->getName();

    // "Firmware Upgrade" is as wide as its text needs at the others' size (at least 94),
    // the Learn button after it, both left of Connect.
    EXPECT_EQ (p.firmwareButton.getPosition(), juce::Point<int> (47, 546));
    EXPECT_GE (p.firmwareButton.getWidth(), 94);
    EXPECT_EQ (p.learnButton.getX(), p.firmwareButton.getRight() + 10);
    EXPECT_LT (p.learnButton.getRight(), p.connectButton.getX());

    EXPECT_EQ (p.protocolLabel.getText(), "Control Protocol");
    EXPECT_EQ (p.modeLabel.getText(), "Control Mode");
    EXPECT_EQ (p.messageLabel.getText(), "Message");
    EXPECT_EQ (p.typeLabel.getText(), "Msg Type");
    EXPECT_EQ (p.channelLabel.getText(), "Channel");
    EXPECT_EQ (p.rotationLabel.getText(), "Rotation Pattern");
    EXPECT_FALSE (p.rotationLabel.isVisible());
    EXPECT_FALSE (p.rotationField.isVisible());
    EXPECT_EQ (p.saveButton.getButtonText(), "Save File");
    EXPECT_EQ (p.loadButton.getButtonText(), "Load File");
    EXPECT_EQ (p.sendButton.getButtonText(), "Send Data");
    EXPECT_EQ (p.firmwareButton.getButtonText(), "Firmware Upgrade");
    EXPECT_EQ (p.connectButton.getButtonText(), "Connect");

    for (auto* field : { &p.messageField, &p.channelField, &p.typeField, &p.rotationField })
        EXPECT_FALSE (field->isEnabled()); // nothing is selected yet

    EXPECT_EQ (p.getSwitchArea(), juce::Rectangle<int> (201, 24, 430, 40));
    EXPECT_EQ (p.getLogoArea(), juce::Rectangle<int> (34, 24, 78, 25));
    EXPECT_EQ (selected(), nullptr);
    EXPECT_EQ (session().getJogPage(), 0);
    EXPECT_EQ (session().getJogDirection(), 0);
}

TEST_F (EditorPanel, ViewSwitchByKeysAndByThePicture)
{
    // What the unit is told it is: the header's model byte (0x1C the main unit, 0x21 the extender).
    const auto model = [this] { return session().transfer().header[4]; };
    EXPECT_EQ (model(), 0x1C);

    press ('X');
    EXPECT_TRUE (session().isExtenderView());
    EXPECT_EQ (panel->getWidth(), 786);
    EXPECT_FALSE (panel->controlSection.isVisible());
    EXPECT_EQ (session().getView().deviceModel(), 161);
    EXPECT_EQ (model(), 0x21);

    press ('M');
    EXPECT_FALSE (session().isExtenderView());
    EXPECT_EQ (panel->getWidth(), 1000);
    EXPECT_TRUE (panel->controlSection.isVisible());
    EXPECT_EQ (session().getView().deviceModel(), 156);
    EXPECT_EQ (model(), 0x1C);

    // A click on the switch picture toggles.
    auto switchPoint = panel->getSwitchArea().getCentre();
    auto event = [&] (juce::Point<int> pos)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos.toFloat(), {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &panel->unit, &panel->unit, juce::Time::getCurrentTime(), pos.toFloat(), juce::Time::getCurrentTime(), 1, false);
    };

    // The picture of the unit takes the pointer over the switch and the logo.
    auto& unit = panel->unit;
    unit.mouseDown (event (switchPoint));
    EXPECT_TRUE (session().isExtenderView());
    EXPECT_EQ (panel->getWidth(), 786);
    unit.mouseDown (event (switchPoint));
    EXPECT_FALSE (session().isExtenderView());

    // Tips: over the switch, over the logo, gone when the mouse leaves.
    unit.mouseMove (event (switchPoint));
    EXPECT_TRUE (panel->isSwitchHovered());
    auto image = panel->createComponentSnapshot ({ switchPoint.x, switchPoint.y - 10, 185, 20 }, false);
    EXPECT_NE (image.getPixelAt (2, 10), juce::Colour());

    unit.mouseMove (event (panel->getLogoArea().getCentre()));
    EXPECT_FALSE (panel->isSwitchHovered());
    EXPECT_TRUE (panel->isLogoHovered());

    unit.mouseExit (event ({ 500, 500 }));
    EXPECT_FALSE (panel->isLogoHovered());
    EXPECT_FALSE (panel->isSwitchHovered());

    // A click on the logo opens the About dialog.
    unit.mouseDown (event (panel->getLogoArea().getCentre()));
    ASSERT_NE (dialogs->last(), nullptr);
    EXPECT_EQ (dialogs->last()->kind, "async dialog");
    EXPECT_EQ (dialogs->last()->title, "About Zantor M+/X+ Layra");
    EXPECT_TRUE (dialogs->lastOptions.escapeCloses);
    EXPECT_FALSE (dialogs->lastOptions.nativeTitleBar);
    EXPECT_FALSE (dialogs->lastOptions.resizable);
    ASSERT_EQ (dialogs->asyncContents.size(), 1u);
    EXPECT_NE (dynamic_cast<AboutComponent*> (dialogs->asyncContents[0].get()), nullptr);

    press (juce::KeyPress::F1Key);
    EXPECT_EQ (dialogs->asyncContents.size(), 2u);
}

TEST_F (EditorPanel, KeysGoOnToTheWindowAfterThePanel)
{
    // Every key, handled or not, is passed on (so Escape reaches the main window).
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('X')));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('Q')));
}

TEST_F (EditorPanel, PaintsFrameBackgroundAndPictures)
{
    auto image = panel->createComponentSnapshot (panel->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colour (0xffeeeeee));   // panel fill
    EXPECT_EQ (image.getPixelAt (15, 40), juce::Colour (0xffc8c8c8));  // frame, left of the unit
    EXPECT_LT (image.getPixelAt (400, 300).getBrightness(), 0.5f);     // the dark unit
}

// The unit's picture is kept flattened over the frame, cut to the unit and packed: it
// draws the same pixels as the artwork drawn over the frame, in an eighth of the memory
// of the decoded artwork. The logo, shipped at one size only, is drawn at scale 1 as well.
TEST_F (EditorPanel, TheFlattenedPictureDrawsAsTheArtworkOverTheFrame)
{
    auto image = panel->createComponentSnapshot (panel->getLocalBounds());

    juce::Image expected (juce::Image::ARGB, 1000, 576, true);
    {
        juce::Graphics g (expected);
        panel->paintBackdrop (g, false);
        g.drawImageAt (juce::ImageFileFormat::loadFrom (LayraAssets::background_mplus_png, (size_t) LayraAssets::background_mplus_pngSize), 0, 0);
    }

    // Where no control lies over the picture: the lettering, the unit's rounded corners
    // and edges (half-transparent in the artwork) and the frame around them.
    const juce::Rectangle<int> areas[] = { { 785, 80, 85, 100 }, { 12, 440, 30, 27 }, { 972, 445, 16, 22 },
                                           { 12, 55, 185, 20 }, { 640, 55, 348, 20 } };
    for (auto area : areas)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << "," << y;

    EXPECT_LT (panel->getBackgroundPicture (false).getKeptBytes (false), (size_t) 1000 * 600 * 4 / 8);

    int logoPixels = 0;
    for (int y = 24; y < 49; ++y)
        for (int x = 34; x < 112; ++x)
            logoPixels += image.getPixelAt (x, y) != juce::Colour (0xffc8c8c8) ? 1 : 0;
    EXPECT_GT (logoPixels, 300);
}

// On a screen scaled by two the unit is drawn from the 2x picture, pixel for pixel, not
// from the 1x picture enlarged; only the shown view's picture is decoded.
TEST_F (EditorPanel, AtScaleTwoThePictureIsTheTwiceSizedArtwork)
{
    EXPECT_FALSE (panel->getBackgroundPicture (false).isDecoded (true));

    auto image = panel->createComponentSnapshot (panel->getLocalBounds(), true, 2.0f);
    ASSERT_EQ (image.getWidth(), 2000);
    ASSERT_EQ (image.getHeight(), 1152);

    const auto artwork = juce::ImageFileFormat::loadFrom (LayraAssets::background_mplus_2x_png, (size_t) LayraAssets::background_mplus_2x_pngSize);
    const auto small = juce::ImageFileFormat::loadFrom (LayraAssets::background_mplus_png, (size_t) LayraAssets::background_mplus_pngSize);
    ASSERT_EQ (artwork.getWidth(), 2000);
    const auto enlarged = small.rescaled (2000, 1200, juce::Graphics::highResamplingQuality);

    // The lettering beside the transport keys, where no control lies over the picture.
    int compared = 0, sameAsArtwork = 0, sameAsEnlarged = 0;
    for (int y = 170; y < 260; ++y)
        for (int x = 1580; x < 1740; ++x)
        {
            const auto a = artwork.getPixelAt (x, y);
            if (a.getAlpha() != 255)
                continue;

            ++compared;
            sameAsArtwork += image.getPixelAt (x, y) == a ? 1 : 0;
            sameAsEnlarged += image.getPixelAt (x, y) == enlarged.getPixelAt (x, y) ? 1 : 0;
        }

    ASSERT_GT (compared, 10000);
    EXPECT_EQ (sameAsArtwork, compared);
    EXPECT_LT (sameAsEnlarged, compared * 9 / 10);

    EXPECT_TRUE (panel->getBackgroundPicture (false).isDecoded (true));
    EXPECT_FALSE (panel->getBackgroundPicture (false).isDecoded (false));
    EXPECT_FALSE (panel->getBackgroundPicture (true).isDecoded (true)); // the extender is not shown
    EXPECT_FALSE (panel->getBackgroundPicture (true).isDecoded (false));
}

TEST_F (EditorPanel, TabStopsAreTheSelectorsFieldsAndCommandButtonsInReadingOrder)
{
    // Every stop is a visible, enabled selector, field or command button, in reading order;
    // the picture's controls are reached with the mouse or the arrow keys. The fields join
    // while a control is selected whose message can be edited.
    auto& p = *panel;
    using Stops = std::vector<juce::Component*>;
    const Stops commands { &p.firmwareButton, &p.learnButton, &p.monitorButton, &p.connectButton, &p.sendButton, &p.loadButton, &p.saveButton };
    const auto with = [&commands] (Stops first) { first.insert (first.end(), commands.begin(), commands.end()); return first; };

    struct Case { const char* what; ControlMode mode; int controlId; Stops expected; };
    const Case cases[] = {
        { "mackie, nothing selected", modeMackie, 0, with ({ &p.modeSelector }) },
        { "usrdef-mcp, nothing selected", modeUsrdefMcp, 0, with ({ &p.protocolSelector, &p.modeSelector }) },
        { "usrdef-mcp, a key", modeUsrdefMcp, 3,
          with ({ &p.protocolSelector, &p.modeSelector, &p.typeField, &p.channelField, &p.messageField }) },
        { "usrdef-mcp, an encoder", modeUsrdefMcp, 65,
          with ({ &p.protocolSelector, &p.modeSelector, &p.typeField, &p.channelField, &p.messageField, &p.rotationField }) },
        { "mackie, a fixed key selected", modeMackie, 3, with ({ &p.modeSelector }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        enterMode (c.mode);
        if (c.controlId != 0)
            click (c.controlId);
        else
            p.stabilize_controls();

        const auto stops = p.createKeyboardFocusTraverser()->getAllComponents (&p);
        EXPECT_EQ (stops, c.expected);

        for (auto* stop : stops)
            EXPECT_TRUE (stop->isVisible() && stop->isEnabled());
    }
}

TEST_F (EditorPanel, AFieldReachedWithTabIsEditedWithTheKeys)
{
    // A keyboard-only user: with the control selected and its message field reached with
    // Tab, Down picks the next message as one undo step; the keys stay with the field. A
    // pick with the mouse hands the keys back to the picture, as the mode selector does.
    enterMode (modeUsrdefMcp);
    click (65);
    const int before = record (65).value;

    panel->messageField.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    pumpMessages (5);
    EXPECT_EQ (record (65).value, before + 1);
    EXPECT_EQ (button (65)->getCaptionLabel()->getText(), "CC" + juce::String (before + 1));

    panel->messageField.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    pumpMessages (5);
    EXPECT_EQ (record (65).value, before + 2);

    EXPECT_TRUE (panel->undo_edit());
    EXPECT_EQ (record (65).value, before + 1);
    EXPECT_TRUE (panel->undo_edit());
    EXPECT_EQ (record (65).value, before);
    EXPECT_EQ (selected()->getId(), 65);
}
