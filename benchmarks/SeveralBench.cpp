// Editing several controls at once: one field changed for all 89 controls in the engine,
// and for every control of the view in the editor's panel (the choice, the fields filled
// again and every caption shown anew, as before the next frame is drawn).

#include <benchmark/benchmark.h>

#include "editor/ContentComponent.h"
#include "session/BulkEdit.h"
#include "session/ControlOrder.h"

static void ChangeOneFieldOfAllControls (benchmark::State& state)
{
    const auto mode = (ControlMode) state.range (0);
    const auto map = defaultMap (mode);
    const std::vector<int> all (ControlOrder::all().begin(), ControlOrder::all().end());
    int channel = 0;

    for (auto _ : state)
    {
        channel = (channel + 1) % 4;
        // A channel (a HUI port item) for every control; those without the field are named.
        const auto result = BulkEdit::apply (map, all, 0, { { Field::channel, isHuiMode (mode) ? BulkEdit::By::index : BulkEdit::By::value,
                                                               isHuiMode (mode) ? channel : channel + 1, 0, {} } });
        benchmark::DoNotOptimize (result.map);
    }
}
BENCHMARK (ChangeOneFieldOfAllControls)->Arg (modeUsrdefMcp)->Arg (modeUsrdefHui)->Unit (benchmark::kMillisecond)->MinTime (2.0);

static void ChangeOneFieldOfAllSelectedInPanel (benchmark::State& state)
{
    EditingSession session;
    ContentComponent panel (session);
    session.setMode ((ControlMode) state.range (0));
    panel.stabilize_controls();
    panel.keyPressed (juce::KeyPress ('A', juce::ModifierKeys::ctrlModifier, 'a'));
    int index = 0;

    for (auto _ : state)
    {
        index = index == 2 ? 3 : 2;
        panel.channelField.setSelectedItemIndex (index, juce::sendNotificationSync);
    }

    state.counters["controls"] = (double) session.getSelection().size();
}
BENCHMARK (ChangeOneFieldOfAllSelectedInPanel)->Arg (modeUsrdefMcp)->Arg (modeUsrdefHui)->Unit (benchmark::kMillisecond)->MinTime (2.0);
