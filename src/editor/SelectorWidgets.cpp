#include "SelectorWidgets.h"
#include "PanelLookAndFeel.h"
#include <cmath>


const juce::StringArray& modeDisplayNames()
{
    static const juce::StringArray names = []
    {
        juce::StringArray n;
        for (int mode = 0; mode < numControlModes; ++mode)
            n.add (modeDisplayName (mode));
        return n;
    }();

    return names;
}

namespace
{
    // How many lists are open; when the last one opened, and when one last closed as it
    // opened (before anyone could have used it).
    struct ListTimes
    {
        int open = 0;
        double openedAt = -1.0e9, vanishedAt = -1.0e9;
    };

    ListTimes& listTimes()
    {
        static ListTimes times;
        return times;
    }

    constexpr double vanishedWithinMs = 400.0;
}

void PickingComboBox::noteListOpened()
{
    ++listTimes().open;
    listTimes().openedAt = juce::Time::getMillisecondCounterHiRes();
}

void PickingComboBox::noteListClosed()
{
    auto& t = listTimes();
    const auto now = juce::Time::getMillisecondCounterHiRes();
    t.open = juce::jmax (0, t.open - 1);

    if (now - t.openedAt < vanishedWithinMs)
        t.vanishedAt = now;
}

bool PickingComboBox::isListJustShown (double milliseconds)
{
    const auto& t = listTimes();
    return t.open > 0 || juce::Time::getMillisecondCounterHiRes() - t.vanishedAt < milliseconds;
}

PickingComboBox::~PickingComboBox()
{
    if (isTimerRunning())
        noteListClosed();
}

CtModeComboBox::CtModeComboBox (ControlMode mode)
{
    for (int mode = 0; mode < numControlModes; ++mode)
    {
        const auto name = modeDisplayNames()[mode];

        if (mode <= 3 && name.isNotEmpty())
            addItem (juce::String (mode + 1) + ") " + name, mode + 1);
    }

    setSelectedItemIndex (modeSelectorIndex (mode), juce::dontSendNotification);
}

CtPtclComboBox::CtPtclComboBox (ControlMode mode)
{
    addItem ("1) " + protocolName (protocolMcp), 1);
    addItem ("2) " + protocolName (protocolHui), 2);

    setSelectedItemIndex (protocolOfMode (mode), juce::dontSendNotification);
    setEnabled (isUserMode (mode));
}

MapComboBox::MapComboBox()
    : PickingComboBox()
{
}

void MapComboBox::clearItemsAndValues (juce::NotificationType notification)
{
    clear (notification);
    values.clear();
}

void MapComboBox::addItemWithValue (const juce::String& text, int itemId, int value)
{
    // The toolkit drops items without text, which would put every later item out of
    // step with its value (pro-tools row 18, for one, has no name): show a blank.
    addItem (text.isNotEmpty() ? text : juce::String (" "), itemId);
    values.add (value);
}

int MapComboBox::getSelectedValue() const
{
    return values[getSelectedItemIndex()];
}

CommandButton::CommandButton()
    : juce::TextButton (juce::String())
{
}

juce::Font CommandButton::panelFont (float height) const
{
    // In the panel's own typeface where the button is drawn with the panel's look.
    const juce::Font font (height);

    if (auto* panelLook = dynamic_cast<PanelLookAndFeel*> (&getLookAndFeel()))
        return panelLook->inPanelTypeface (font);

    return font;
}

juce::Font CommandButton::getOwnFittingFont() const
{
    const auto available = (float) getWidth() - 2.0f * (float) juce::jmin (4, proportionOfHeight (0.3f));
    auto font = panelFont (juce::jmin (16.0f, (float) getHeight() * 0.6f));

    while (font.getHeight() > 8.0f && font.getStringWidthFloat (getButtonText()) > available)
        font.setHeight (font.getHeight() - 0.5f);

    return font;
}

juce::Font CommandButton::getFittingFont() const
{
    // The command buttons of one panel share one text size: the largest that every one of
    // them fits.
    auto font = getOwnFittingFont();

    if (auto* parent = getParentComponent())
        for (auto* child : parent->getChildren())
            if (auto* other = dynamic_cast<CommandButton*> (child); other != nullptr && other != this && other->isVisible())
                font.setHeight (juce::jmin (font.getHeight(), other->getOwnFittingFont().getHeight()));

    return font;
}

int CommandButton::getWidthForText (int height) const
{
    // The text and a margin on each side a little wider than the one a fitting text keeps.
    const auto font = panelFont (juce::jmin (16.0f, (float) height * 0.6f));
    return (int) std::ceil (font.getStringWidthFloat (getButtonText())) + 2 * juce::jmin (7, (int) ((float) height * 0.3f)) + 2;
}

void CommandButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (getToggleState() ? buttonOnColourId : buttonColourId), highlighted, down);

    g.setFont (getFittingFont());
    g.setColour (findColour (getToggleState() ? textColourOnId : textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
void LoadFileButton::setHasRecentList (bool has)
{
    if (has != hasRecent)
    {
        hasRecent = has;
        repaint();
    }
}

juce::Rectangle<int> LoadFileButton::getArrowArea() const
{
    return hasRecent ? getLocalBounds().removeFromRight (18) : juce::Rectangle<int>();
}

void LoadFileButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (getToggleState() ? buttonOnColourId : buttonColourId), highlighted, down);

    const auto text = findColour (getToggleState() ? textColourOnId : textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f);
    auto area = getLocalBounds();

    if (hasRecent)
    {
        // A thin line parts the arrow from the text; the text keeps its size (the buttons
        // of a row share one), centred in what is left.
        const auto arrow = area.removeFromRight (getArrowArea().getWidth()).toFloat();
        g.setColour (text.withMultipliedAlpha (0.35f));
        g.drawVerticalLine ((int) arrow.getX(), arrow.getY() + 4.0f, arrow.getBottom() - 4.0f);

        juce::Path triangle;
        const auto c = arrow.getCentre().translated (0.5f, 0.5f);
        triangle.addTriangle (c.x - 4.0f, c.y - 2.0f, c.x + 4.0f, c.y - 2.0f, c.x, c.y + 3.0f);
        g.setColour (text);
        g.fillPath (triangle);
    }

    g.setFont (getFittingFont());
    g.setColour (text);
    g.drawText (getButtonText(), area, juce::Justification::centred, false);
}

bool LoadFileButton::opensList (const juce::MouseEvent& e) const
{
    return hasRecent && isEnabled() && (e.mods.isPopupMenu() || getArrowArea().contains (e.getPosition()));
}

void LoadFileButton::mouseDown (const juce::MouseEvent& e)
{
    downOnArrow = opensList (e);

    if (! downOnArrow)
    {
        CommandButton::mouseDown (e);
        return;
    }

    if (onRecentList != nullptr)
        onRecentList();
}

void LoadFileButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! downOnArrow)
        CommandButton::mouseDrag (e);
}

void LoadFileButton::mouseUp (const juce::MouseEvent& e)
{
    // A press on the arrow opened the list; its release chooses no file.
    if (downOnArrow)
        downOnArrow = false;
    else
        CommandButton::mouseUp (e);
}

bool LoadFileButton::keyPressed (const juce::KeyPress& key)
{
    if (hasRecent && isEnabled() && key.getKeyCode() == juce::KeyPress::downKey && onRecentList != nullptr)
    {
        onRecentList();
        return true;
    }

    return CommandButton::keyPressed (key);
}
