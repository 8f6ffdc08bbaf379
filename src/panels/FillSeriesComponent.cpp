/*
 * Turns the typed starts and steps into a FillPlan and shows at once what that plan would give.
 * Each edit, tick or type change runs update(), which reads the fields, stores the plan, asks the
 * preview callback for its lines and sets fillable. That flag gates both the Fill button and
 * Return, and close() then ends the dialog with 1 for a fill or 0 for a cancel. The list model
 * reads the same lines array that update() rewrites, so the list must be told after each change.
 */
#include "FillSeriesComponent.h"

namespace
{
    // The type list's values: kept, then the nibbles of the type field.
    const int typeValues[] = { -1, nibbleNote, nibbleCC, nibblePitch, 0 };

    // A whole number as typed ("-3", "12"); false for anything else.
    bool readNumber (const juce::TextEditor& field, int& value)
    {
        // Only one leading minus is removed, so "--3" fails on the second. Up to four digits pass:
        // "-1234" is read, "12345" is not. On failure value is left as it was.
        const auto text = field.getText().trim();
        const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

        if (digits.isEmpty() || digits.length() > 4 || ! digits.containsOnly ("0123456789"))
            return false;

        value = text.getIntValue();
        return true;
    }
}

// The preview's rows, one line per control; a refused line in red.
struct FillSeriesComponent::Rows final : public juce::ListBoxModel
{
    // Borrowed from the component, and it must be set before the list box gets this model, because
    // getNumRows() follows it without a check.
    juce::StringArray* lines = nullptr;

    int getNumRows() override { return lines->size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool) override
    {
        if (! juce::isPositiveAndBelow (row, lines->size()))
            return;

        const auto& line = (*lines)[row];
        // The colour depends on this exact wording in the preview's lines; if the text changes
        // there, refused lines turn black.
        g.setColour (line.contains (": refused, ") ? juce::Colour (0xffb00000) : juce::Colours::black);
        g.setFont (juce::Font ((float) height * 0.7f));
        g.drawText (line, 4, 0, width - 8, height, juce::Justification::centredLeft, true);
    }
};

FillSeriesComponent::FillSeriesComponent (ControlMode m, Preview p)
    : rows (std::make_unique<Rows>()), mode (m), preview (std::move (p))
{
    const bool hui = isHuiMode (mode);

    for (auto* label : { &typeLabel, &numberLabel, &channelLabel, &startLabel, &stepLabel, &problem })
        addAndMakeVisible (label);

    typeLabel.setText ("Msg Type", juce::dontSendNotification);
    numberLabel.setText (hui ? "Value1 item" : "Message", juce::dontSendNotification);
    channelLabel.setText (hui ? "Value2 item" : "Channel", juce::dontSendNotification);
    startLabel.setText ("Start", juce::dontSendNotification);
    stepLabel.setText ("Step", juce::dontSendNotification);
    problem.setColour (juce::Label::textColourId, juce::Colour (0xffb00000));
    problem.setMinimumHorizontalScale (0.7f);

    typeBox.addItemList ({ "Keep", "Note", "CC", "Pitch Bend", "null" }, 1);
    typeBox.setSelectedItemIndex (0, juce::dontSendNotification);
    typeBox.setTooltip ("The message type every selected control gets (null: fader touch keys only)");
    typeBox.onChange = [this] { update(); };
    // Added hidden, then shown only outside HUI mode. resized() looks at this visibility to decide
    // whether the type row takes up space.
    addChildComponent (typeBox);
    typeBox.setVisible (! hui);
    typeLabel.setVisible (! hui);

    numberOn.setButtonText ("Fill");
    channelOn.setButtonText ("Fill");
    // One row starts ticked: the number row in MCP (start 1, step 1), the channel row in HUI
    // (start 0, step 1).
    numberOn.setToggleState (! hui, juce::dontSendNotification);
    channelOn.setToggleState (hui, juce::dontSendNotification);

    for (auto* on : { &numberOn, &channelOn })
    {
        on->onClick = [this] { update(); };
        addAndMakeVisible (on);
    }

    const std::pair<juce::TextEditor*, const char*> fields[] = {
        { &numberStart, hui ? "0" : "1" }, { &numberStep, "1" }, { &channelStart, hui ? "0" : "1" }, { &channelStep, hui ? "1" : "0" }
    };

    for (auto& [field, text] : fields)
    {
        field->setInputRestrictions (5, "-0123456789");
        // The false suppresses the change notification; the single update() at the end of the
        // constructor covers all four fields.
        field->setText (text, false);
        field->setJustification (juce::Justification::centred);
        field->onTextChange = [this] { update(); };
        // Return does not go through the Fill button, so its disabled state would not stop it; the
        // flag has to be tested here too.
        field->onReturnKey = [this] { if (fillable) close (1); };
        field->onEscapeKey = [this] { close (0); };
        addAndMakeVisible (field);
    }

    numberStart.setTooltip (hui ? "The Value1 (zone) item of the first control, counted from 0" : "The note or CC number of the first control (0..127)");
    channelStart.setTooltip (hui ? "The Value2 (port) item of the first control, counted from 0" : "The channel of the first control (1..16)");

    rows->lines = &lines;
    previewList.setModel (rows.get());
    previewList.setRowHeight (18);
    previewList.setColour (juce::ListBox::outlineColourId, juce::Colours::grey);
    previewList.setColour (juce::ListBox::backgroundColourId, juce::Colours::white);
    previewList.setOutlineThickness (1);
    addAndMakeVisible (previewList);

    fillButton.onClick = [this] { if (fillable) close (1); };
    cancelButton.onClick = [this] { close (0); };
    addAndMakeVisible (fillButton);
    addAndMakeVisible (cancelButton);

    // The keys start in the first field (the type list in User Define (MCP)) and go down
    // the rows, to Fill and Cancel.
    int order = 1;
    for (auto* c : std::initializer_list<juce::Component*> { &typeBox, &numberOn, &numberStart, &numberStep, &channelOn,
                                                             &channelStart, &channelStep, &fillButton, &cancelButton })
        c->setExplicitFocusOrder (order++);

    previewList.setWantsKeyboardFocus (false);
    setSize (460, 380);
    update();
    firstFocus = std::make_unique<FieldFocus> (isHuiMode (mode) ? static_cast<juce::Component&> (numberStart) : typeBox);
}

FillSeriesComponent::~FillSeriesComponent()
{
    // Members are destroyed in reverse order of declaration, so rows goes before previewList.
    // Detaching the model first keeps the list from holding a pointer to a deleted object.
    previewList.setModel (nullptr);
}

void FillSeriesComponent::resized()
{
    const int left = 16, labelW = 90, toggleW = 56, fieldW = 64;
    int y = 14;

    startLabel.setBounds (left + labelW + toggleW, y, fieldW, 20);
    stepLabel.setBounds (startLabel.getRight() + 8, y, fieldW, 20);
    y += 24;

    // In HUI mode this row is skipped and everything below moves up 32 pixels: at the height of
    // 380 the preview starts at y 128 instead of 160 and is 206 high instead of 174.
    if (typeBox.isVisible())
    {
        typeLabel.setBounds (left, y, labelW, 24);
        typeBox.setBounds (left + labelW + toggleW, y, 2 * fieldW + 8, 24);
        y += 32;
    }

    for (auto [label, on, start, step] : { std::tuple<juce::Label*, juce::ToggleButton*, juce::TextEditor*, juce::TextEditor*> { &numberLabel, &numberOn, &numberStart, &numberStep },
                                          { &channelLabel, &channelOn, &channelStart, &channelStep } })
    {
        label->setBounds (left, y, labelW, 24);
        on->setBounds (left + labelW, y, toggleW, 24);
        start->setBounds (left + labelW + toggleW, y, fieldW, 24);
        step->setBounds (start->getRight() + 8, y, fieldW, 24);
        y += 32;
    }

    problem.setBounds (left, y, getWidth() - 2 * left, 22);
    y += 26;

    const int buttonsY = getHeight() - 36;
    previewList.setBounds (left, y, getWidth() - 2 * left, buttonsY - 10 - y);
    cancelButton.setBounds (getWidth() - left - 90, buttonsY, 90, 24);
    fillButton.setBounds (cancelButton.getX() - 100, buttonsY, 90, 24);
}

void FillSeriesComponent::update()
{
    BulkEdit::FillPlan s;
    juce::String unreadable;

    // HUI has no type choice, so it gets -1, the value for keeping the type. An index of -1, when
    // nothing is selected, is clamped to 0 and means "Keep" as well.
    s.type = isHuiMode (mode) ? -1 : typeValues[juce::jlimit (0, 4, typeBox.getSelectedItemIndex())];
    s.number = numberOn.getToggleState();
    s.channel = channelOn.getToggleState();

    for (auto [on, field, value, what] : { std::tuple<bool, juce::TextEditor*, int*, juce::String> { s.number, &numberStart, &s.numberStart, numberLabel.getText() + " start" },
                                         { s.number, &numberStep, &s.numberStep, numberLabel.getText() + " step" },
                                         { s.channel, &channelStart, &s.channelStart, channelLabel.getText() + " start" },
                                         { s.channel, &channelStep, &s.channelStep, channelLabel.getText() + " step" } })
    {
        // Fields of an unticked row are disabled and not read, so bad text there blocks nothing
        // and the plan keeps its default values. With several unreadable fields only the first is
        // named, for example "The message start is not a whole number".
        field->setEnabled (on);

        if (on && ! readNumber (*field, *value) && unreadable.isEmpty())
            unreadable = "The " + what.toLowerCase() + " is not a whole number";
    }

    // Stored even when the fill turns out impossible, so getPlan() is only meaningful together
    // with canFill() or a dialog result of 1.
    plan = s;
    lines.clear();

    if (unreadable.isNotEmpty())
    {
        fillable = false;
        problem.setText (unreadable, juce::dontSendNotification);
    }
    else if (s.type < 0 && ! s.number && ! s.channel)
    {
        fillable = false;
        problem.setText ("Nothing to fill: pick a type or tick a row", juce::dontSendNotification);
    }
    else
    {
        const auto result = preview (s);
        // The lines are shown for a refused plan too, so the controls at fault can be found in the
        // list. The problem label has room for one reason: with three refusals it shows the first
        // and " (and 2 more)".
        lines = result.preview;
        fillable = ! result.wasRefused();
        problem.setText (result.wasRefused() ? result.refused[0] + (result.refused.size() > 1 ? " (and " + juce::String (result.refused.size() - 1) + " more)" : juce::String())
                                             : juce::String(),
                         juce::dontSendNotification);
    }

    fillButton.setEnabled (fillable);
    // updateContent() picks up a new row count; the repaint is needed as well, since the text can
    // change while the count stays the same.
    previewList.updateContent();
    previewList.repaint();
}

void FillSeriesComponent::close (int result)
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

void FillSeriesComponent::paintOverChildren (juce::Graphics& g)
{
    paintFocusRing (g, *this);
}
