/*
 * Draws the unit from its background, switch and logo pictures, holds the two sections of
 * controls, and turns mouse input into callbacks. show takes the view and the jog page from a
 * session; painting and hit tests then follow them. A press on a free part of the unit arms a
 * band, drags report it through onBand, and the release reports it a last time. drawUnit renders
 * the same component into an image with selection and tips hidden for the moment; it needs show
 * first, and drawPicturesWhole in between when the background is already decoded.
 */
#include "UnitPicture.h"
#include "PictureMemory.h"

#if LAYRA_HAVE_ASSETS
 #include "LayraAssets.h"
#endif

#include <vector>

namespace
{
   #if LAYRA_HAVE_ASSETS
    using namespace LayraAssets;
   #if ! LAYRA_HAVE_2X_ASSETS
    // Null data of size 0 under the same names lets the code below pass the 2x pictures
    // unconditionally; PanelPicture takes the same values as its defaults.
    const char* const background_mplus_2x_png = nullptr, * const background_xplus_2x_png = nullptr;
    const char* const switch_mplus_2x_png = nullptr, * const switch_xplus_2x_png = nullptr;
    const int background_mplus_2x_pngSize = 0, background_xplus_2x_pngSize = 0, switch_mplus_2x_pngSize = 0, switch_xplus_2x_pngSize = 0;
   #endif
   #endif
}

//==============================================================================
UnitPicture::UnitPicture()
{
   #if LAYRA_HAVE_ASSETS
    // The pictures are decoded when first drawn, at the screen's scale.
    mainBackground = backgroundPicture (false);
    extenderBackground = backgroundPicture (true);
    mainSwitch = PanelPicture (430, 40, switch_mplus_png, switch_mplus_pngSize, switch_mplus_2x_png, switch_mplus_2x_pngSize);
    extenderSwitch = PanelPicture (430, 40, switch_xplus_png, switch_xplus_pngSize, switch_xplus_2x_png, switch_xplus_2x_pngSize);
    // The logo is drawn at half its size: it is its own 2x picture.
    logo = PanelPicture (78, 25, nullptr, 0, logo_png, logo_pngSize);
   #endif

    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (mixerSection);
    addAndMakeVisible (controlSection);

    // A band may start on the sections' empty places too.
    mixerSection.addMouseListener (this, false);
    // With false, only presses on the section itself arrive here, not those on its buttons, so a
    // press on a control does not start a band.
    controlSection.addMouseListener (this, false);
    // This has to follow the picture assignments: the resize it triggers sets the backdrops, and
    // assigning a picture afterwards would replace it together with its backdrop.
    setSize (1000, 576);
}

UnitPicture::~UnitPicture()
{
    mixerSection.removeMouseListener (this);
    controlSection.removeMouseListener (this);
    // The look and feel is a member, so the component must let go of it before the members are
    // destroyed.
    setLookAndFeel (nullptr);
}

// Gives a fresh picture with no backdrop, so a caller can decode it on another thread and hand the
// result to drawPicturesWhole. Without assets it is an empty picture.
PanelPicture UnitPicture::backgroundPicture (bool forExtender)
{
   #if LAYRA_HAVE_ASSETS
    return forExtender ? PanelPicture (1000, 600, background_xplus_png, background_xplus_pngSize, background_xplus_2x_png, background_xplus_2x_pngSize)
                       : PanelPicture (1000, 600, background_mplus_png, background_mplus_pngSize, background_mplus_2x_png, background_mplus_2x_pngSize);
   #else
    juce::ignoreUnused (forExtender);
    return {};
   #endif
}

void UnitPicture::show (const EditingSession& session)
{
    extender = session.isExtenderView();
    // The extender view is kept at page 0, which lights neither page key in drawUnit.
    jogPage = extender ? 0 : session.getJogPage();
    controlSection.setVisible (! extender);
    mixerSection.show (session);
    controlSection.show (session);
    repaint();
}

void UnitPicture::showPageKey (int page)
{
    controlSection.layerKey1->setToggleState (page == 1, juce::dontSendNotification);
    controlSection.layerKey2->setToggleState (page == 2, juce::dontSendNotification);
}

//==============================================================================
juce::Rectangle<int> UnitPicture::unitArea (bool forExtender)
{
    // The frame runs from 12 to 467 and every caption lies inside it; the labels of the selectors start right below.
    return { 0, 0, forExtender ? 786 : 1000, 467 };
}

juce::Rectangle<int> UnitPicture::getSwitchArea() const
{
    const int w = 430, h = 40;
    return { 416 - w / 2, 24, w, h };
}

juce::Rectangle<int> UnitPicture::getLogoArea() const
{
    return { 34, 24, 78, 25 };
}

// The view is a parameter because both background pictures keep a backdrop, including the one
// whose view is not showing. The frame depends on the current width, which is why resized sets the
// backdrops anew.
void UnitPicture::paintBackdrop (juce::Graphics& g, bool forExtender) const
{
    g.fillAll (juce::Colour (0xffeeeeee));

    // The frame encloses the unit: the extender's body reaches to 780, so its frame ends
    // nearer the window's edge.
    const float frameRight = forExtender ? (float) getWidth() - 2.0f : (float) getWidth() - 12.0f;
    // At a width of 1000 the main frame runs from 12 to 988, 976 wide; at 786 the extender's runs
    // from 12 to 784, 772 wide.
    const juce::Rectangle<float> frame (12.0f, 12.0f, frameRight - 12.0f, 455.0f);
    g.setColour (juce::Colour (0xffc8c8c8));
    g.fillRoundedRectangle (frame, 15.0f);
    g.setColour (juce::Colour (0xffbbbbbb));
    g.drawRoundedRectangle (frame, 15.0f, 2.0f);
}

void UnitPicture::paint (juce::Graphics& g)
{
    // A background kept flattened already contains this backdrop. Both come from the same
    // function, so they agree.
    paintBackdrop (g, extender);

    (extender ? extenderBackground : mainBackground).draw (g, 0.0f, 0.0f);
    // The logo and the switch have no backdrop of their own and lie on the background, so they
    // must be drawn after it.
    logo.draw (g, (float) getLogoArea().getX(), (float) getLogoArea().getY());
    (extender ? extenderSwitch : mainSwitch).draw (g, (float) getSwitchArea().getX(), (float) getSwitchArea().getY());

    const float tipHeight = 20.0f;
    juce::String tip;
    float tipWidth = 0.0f;

    if (switchHover)
    {
        tip = "Zantor M+ <=> Zantor X+";
        tipWidth = 185.0f;
    }
    else if (logoHover)
    {
        tip = "About..";
        tipWidth = 51.8f;
    }

    if (tip.isNotEmpty())
    {
        const juce::Rectangle<float> box (mouseX, mouseY - 10.0f, tipWidth, tipHeight);
        g.setColour (juce::Colour (0xdfffffff));
        g.fillRoundedRectangle (box, 5.0f);
        g.setColour (juce::Colours::black);
        g.drawText (tip, juce::Rectangle<int> ((int) box.getX(), (int) box.getY(), (int) box.getWidth(), (int) box.getHeight()),
                    juce::Justification::centred, true);
    }
}

void UnitPicture::resized()
{
    // The unit's pictures keep the frame under them: a new size redraws it (and only a new
    // size: setting the backdrop drops what the pictures have packed).
    if (getLocalBounds() != backdropSize)
    {
        backdropSize = getLocalBounds();
        mainBackground.setBackdrop ([this] (juce::Graphics& g) { paintBackdrop (g, false); });
        extenderBackground.setBackdrop ([this] (juce::Graphics& g) { paintBackdrop (g, true); });
    }

    mixerSection.setBounds (0, 64, 786, 500);

    // show hides this section in the extender view but lays nothing out, so its bounds date from
    // the last resize made in the main view.
    if (! extender)
        controlSection.setBounds (786, 22, 450, getHeight());
}

//==============================================================================
void UnitPicture::mouseMove (const juce::MouseEvent& event)
{
    // Also the sections' own events, in their pixels.
    const auto e = event.getEventRelativeTo (this);
    mouseX = e.position.x;
    mouseY = e.position.y;
    switchHover = getSwitchArea().toFloat().contains (e.position);
    logoHover = getLogoArea().toFloat().contains (e.position);
    repaint();
}

void UnitPicture::mouseExit (const juce::MouseEvent&)
{
    // These events also come from the sections; wherever the pointer goes next on the unit,
    // mouseMove works out both flags again.
    switchHover = false;
    logoHover = false;
    repaint();
}

void UnitPicture::mouseDown (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    const auto position = e.getPosition();
    // Any band left from an earlier press is dropped first, whichever branch is taken. The switch
    // and the logo are tested before the unit's area because both lie inside it.
    bandArmed = false;
    band = {};

    if (getSwitchArea().contains (position))
    {
        if (onSwitch != nullptr)
            onSwitch();

        repaint();
    }
    else if (getLogoArea().contains (position))
    {
        // The tip is dropped before the callback runs, so it does not linger if the callback takes
        // the pointer elsewhere.
        logoHover = false;
        repaint();

        if (onLogo != nullptr)
            onLogo();
    }
    else if (unitArea (extender).contains (position) && e.mods.isPopupMenu())
    {
        // The menu is tested before the left button: on macOS a Ctrl-click counts as both, and
        // must not arm a band.
        if (onMenu != nullptr)
            onMenu();
    }
    else if (unitArea (extender).contains (position) && e.mods.isLeftButtonDown())
    {
        bandArmed = true;
        bandFrom = position;
        // Read once at the press, so letting go of Shift or Command during the drag does not
        // change what the band does.
        bandAdding = e.mods.isCommandDown() || e.mods.isShiftDown();
    }
}

void UnitPicture::mouseDrag (const juce::MouseEvent& event)
{
    if (! bandArmed)
        return;

    // The threshold holds only until a band exists: from (100, 100), a move to (102, 102) is about
    // 2.8 pixels and ignored, one to (103, 103) is about 4.2 and starts it. Dragging back
    // afterwards still updates the band.
    const auto to = event.getEventRelativeTo (this).getPosition();

    // A drag of a few pixels is still a click.
    if (band.isEmpty() && to.getDistanceFrom (bandFrom) < 4)
        return;

    const auto old = band;
    band = juce::Rectangle<int> (bandFrom, to).getIntersection (unitArea (extender));

    // A level or upright drag has no area: (100, 100) to (140, 100) has height 0 and becomes one
    // pixel at (140, 100). An empty band means that no drag is under way, so it must not stay
    // empty here.
    if (band.isEmpty())
        band = { to.x, to.y, 1, 1 };

    // The old area is included to erase a band that has shrunk, and the margin covers its outline.
    repaint (old.getUnion (band).expanded (2));

    if (onBand != nullptr)
        onBand (band, bandAdding, false);
}

void UnitPicture::mouseUp (const juce::MouseEvent&)
{
    // The band is cleared before the callback, which then sees the drag as over. A plain click
    // leaves it empty and reports nothing.
    const auto ended = band;
    bandArmed = false;
    band = {};

    if (! ended.isEmpty())
    {
        repaint (ended.expanded (2));

        if (onBand != nullptr)
            onBand (ended, bandAdding, true);
    }
}

void UnitPicture::paintOverChildren (juce::Graphics& g)
{
    if (band.isEmpty())
        return;

    const auto area = band.toFloat();
    g.setColour (juce::Colour (0x302f7fd8));
    g.fillRect (area);
    g.setColour (juce::Colour (0xc02f7fd8));
    g.drawRect (area, 1.0f);
}

std::vector<MappableButton*> UnitPicture::controlsTouching (juce::Rectangle<int> area) const
{
    std::vector<MappableButton*> touched;

    // Button bounds are relative to their section, the area to the unit: a button at (10, 10) in
    // the mixer section, which starts at y 64, is tested at (10, 74). A partial overlap is enough.
    for (auto* b : clickableControls())
        if (getLocalArea (b->getParentComponent(), b->getBounds()).intersects (area))
            touched.push_back (b);

    return touched;
}

std::vector<MappableButton*> UnitPicture::clickableControls() const
{
    std::vector<MappableButton*> clickable;

    for (auto* section : { static_cast<const juce::Component*> (&mixerSection), static_cast<const juce::Component*> (&controlSection) })
    {
        // Skipping a hidden section keeps the control section's buttons out of a band in the
        // extender view, though they may be visible in themselves.
        if (! section->isVisible())
            continue;

        for (auto* child : section->getChildren())
        {
            auto* b = dynamic_cast<MappableButton*> (child);
            bool clicks = false, childClicks = false;

            if (b != nullptr)
                b->getInterceptsMouseClicks (clicks, childClicks);

            // Buttons that let clicks through are left out. The pointers still belong to their
            // section.
            if (b != nullptr && b->isVisible() && clicks)
                clickable.push_back (b);
        }
    }

    return clickable;
}

//==============================================================================
void UnitPicture::drawPicturesWhole (float scale, const juce::Image& decodedBackground)
{
    mainBackground.setKeptFlattened (false);
    extenderBackground.setKeptFlattened (false);

    // The view decides which picture takes the image, so show must come first, and the scale must
    // be the one it was decoded for. With an invalid image the picture is decoded when drawn.
    if (decodedBackground.isValid())
        (extender ? extenderBackground : mainBackground).adoptDecoded (scale, decodedBackground);
}

juce::Image UnitPicture::drawUnit (float scale)
{
    // What the user has selected stays selected; the picture shows none of it, only the key
    // of the jog page.
    std::vector<MappableButton*> lit;

    for (auto* section : { static_cast<juce::Component*> (&mixerSection), static_cast<juce::Component*> (&controlSection) })
        for (auto* child : section->getChildren())
            if (auto* b = dynamic_cast<MappableButton*> (child); b != nullptr && b->getToggleState())
                lit.push_back (b);

    // No notification is sent, here or when the states are restored, so listeners do not take this
    // for a change of selection.
    for (auto* b : lit)
        b->setToggleState (false, juce::dontSendNotification);

    showPageKey (jogPage);

    const bool tipOverSwitch = switchHover, tipOverLogo = logoHover;
    switchHover = logoHover = false;

    // As the toolkit's snapshot of a component draws it, into a picture in large pages.
    juce::Image image;
    const auto area = unitArea (extender).getIntersection (getLocalBounds());

    // With no area to draw, the image stays null and is returned so, but the states below are
    // still restored.
    if (! area.isEmpty())
    {
        const auto w = juce::roundToInt (scale * (float) area.getWidth());
        const auto h = juce::roundToInt (scale * (float) area.getHeight());
        image = PictureMemory::makeLarge (isOpaque() ? juce::Image::RGB : juce::Image::ARGB, w, h, true);

        juce::Graphics g (image);

        // The factors come from the rounded size, so the drawing fills the image to its edges. At
        // scale 3 the main unit's 1000 by 467 becomes 3000 by 1401.
        if (w != getWidth() || h != getHeight())
            g.addTransform (juce::AffineTransform::scale ((float) w / (float) area.getWidth(), (float) h / (float) area.getHeight()));

        g.setOrigin (-area.getPosition());
        paintEntireComponent (g, true);
    }

    switchHover = tipOverSwitch;
    logoHover = tipOverLogo;
    // Both keys are put out before the remembered buttons are lit again; the other way round, a
    // page key that was among them would lose its state.
    showPageKey (0);

    for (auto* b : lit)
        b->setToggleState (true, juce::dontSendNotification);

    return image;
}
