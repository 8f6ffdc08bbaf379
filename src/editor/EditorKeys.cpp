// The editor panel's keys and keyboard focus: the shortcuts (X, M, L, R, F1, Ctrl+Z/Y/P,
// and on the selected controls Ctrl+A/F/C/V and Shift+arrows),
// Tab round the selectors, buttons and the picture, the arrow keys moving the selection
// across the unit (or selecting the first control), and the ring around the selector or
// command button that has the focus.

#include "ContentComponent.h"

#include <algorithm>
#include <limits>

bool ContentComponent::keyPressed (const juce::KeyPress& key)
{
    keysBackFrom = nullptr; // the user is at the keys: where the focus is now is where it stays

    const auto code = key.getKeyCode();

    if (code == 'X' || code == 'x')
    {
        set_view (true);
        repaint();
    }
    else if ((code == 'M' || code == 'm') && key.getModifiers().isCommandDown())
    {
        show_monitor();
        return true;
    }
    else if (code == 'M' || code == 'm')
    {
        set_view (false);
        repaint();
    }
    else if ((code == 'Z' || code == 'z') && key.getModifiers().isCommandDown())
    {
        if (key.getModifiers().isShiftDown())
            redo_edit();
        else
            undo_edit();

        return true;
    }
    else if ((code == 'Y' || code == 'y') && key.getModifiers().isCommandDown())
    {
        redo_edit();
        return true;
    }
    else if ((code == 'P' || code == 'p') && key.getModifiers().isCommandDown())
    {
        print_sheet();
        return true;
    }
    else if ((code == 'F' || code == 'f') && key.getModifiers().isCommandDown())
    {
        fill_series();
        return true;
    }
    else if ((code == 'C' || code == 'c') && key.getModifiers().isCommandDown())
    {
        copy_selection();
        return true;
    }
    else if ((code == 'V' || code == 'v') && key.getModifiers().isCommandDown())
    {
        paste_selection (key.getModifiers().isShiftDown());
        return true;
    }
    else if ((code == 'A' || code == 'a') && key.getModifiers().isCommandDown())
    {
        select_all_controls();
        return true;
    }
    else if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey
              || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
             && key.getModifiers().isShiftDown())
    {
        extend_selection (code == juce::KeyPress::leftKey ? -1 : code == juce::KeyPress::rightKey ? 1 : 0,
                          code == juce::KeyPress::upKey ? -1 : code == juce::KeyPress::downKey ? 1 : 0);
        return true;
    }
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey
             || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        return move_selection (code == juce::KeyPress::leftKey ? -1 : code == juce::KeyPress::rightKey ? 1 : 0,
                               code == juce::KeyPress::upKey ? -1 : code == juce::KeyPress::downKey ? 1 : 0);
    }
    else if (code == juce::KeyPress::tabKey && hasKeyboardFocus (false))
    {
        // From the picture, Tab enters the selectors and command buttons (Shift+Tab from
        // their end).
        const auto stops = createKeyboardFocusTraverser()->getAllComponents (this);

        if (! stops.empty())
        {
            (key.getModifiers().isShiftDown() ? stops.back() : stops.front())->grabKeyboardFocus();
            return true;
        }
    }
    else if (code == 'L' || code == 'l')
    {
        set_learn (! learnOn);
    }
    else if (code == 'R' || code == 'r')
    {
        session.reset();
        stabilize_controls();
    }
    else if (code == juce::KeyPress::F1Key)
    {
        show_about();
    }
    else if (code == juce::KeyPress::escapeKey && PickingComboBox::isListJustShown (escapeAfterListMs))
    {
        // Meant for the list that is open or has just gone, not to quit the editor (the
        // window quits on the Escape it gets).
        return true;
    }

    return juce::Component::keyPressed (key);
}

std::array<juce::Component*, 13> ContentComponent::focus_order()
{
    // Disabled or hidden ones are passed over: the fields join while a control is selected.
    return { { &protocolSelector, &modeSelector, &typeField, &channelField, &messageField, &rotationField,
               &firmwareButton, &learnButton, &monitorButton, &connectButton, &sendButton, &loadButton, &saveButton } };
}

//==============================================================================
void ContentComponent::paintOverChildren (juce::Graphics& g)
{
    // The unit has not got the map on screen: a dot at the corner of "Send Data".
    if (is_send_marked() && sendButton.isShowing())
    {
        const auto b = sendButton.getBounds().toFloat();
        g.setColour (juce::Colour (0xffe07020));
        g.fillEllipse (b.getRight() - 9.0f, b.getY() - 3.0f, 10.0f, 10.0f);
        g.setColour (juce::Colours::white);
        g.drawEllipse (b.getRight() - 9.0f, b.getY() - 3.0f, 10.0f, 10.0f, 1.5f);
    }

    // The keyboard focus shows as a ring around the selector, field or command button that has it.
    for (auto* c : focus_order())
    {
        if (c->hasKeyboardFocus (true) && c->isShowing())
        {
            g.setColour (juce::Colour (0xff2f7fd8));
            g.drawRoundedRectangle (c->getBounds().toFloat().expanded (2.5f), 4.0f, 2.0f);
        }
    }
}

void ContentComponent::globalFocusChanged (juce::Component* focused)
{
    // A list picked with the mouse that got the focus back with its window hands it on.
    if (keysBackFrom != nullptr && focused != nullptr && focused != this)
    {
        if (focused == keysBackFrom.getComponent() && juce::Time::getMillisecondCounterHiRes() < keysBackUntil)
            grabKeyboardFocus();

        keysBackFrom = nullptr;
    }

    if (focused != nullptr && (focused == this || isParentOf (focused)))
        lastFocused = focused;

    // The ring follows the focus from one child to the next.
    repaint();
}

void ContentComponent::restore_focus()
{
    if (auto* c = lastFocused.getComponent(); c != nullptr && c != this && c->isShowing() && c->isEnabled() && c->getWantsKeyboardFocus())
        c->grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

std::vector<MappableButton*> ContentComponent::shown_controls() const
{
    return unit.clickableControls();
}

MappableButton* ContentComponent::first_control() const
{
    // The control nearest the picture's top left corner: the first channel's knob.
    MappableButton* first = nullptr;
    int best = std::numeric_limits<int>::max();

    for (auto* b : shown_controls())
    {
        const auto centre = getLocalArea (b->getParentComponent(), b->getBounds()).getCentre();
        const int distance = centre.x * centre.x + centre.y * centre.y;

        if (distance < best)
        {
            best = distance;
            first = b;
        }
    }

    return first;
}

bool ContentComponent::select_first_control()
{
    if (find_selected_control() != nullptr)
        return false;

    auto* first = first_control();

    if (first == nullptr)
        return false;

    select_control (*first);
    return true;
}

void ContentComponent::focusGained (FocusChangeType cause)
{
    // Tab into the picture: with nothing selected, the first control is, so that the
    // arrow keys have somewhere to start from.
    if (cause == focusChangedByTabKey)
        select_first_control();

    repaint();
}

namespace
{
    // Tab goes round the selectors, the fields, the command buttons and the picture: after
    // the last stop (and before the first, with Shift+Tab) the keys come back to the
    // picture, where the arrows move the selection.
    struct PanelTraverser final : public juce::KeyboardFocusTraverser
    {
        explicit PanelTraverser (juce::Component& p) : panel (p) {}

        juce::Component* getNextComponent (juce::Component* current) override
        {
            if (current == &panel)
                return first (true);

            auto* next = juce::KeyboardFocusTraverser::getNextComponent (current);
            return next != nullptr ? next : &panel;
        }

        juce::Component* getPreviousComponent (juce::Component* current) override
        {
            if (current == &panel)
                return first (false);

            auto* previous = juce::KeyboardFocusTraverser::getPreviousComponent (current);
            return previous != nullptr ? previous : &panel;
        }

    private:
        juce::Component* first (bool forwards)
        {
            const auto stops = getAllComponents (&panel);
            return stops.empty() ? nullptr : forwards ? stops.front() : stops.back();
        }

        juce::Component& panel;
    };
}

std::unique_ptr<juce::ComponentTraverser> ContentComponent::createKeyboardFocusTraverser()
{
    return std::make_unique<PanelTraverser> (*this);
}

bool ContentComponent::move_selection (int dx, int dy)
{
    // With several selected, the arrows go on from the control picked last.
    auto* current = session.hasSeveral() ? shown_control (session.getAnchor()) : find_selected_control();

    if (current == nullptr && session.hasSeveral())
        current = find_selected_control();

    // Nothing selected yet: the first arrow selects the first control.
    if (current == nullptr)
        return select_first_control();

    auto* best = neighbour_of (*current, dx, dy);

    if (best == nullptr)
        return false;

    select_control (*best);
    return true;
}

MappableButton* ContentComponent::neighbour_of (MappableButton& current, int dx, int dy)
{
    const auto centreOf = [this] (juce::Component& c) { return getLocalArea (c.getParentComponent(), c.getBounds()).getCentre(); };
    const auto from = centreOf (current);
    MappableButton* best = nullptr;

    // Along a row the next control of the same kind comes first (mute to mute, knob to
    // knob); then any control ahead.
    for (const bool sameKindOnly : { dx != 0, false })
    {
        int bestScore = std::numeric_limits<int>::max();

        for (auto* b : shown_controls())
        {
            if (b == &current || (sameKindOnly && b->getKind() != current.getKind()))
                continue;

            const auto to = centreOf (*b);
            const int along = dx != 0 ? (to.x - from.x) * dx : (to.y - from.y) * dy;
            const int across = std::abs (dx != 0 ? to.y - from.y : to.x - from.x);

            // Ahead in that direction and near the row (or column) it leaves from, the
            // nearest; across the row counts three times as much as along it.
            if (along <= 4 || across > juce::jmax (40, along * 2))
                continue;

            const int score = along + 3 * across;

            if (score < bestScore)
            {
                bestScore = score;
                best = b;
            }
        }

        if (best != nullptr)
            break;
    }

    return best;
}

bool ContentComponent::extend_selection (int dx, int dy)
{
    // The path starts at the control picked last.
    if (shiftPath.empty() || ! session.isSelected (shiftPath.back()))
    {
        shiftPath.clear();

        if (session.getAnchor() >= 0 && session.isSelected (session.getAnchor()))
            shiftPath.push_back (session.getAnchor());
        else if (auto* selected = find_selected_control())
            shiftPath.push_back (selected->getId());
        else
            return select_first_control();
    }

    auto* from = shown_control (shiftPath.back());
    auto* to = from != nullptr ? neighbour_of (*from, dx, dy) : nullptr;

    if (to == nullptr)
        return false;

    // The page keys turn the page; they are passed over.
    if (! session.isSelectable (to->getId()))
        return false;

    const int id = to->getId();
    auto path = shiftPath;

    if (path.size() >= 2 && path[path.size() - 2] == id)
    {
        // Back the way it came: the control left goes out of the selection.
        auto ids = session.getSelection();
        ids.erase (std::remove (ids.begin(), ids.end(), path.back()), ids.end());
        session.setSelection (ids);
        path.pop_back();
    }
    else
    {
        auto ids = session.getSelection();
        ids.push_back (id);
        session.setSelection (ids);
        path.push_back (id);
    }

    show_selection();
    shiftPath = path;
    return true;
}

void ContentComponent::select_all_controls()
{
    session.selectAll();
    shiftPath.clear();
    show_selection();
}

void ContentComponent::on_band (juce::Rectangle<int> area, bool adding, bool finished)
{
    if (! bandBase.has_value())
        bandBase = adding ? session.getSelection() : std::vector<int>();

    auto ids = *bandBase;

    for (auto* b : unit.controlsTouching (getLocalArea (&unit, area)))
        ids.push_back (b->getId());

    shiftPath.clear();

    if (ids.empty())
    {
        if (session.getSelectedId() >= 0 || session.hasSeveral())
            clear_selection();
    }
    else
    {
        session.setSelection (ids);
        show_selection();
    }

    if (finished)
    {
        bandBase.reset();
        grabKeyboardFocus();
    }
}
