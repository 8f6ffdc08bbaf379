#pragma once

// The Fill Series dialog: a message type to give every selected control (User Define
// (MCP)), and a start and a step for the message number and for the channel (in User
// Define (HUI) for the Value1 and Value2 items), with a line per control of what it will
// send. A number a control cannot send is said and the fill cannot be made: nothing is
// clamped. The caller reads the plan after the dialog closes with 1.

#include <juce_gui_basics/juce_gui_basics.h>

#include "DialogFields.h"

#include "session/BulkEdit.h"

#include <functional>

class FillSeriesComponent : public juce::Component
{
public:
    // What a plan would give the selection (the session's preview).
    using Preview = std::function<BulkEdit::Result (const BulkEdit::FillPlan&)>;

    FillSeriesComponent (ControlMode mode, Preview preview);
    ~FillSeriesComponent() override;

    void resized() override;
    // The field with the keys has a ring.
    void paintOverChildren (juce::Graphics& g) override;
    void focusOfChildComponentChanged (FocusChangeType) override { repaint(); }

    BulkEdit::FillPlan getPlan() const { return plan; }
    // Whether the fill can be made as it stands (what "Fill" says).
    bool canFill() const { return fillable; }
    // The lines of the preview and what keeps the fill from being made ("" when nothing).
    juce::StringArray getPreviewLines() const { return lines; }
    juce::String getProblem() const { return problem.getText(); }

    juce::Label typeLabel, numberLabel, channelLabel, startLabel, stepLabel, problem;
    juce::ComboBox typeBox;            // "Keep", "Note", "CC", "Pitch Bend", "null" (MCP only)
    juce::ToggleButton numberOn, channelOn;
    juce::TextEditor numberStart, numberStep, channelStart, channelStep;
    juce::ListBox previewList;
    juce::TextButton fillButton { "Fill" }, cancelButton { "Cancel" };

    // Reads the fields and shows what they give (called on every change).
    void update();

private:
    struct Rows;
    std::unique_ptr<Rows> rows;

    const ControlMode mode;
    Preview preview;
    BulkEdit::FillPlan plan;
    juce::StringArray lines;
    bool fillable = false;

    void close (int result);

    std::unique_ptr<FieldFocus> firstFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FillSeriesComponent)
};
