// The notes under the fields (learn's and the kept work's) and the marks of what is not
// kept elsewhere (the window title, the dot on "Send Data"); learn's input from the unit.

#include "ContentComponent.h"


//==============================================================================
void ContentComponent::show_state_note (const juce::String& text)
{
    // Stays until it is taken back or another message replaces it.
    if (text.isEmpty() && learnNote.getText() != stateNote)
        return;

    // Kept apart from the label, since timed notes write over the label but leave this field
    // alone; add_state_note builds on it.
    stateNote = text;
    // A timer still running for an earlier edit or learn note would otherwise blank this one when
    // it fires.
    learnNoteTimer.stopTimer();
    learnNote.setText (text, juce::dontSendNotification);
    learnNote.setTooltip (text);
}

// Joins with a space and passes the whole through show_state_note, which makes the joined text the
// new state note: "A", then "B", shows "A B", and a third call adds to that.
void ContentComponent::add_state_note (const juce::String& text)
{
    show_state_note (stateNote.isEmpty() ? text : stateNote + " " + text);
}

void ContentComponent::update_marks()
{
    // The arrow of the recent files on "Load File", while there are any.
    loadButton.setHasRecentList (! session.getRecentFiles().isEmpty());

    // The mark as last shown, read before it is overwritten: the comparison further down depends
    // on this order.
    const bool wasMarked = shownSendMark;
    const auto& marks = session.getMarks();
    shownSendMark = marks.sendMarked;

    // Before this component sits in a document window there is no title to set. An unchanged title
    // is left alone, as this runs after each edit.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>(); window != nullptr && window->getName() != marks.title)
        window->setName (marks.title);

    if (marks.sendMarked != wasMarked)
    {
        sendButton.setTooltip (marks.sendMarked ? "Write the whole map into the connected unit (it has not got the map shown)"
                                                : "Write the whole map into the connected unit (it has the map shown)");
        // It is this component's own area that is repainted, 6 pixels past the button on each
        // side, so that what is drawn around the button is renewed too.
        repaint (sendButton.getBounds().expanded (6));
    }
}

void ContentComponent::show_edit_note (const juce::String& text)
{
    // Longer than learn's: it may name several controls.
    learnNote.setText (text, juce::dontSendNotification);
    learnNote.setTooltip (text);
    // Replaces whatever the timer was to do before, so the note shown last decides how the label
    // is cleared. The tooltip goes with the text, having been set with it.
    learnNoteTimer.onTime = [this] { learnNote.setText ({}, juce::dontSendNotification); learnNote.setTooltip ({}); };
    // Starting a running timer begins its count anew: a second note after 5 seconds still stays
    // its full 8.
    learnNoteTimer.startTimer (8000);
}

void ContentComponent::show_learn_note (const juce::String& text)
{
    learnNote.setText (text, juce::dontSendNotification);
    learnNoteTimer.onTime = [this] { learnNote.setText ({}, juce::dontSendNotification); };
    learnNoteTimer.startTimer (2000);
}

// Turns learn off first, whatever was asked, and on again only when the port has opened. Asking
// for it twice therefore opens the port afresh.
void ContentComponent::set_learn (bool on)
{
    learnPort = nullptr;
    learnOn = false;

    if (on)
    {
        const auto name = session.getPort();

        if (name.isEmpty())
        {
            show_learn_note ("Learn needs a unit: choose its port with Connect first.");
        }
        else
        {
            // Made on first use and kept for later ones. It has to exist before the port is
            // opened, since the port is handed a plain pointer to it.
            if (learnInput == nullptr)
                learnInput = std::make_unique<LearnInput> (*this);

            learnPort = MidiPorts::get().openInput (name, learnInput.get());

            if (learnPort == nullptr)
            {
                show_learn_note ("Learn: the unit's input \"" + name + "\" cannot be opened.");
            }
            else
            {
                learnPort->start();
                learnOn = true;
                session.startLearning();
                show_learn_note ("Learn: touch a control on the unit.");
            }
        }
    }
    else
    {
        learnNote.setText ({}, juce::dontSendNotification);
    }

    // Shows what came of the request, not the request itself: with no port chosen, or one that
    // cannot be opened, the button goes back up. No notification is sent, so the change is not
    // taken for a click.
    learnButton.setToggleState (learnOn, juce::dontSendNotification);
}

void ContentComponent::on_learn_messages (const std::vector<juce::MidiMessage>& messages)
{
    // Messages handed over after learn was turned off must not change the selection any more.
    if (! learnOn)
        return;

    // A batch is gone through whole before the picture is touched: one message that selected
    // something is enough to refresh it once, and the last note that is not empty is the one
    // shown.
    bool selected = false;
    juce::String note;

    for (auto& message : messages)
    {
        const auto outcome = session.learn (message.getRawData(), message.getRawDataSize());
        selected = selected || outcome.selected;

        if (outcome.note.isNotEmpty())
            note = outcome.note;
    }

    if (selected)
    {
        if (session.isJogSelected())
            show_captions();

        grabKeyboardFocus();
        show_selection();
    }

    if (note.isNotEmpty())
        show_learn_note (note);
}
