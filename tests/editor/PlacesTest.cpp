// The places the end-to-end scripts point at (tests/e2e/places.txt) hit, in the laid-out
// windows, what the table says lies there: a change of layout fails here, by name, rather
// than as a click of a script that lands somewhere else.

#include "EditorTestFixture.h"

#include "ports/VirtualUnit.h"
#include "panels/DeviceSelectComponent.h"
#include "panels/FillSeriesComponent.h"
#include "panels/FirmwareUpgradeComponent.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <typeinfo>

namespace
{
    // One row of the table. The check is picked by what: "-", "button:" or "control:" with a
    // value, "picture", "nothing", or a name from the test's own map. The point counts from the
    // top left corner of the named window.
    struct Place
    {
        std::string name, window;
        int x = 0, y = 0;
        std::string what;
    };

    // A file that can't be read loads as empty text and so gives no rows, which the test has to
    // catch by counting them.
    std::vector<Place> readPlaces()
    {
        const auto file = juce::File (LAYRA_TEST_DATA_DIR).getSiblingFile ("e2e").getChildFile ("places.txt");
        std::vector<Place> places;
        std::istringstream lines (file.loadFileAsString().toStdString());

        for (std::string line; std::getline (lines, line);)
        {
            if (line.empty() || line[0] == '#')
                continue;

            Place p;
            std::istringstream words (line);
            // Skipping the blanks after y lets getline take the rest of the line whole, so a text
            // with spaces, such as "mode selector", stays in one piece.
            words >> p.name >> p.window >> p.x >> p.y >> std::ws;
            std::getline (words, p.what);
            places.push_back (p);
        }

        return places;
    }

    // The components a click at a point reaches: the deepest one there and its parents, up
    // to the window's content.
    std::vector<juce::Component*> hitChain (juce::Component& content, juce::Point<int> point)
    {
        std::vector<juce::Component*> chain;

        // The content itself is the last entry, as the walk stops at its parent. A point that hits
        // nothing gives an empty chain.
        for (auto* c = content.getComponentAt (point); c != nullptr && c != content.getParentComponent(); c = c->getParentComponent())
            chain.push_back (c);

        return chain;
    }

    std::string describe (const std::vector<juce::Component*>& chain)
    {
        std::string text;

        for (auto* c : chain)
        {
            // Dereferencing gives the name of the actual class rather than Component. Its spelling
            // depends on the compiler, so it serves failure messages only.
            text += (text.empty() ? "" : " < ") + std::string (typeid (*c).name());

            if (auto* b = dynamic_cast<juce::Button*> (c))
                text += " '" + b->getButtonText().toStdString() + "'";
        }

        return text.empty() ? "nothing" : text;
    }
}

class Places : public EditorTest {};

TEST_F (Places, EveryPlaceTheScriptsPointAtHitsWhatTheTableNames)
{
    auto bus = std::make_shared<VirtualMidiBus>();
    VirtualZantorUnit unit (bus, 156);
    MidiPorts::set (std::make_unique<CombinedMidiPorts> (std::make_unique<VirtualMidiBus>(), bus));

    // The windows at the size they are shown at: the editor with the first knob selected
    // (its fields then take clicks), the wizard, and the two choosers.
    panel->setSize (1000, 576);
    click (65);
    orvex::FirmwareUpgradeComponent wizard (156, true);
    DeviceSelectComponent chooser;
    DeviceSelectComponent wizardChooser (DeviceSelectComponent::upgraderPorts());
    FillSeriesComponent fillSeries (modeUsrdefMcp, [this] (const BulkEdit::FillPlan& plan) { return session().previewSeries (plan); });

    // The keys are the window names used in the table's second column. The map holds plain
    // pointers to components owned elsewhere.
    const std::map<std::string, juce::Component*> windows = {
        { "editor", panel.get() }, { "wizard", &wizard }, { "chooser", &chooser }, { "wizard-chooser", &wizardChooser },
        { "fill-series", &fillSeries },
    };
    const std::map<std::string, juce::Component*> named = {
        { "mode selector", &panel->modeSelector }, { "message field", &panel->messageField }, { "channel field", &panel->channelField },
    };

    // The table's points hold only for these sizes, so a resized window is reported here as well
    // as by the places it moves.
    EXPECT_EQ (panel->getLocalBounds(), juce::Rectangle<int> (1000, 576));
    EXPECT_EQ (wizard.getLocalBounds(), juce::Rectangle<int> (514, 464));
    EXPECT_EQ (chooser.getLocalBounds(), juce::Rectangle<int> (300, 200));
    EXPECT_EQ (wizardChooser.getLocalBounds(), juce::Rectangle<int> (300, 200));
    EXPECT_EQ (fillSeries.getLocalBounds(), juce::Rectangle<int> (460, 380));

    const auto places = readPlaces();
    // Without rows the loop below would check nothing and the test would pass.
    ASSERT_GE (places.size(), 10u) << "tests/e2e/places.txt was not read";

    for (auto& p : places)
    {
        SCOPED_TRACE (p.name + " (" + p.window + " " + std::to_string (p.x) + "," + std::to_string (p.y) + ": " + p.what + ")");

        if (p.what == "-")
            continue;

        // Stops the test here, because at() throws for a name that isn't in the map.
        ASSERT_EQ (windows.count (p.window), 1u) << "no such window";
        auto& window = *windows.at (p.window);
        // getComponentAt finds nothing in a component that isn't visible.
        window.setVisible (true);
        ASSERT_TRUE (window.getLocalBounds().contains (p.x, p.y)) << "outside the window";

        const auto chain = hitChain (window, { p.x, p.y });
        // A match anywhere in the chain counts, so a point on a child inside a button still hits
        // the button.
        const auto found = [&chain] (auto&& isIt) { return std::any_of (chain.begin(), chain.end(), isIt); };

        // rfind from position 0 matches only at the start, making this a prefix test;
        // "button:Save" leaves "Save" after its 7 characters.
        if (p.what.rfind ("button:", 0) == 0)
        {
            const auto text = p.what.substr (7);
            EXPECT_TRUE (found ([&text] (juce::Component* c)
                                { auto* b = dynamic_cast<juce::Button*> (c); return b != nullptr && b->getButtonText() == juce::String (text); }))
                << "hits " << describe (chain);
        }
        else if (p.what.rfind ("control:", 0) == 0)
        {
            const auto id = std::stoi (p.what.substr (8));
            EXPECT_TRUE (found ([id] (juce::Component* c)
                                { auto* b = dynamic_cast<MappableButton*> (c); return b != nullptr && b->getId() == id; }))
                << "hits " << describe (chain);
        }
        else if (p.what == "picture")
        {
            // The picture itself or a section's empty place: a band starts there.
            ASSERT_FALSE (chain.empty());
            // Only the deepest component counts here: a control has its section as a parent, so
            // searching the whole chain would accept a point on a control.
            auto* hit = chain.front();
            EXPECT_TRUE (hit == &panel->unit || hit == &panel->mixerSection || hit == &panel->controlSection)
                << "hits " << describe (chain);
        }
        else if (p.what == "nothing")
        {
            // Labels and plain components may lie here; only a button or combo box in the chain
            // fails the check.
            EXPECT_FALSE (found ([] (juce::Component* c)
                                 { return dynamic_cast<juce::Button*> (c) != nullptr || dynamic_cast<juce::ComboBox*> (c) != nullptr; }))
                << "hits " << describe (chain);
        }
        else
        {
            ASSERT_EQ (named.count (p.what), 1u) << "no such thing in the table's vocabulary";
            auto* wanted = named.at (p.what);
            // Compared by identity, so another component of the same class doesn't pass.
            EXPECT_TRUE (found ([wanted] (juce::Component* c) { return c == wanted; })) << "hits " << describe (chain);
        }
    }

    // The ports are set through a static call and would otherwise outlast this test.
    MidiPorts::set (nullptr);
}
