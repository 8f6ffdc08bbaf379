#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/MappableButton.h"

// Lets the message loop run briefly so that posted callbacks (button clicks, async
// updates) are delivered.
inline void pumpMessages (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Clicks whatever a user would hit at a point of a component: the deepest child that
// takes mouse clicks there. Returns true when that was a button.
inline bool clickAt (juce::Component& parent, juce::Point<int> position)
{
    parent.setVisible (true); // hit-testing only finds visible components
    auto* target = parent.getComponentAt (position);

    if (auto* button = dynamic_cast<juce::Button*> (target))
    {
        button->triggerClick();
        pumpMessages();
        return true;
    }

    return false;
}

// Records the controls whose buttons were clicked.
struct ClickRecorder : juce::Button::Listener
{
    std::vector<int> clicked;
    std::vector<ControlKind> kinds;
    std::vector<juce::Button*> watched;

    ~ClickRecorder() override
    {
        for (auto* b : watched)
            b->removeListener (this);
    }

    void listenTo (juce::Component& section)
    {
        for (auto* child : section.getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child))
            {
                b->addListener (this);
                watched.push_back (b);
            }
    }

    void buttonClicked (juce::Button* b) override
    {
        if (auto* m = dynamic_cast<MappableButton*> (b))
        {
            clicked.push_back (m->getId());
            kinds.push_back (m->getKind());
        }
    }
};

// A text description of every child: texts, caption links and colours.
inline std::string describeChildren (juce::Component& parent)
{
    std::string out;
    const int colourIds[] = { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                              juce::TextButton::textColourOffId, juce::TextButton::textColourOnId,
                              juce::Label::textColourId, juce::Label::backgroundColourId };

    for (auto* child : parent.getChildren())
    {
        out += child->getName().toStdString() + "|";

        if (auto* l = dynamic_cast<juce::Label*> (child))
            out += l->getText().toStdString();

        if (auto* b = dynamic_cast<MappableButton*> (child))
            out += b->getButtonText().toStdString() + "@" + std::to_string ((size_t) b->getCaptionLabel())
                 + "#" + std::to_string (b->getId()) + "k" + std::to_string (b->getKind());

        for (auto id : colourIds)
            if (child->isColourSpecified (id))
                out += " " + child->findColour (id).toString().toStdString();

        out += "\n";
    }

    return out;
}
