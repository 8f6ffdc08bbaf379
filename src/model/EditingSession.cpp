/*
 * Holds which control is selected and turns each edit, reset or load of the maps into one undoable
 * step. A change runs between beforeEdit(), which captures the store's maps, and afterEdit(),
 * which commits the difference to the history and tells the state keeper. The jog wheel is
 * selected by page and direction rather than by id, and jogShown holds the values its two
 * directions show for the page. Code that changes the maps, the mode or the page calls refresh()
 * afterwards, so that those values follow. Learning matches incoming MIDI bytes against an index
 * that is rebuilt on demand, and selects the control found.
 */
#include "EditingSession.h"
#include "Captions.h"
#include "JogWheel.h"
#include "KeptState.h"
#include "ProductInfo.h"
#include "link/MappingTransfer.h"

namespace
{
    // Asked for again at each use and may be null, so the callers here test it first.
    ZantorPlus* store() { return ZantorPlus::getInstance(); }

    // The jog ids are 73/74 on page 0, 86/87 on page 1 and 88/89 on page 2. directionOf() and
    // pageOf() are meaningful only for ids this accepts: 88 gives direction 0 on page 2, but 80
    // would also give a page.
    bool isJogDirection (int id) { return id == 73 || id == 74 || (id >= 86 && id <= 89); }
    int directionOf (int id)     { return (id == 73 || id == 86 || id == 88) ? 0 : 1; }
    int pageOf (int id)          { return id <= 74 ? 0 : (id <= 87 ? 1 : 2); }
}

// The learn index is rebuilt only when the maps, the mode, the view or the jog page changed.
struct EditingSession::LearnIndex final : public juce::ValueTree::Listener
{
    // Starts true so that the first message builds the index.
    bool dirty = true;
    // With `extender`, what the index was last built for. learn() compares these itself, while the
    // listener reports changes in the tree.
    int mode = -1, page = -1;
    bool extender = false;
    juce::ValueTree watched;

    ~LearnIndex() override { watched.removeListener (this); }
    // The handle must stay a member, because JUCE ties listeners to the ValueTree object they were
    // added to. The listener comes off before the assignment, and `dirty` is set by hand since a
    // new tree has sent no change.
    void watch (juce::ValueTree tree) { watched.removeListener (this); watched = tree; watched.addListener (this); dirty = true; }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { dirty = true; }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override             { dirty = true; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override      { dirty = true; }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override              { dirty = true; }
    void valueTreeRedirected (juce::ValueTree&) override                               { dirty = true; }
};

//==============================================================================
EditingSession::EditingSession()
    : learnIndex (std::make_unique<LearnIndex>())
{
    // The jog page and the view may have been kept from the last run; the page key of a
    // kept page is shown lit.
    jogDirection = 0;
    pageKeyLit = true;

    if (auto* s = store())
        s->setProtocol (s->getProtocol());

    refresh();
}

// Defined here because unique_ptr needs the complete LearnIndex to delete it, and the header only
// declares that type.
EditingSession::~EditingSession() = default;

int EditingSession::getJogPage() const noexcept      { return jogPage; }
int EditingSession::getJogDirection() const noexcept { return jogDirection; }
bool EditingSession::isExtenderView() const noexcept { return extenderView; }

int EditingSession::getSelectedId() const
{
    // A jog selection is stored as a direction, and its id is worked out at each call from the
    // mode and the page. `selected` is -1 meanwhile.
    return selectedJog ? jogButtonId (jogDirection) : selected;
}

int EditingSession::jogButtonId (int direction) const
{
    return jogButtonControl (currentMode(), jogPage, direction);
}

bool EditingSession::isShown (int id) const
{
    // These ids are in both views. The ranges further down belong to the main unit only, and -1
    // falls in none of them.
    if ((id >= 1 && id <= 48) || (id >= 65 && id <= 72) || (id >= 77 && id <= 84))
        return true;

    if (extenderView)
        return false;

    return (id >= 49 && id <= 64) || id == 75 || id == 76 || id == 85 || id == jogButtonId (0) || id == jogButtonId (1);
}

//==============================================================================
void EditingSession::select (int id)
{
    if (id == 75 || id == 76)
    {
        // Key 75 stands for page 1 and 76 for page 2. With page 1 shown, 75 gives page 0 and 76
        // gives page 2; the direction is kept.
        const int page = id - 74;
        showJogPage (page == jogPage ? 0 : page, jogDirection);
    }
    else if (isJogDirection (id))
    {
        // Takes only the direction from the id and stays on the page shown: 88 clicked while page
        // 0 is up selects direction 0 of page 0. A caller that wants the id's own page calls
        // showJogPage() itself.
        showJogPage (jogPage, directionOf (id));
    }
    else
    {
        selected = id;
        selectedJog = false;
        pageKeyLit = false;
    }
}

void EditingSession::clearSelection()
{
    selected = -1;
    selectedJog = false;
    pageKeyLit = false;
}

void EditingSession::showJogPage (int page, int direction)
{
    jogPage = juce::jlimit (0, 2, page);
    jogDirection = direction & 1;
    // Only one kind of selection holds at a time, so the plain id is dropped when the jog wheel is
    // selected.
    selected = -1;
    selectedJog = true;
    pageKeyLit = true;
    // Must follow the assignment of jogPage, which refresh() reads.
    refresh();
}

void EditingSession::refresh()
{
    // Both directions are asked for again, including an entry that choose() emptied after an edit.
    for (int direction = 0; direction < 2; ++direction)
        jogShown[(size_t) direction] = jogValue (jogPage, direction);
}

//==============================================================================
void EditingSession::setView (bool extender)
{
    // Set before the test below, since isShown() answers for the view in force.
    extenderView = extender;

    if (const int id = getSelectedId(); id >= 0 && ! isShown (id))
        clearSelection();

    if (auto* s = store())
        s->setDeviceModel (extender ? 161 : 156);
}

void EditingSession::chooseMode (int selectorIndex)
{
    auto* s = store();

    if (s == nullptr || selectorIndex < 0)
        return;

    // Items 0 to 2 are used as the mode number directly; item 3 is settled by the last user
    // protocol.
    ControlMode mode = selectorIndex;

    if (selectorIndex == 3)
        mode = ZantorPlus::getLastUserProtocol() == protocolMcp ? modeUsrdefMcp : modeUsrdefHui;

    s->setMode (mode);
    refresh();
}

void EditingSession::chooseProtocol (int index)
{
    if (auto* s = store())
    {
        s->setMode (index == 0 ? modeUsrdefMcp : modeUsrdefHui);
        s->setProtocol (index);
    }

    refresh();
}

//==============================================================================
FieldSubject EditingSession::subject() const
{
    FieldSubject c;
    c.mode = currentMode();
    c.id = getSelectedId();
    c.jogPage = jogPage;

    const auto record = currentMapControl (c.id);
    const auto& shown = jogShown[(size_t) jogDirection];
    // A jog direction shows its page's function when there is one, and otherwise the value in its
    // record, as any other control does.
    c.value = selectedJog && shown.has_value() ? *shown : (int) record[MapIds::value];
    c.value1 = record[MapIds::value1];
    c.value2 = record[MapIds::value2];
    return c;
}

FieldContent EditingSession::field (Field f) const
{
    if (getSelectedId() < 0)
        return {};

    return fieldContent (f, subject());
}

FieldTarget EditingSession::target (int id, int direction) const
{
    FieldTarget t;
    t.id = id;
    t.record = currentMapControl (id);
    const auto& shown = jogShown[(size_t) (direction & 1)];
    // Direction -1 means a control that is not a jog button. The mask then picks entry 1, but the
    // test of the direction keeps it from being used.
    t.standsFor = direction >= 0 && shown.has_value() ? *shown : (int) t.record[MapIds::value];
    return t;
}

// Captures the maps, lets applyFieldChoice() write to the records, then commits. The capture has
// to come before any write, or the step would miss part of the change.
FieldSet EditingSession::choose (Field f, int index)
{
    auto* s = store();
    const int id = getSelectedId();

    if (s == nullptr || id < 0)
        return 0;

    // Each choice is one step of the mode's history.
    const auto before = beforeEdit();
    const int direction = selectedJog ? jogDirection : -1;
    auto edited = target (id, direction);

    // On page 0 the jog wheel's two directions are edited together.
    std::optional<FieldTarget> partner;
    if (selectedJog && id >= 73 && id <= 74 && jogPage == 0)
        partner = target (jogButtonId (1 - direction), 1 - direction);

    // Only the message field needs the value behind the item; the other fields work from the index
    // alone.
    const int itemValue = f == Field::message ? fieldItemValue (f, subject(), index) : 0;
    const auto refill = applyFieldChoice (f, index, itemValue, s->getMode(), jogPage, edited,
                                          partner.has_value() ? &*partner : nullptr);

    // The record now holds the chosen value, so the page's function must no longer hide it.
    if (selectedJog && edited.valueWritten)
        jogShown[(size_t) direction].reset();

    if (partner.has_value() && partner->valueWritten)
        jogShown[(size_t) (1 - direction)].reset();

    afterEdit (before);
    return refill;
}

//==============================================================================
EditHistory::Before EditingSession::beforeEdit() const
{
    auto* s = store();
    // Captures the maps of all modes, not just the current one, because a load may write to the
    // map of another mode.
    return s != nullptr ? EditHistory::capture (s->getModes(), getSelectedId()) : EditHistory::Before();
}

void EditingSession::afterEdit (const EditHistory::Before& before, std::function<void (bool redone)> alongside)
{
    // The step goes to the mode that is current now, after the edit. For a load this is the mode
    // read back from the store once the file is in.
    if (auto* s = store())
        history.commit (s->getMode(), before, std::move (alongside));

    // Noted even when commit() found no difference and recorded no step.
    if (auto* keeper = StateKeeper::getActive())
        keeper->noteMapsEdited();
}

void EditingSession::reset()
{
    if (auto* s = store())
    {
        const auto before = beforeEdit();
        ControlMap::applyDefaults (s->getCurrentMap());
        afterEdit (before);
    }

    refresh();
}

juce::Result EditingSession::load (const juce::File& file, ZantorPlus::LoadReport& report)
{
    auto* s = store();

    if (s == nullptr)
        return juce::Result::fail ("Could not load mapping data");

    const auto before = beforeEdit();
    auto* keeper = StateKeeper::getActive();
    // The file states of all modes are kept, as the mode the file belongs to is known only after
    // the load.
    std::array<StateKeeper::FileState, numControlModes> filesBefore;

    if (keeper != nullptr)
        for (int m = 0; m < numControlModes; ++m)
            filesBefore[(size_t) m] = keeper->getFileState ((ControlMode) m);

    const auto result = s->loadMapping (file, &report);

    if (result.wasOk())
    {
        // The map comes from the file now; undo gives the map back its earlier file too.
        const auto mode = s->getMode();
        std::function<void (bool)> alongside;

        if (keeper != nullptr)
        {
            // Noted before `now` is read in the capture below, so that `now` names the loaded
            // file. Undo then goes from `now` to `was`, and redo from `was` to `now`. The keeper
            // is looked up again at that time instead of being captured.
            keeper->noteSavedOrLoaded (mode, file);
            alongside = [mode, was = filesBefore[(size_t) mode], now = keeper->getFileState (mode)] (bool redone)
            {
                // Only while the mode's file is the one this step left: after a save or a
                // load in between, the file state names what that file holds now.
                if (auto* k = StateKeeper::getActive(); k != nullptr && k->getFileState (mode) == (redone ? was : now))
                    k->setFileState (mode, redone ? now : was);
            };
        }

        afterEdit (before, std::move (alongside));
    }

    refresh();
    return result;
}

bool EditingSession::step (bool redo, bool* reselected)
{
    auto* s = store();

    if (s == nullptr)
        return false;

    const auto mode = s->getMode();
    int selectedId = -1;

    // With no step to take, this returns before `reselected` is written, so the caller's variable
    // keeps its value.
    if (! (redo ? history.redo (mode, &selectedId) : history.undo (mode, &selectedId)))
        return false;

    if (auto* keeper = StateKeeper::getActive())
        keeper->noteMapsEdited();

    // The mode stays; the store finds its map again (a whole map may have been put back).
    s->setMode (mode);
    refresh();

    // Not the jog page keys: selecting them switches the page.
    const bool again = selectedId != 75 && selectedId != 76 && isShown (selectedId);

    // isShown() lets a jog id through only when it is on the page shown, so select() has just the
    // direction to set.
    if (again)
        select (selectedId);

    if (reselected != nullptr)
        *reselected = again;

    return true;
}

//==============================================================================
bool EditingSession::updateMarks()
{
    auto* keeper = StateKeeper::getActive();
    auto* s = store();

    if (keeper == nullptr || s == nullptr)
        return false;

    const auto port = s->getOutputDeviceName();
    // Mixes the port name into the keeper's stamp, so that choosing another port also leads to new
    // marks.
    const auto stamp = keeper->getChangeStamp() ^ (juce::uint64) port.hashCode64();

    if (marksKnown && stamp == marksStamp)
        return true;

    marksKnown = true;
    marksStamp = stamp;
    marks.title = keeper->titleFor (juce::String (ProductInfo::applicationName) + " V" + ProductInfo::versionNumber);

    // Builds the whole transfer to compare its bytes with what the port last got, which is why the
    // stamp is tested first.
    const auto bytes = MappingTransfer::build (s->getCurrentMap(), s->getMode(), extenderView ? 161 : 156).toBytes();
    marks.sendMarked = keeper->needsSend (port, bytes);
    return true;
}

//==============================================================================
bool EditingSession::isLearnable (const juce::MidiMessage& message)
{
    // Active sensing and clock are single bytes, so the size test alone would let them through.
    return ! (message.isSysEx() || message.getRawDataSize() > 3 || message.isActiveSense() || message.isMidiClock());
}

void EditingSession::startLearning()
{
    if (auto* s = store())
        learnIndex->watch (s->getModes());
}

EditingSession::LearnOutcome EditingSession::learn (const juce::uint8* d, int size)
{
    auto* s = store();

    if (s == nullptr)
        return {};

    // Built from the map as it is now: the maps, the mode, the view or the jog page may
    // have changed since the last message.
    auto& index = *learnIndex;

    // Nothing is rebuilt when the maps change, only here when the next message arrives, so a run
    // of edits costs one build.
    if (index.dirty || index.mode != s->getMode() || index.extender != extenderView || index.page != jogPage)
    {
        learnMessages.build (s->getCurrentMap(), s->getMode(), extenderView ? 161 : 156, extenderView);
        index.dirty = false;
        index.mode = s->getMode();
        index.extender = extenderView;
        index.page = jogPage;
    }

    if (size < 1)
        return {};

    // Bytes a short message lacks are matched as 0.
    const auto ids = learnMessages.matchAll (d[0], size > 1 ? d[1] : 0, size > 2 ? d[2] : 0);

    if (ids.empty())
    {
        // A HUI zone comes before its port: nothing to say yet.
        if (learnMessages.isHui() && size >= 2 && (d[0] & 0xF0) == 0xB0 && d[1] == 0x0F)
            return {};

        return { false, "Not mapped: " + learnMessages.describeLast() };
    }

    // The first match is selected; a second one is only named in the note.
    const int id = ids.front();
    LearnOutcome outcome;

    if (isJogDirection (id))
    {
        // A jog direction of another page: the page is shown first, as its page key does.
        if (! extenderView)
        {
            // Calls showJogPage() and not select(), which would stay on the current page: id 88
            // needs page 2, direction 0.
            showJogPage (pageOf (id), directionOf (id));
            outcome.selected = true;
        }
    }
    else if (isShown (id))
    {
        select (id);
        outcome.selected = true;
    }

    if (! outcome.selected)
        outcome.note = learnMessages.describeLast() + ": " + controlPlaceName (id) + " (not in this view)";
    else if (ids.size() > 1)
        outcome.note = learnMessages.describeLast() + ": another control sends the same message ("
                     + controlPlaceName (ids[1]) + ")";

    return outcome;
}
