/*
 * Carries one user's edits, selection and mode changes over a set of maps indexed by mode. Field
 * choices, bulk edits, resets and loads build a changed copy of a map and pass it to commitEdit,
 * which stores it and files a step in that mode's history; step() later puts a stored map back.
 * The selection is one of three exclusive forms, a list of several ids, the jog direction or a
 * single id, and the methods that set one form clear the others. Two counters record changes, and
 * transfer(), getMarks() and learn() rebuild their cached data when the counter they watch has
 * moved. Code that changes something these caches read must therefore raise the matching counter.
 */
#include "EditingSession.h"
#include "ControlOrder.h"
#include "JogWheel.h"

#include "document/ProductInfo.h"
#include "ports/MappingSender.h"
#include "wire/Captions.h"
#include "wire/MapSheet.h"

//==============================================================================
EditingSession::EditingSession() : EditingSession (MapSet(), ViewState()) {}

EditingSession::EditingSession (MapSet m, ViewState v, FileStates f)
    : maps (std::move (m)), view (std::move (v)), files (std::move (f))
{
    // The page is used to work out the jog buttons' ids and the mode to index the maps and files,
    // so values from outside are brought into range before anything reads them.
    view.jogPage = juce::jlimit (0, 2, view.jogPage);
    view.jogDirection &= 1;
    view.mode = juce::jlimit (0, numControlModes - 1, view.mode);

    // In a user-defined mode the remembered protocol has to agree with the mode; in a fixed mode
    // the one passed in stays.
    if (isUserMode (view.mode))
        view.lastUserProtocol = protocolOfMode (view.mode);

    // A page kept from the last run shows its page key lit.
    pageKeyLit = true;
}

EditingSession::~EditingSession() = default;

// The reference is to the one cached object, which a later call overwrites after a kept change.
// Code that needs the bytes across edits takes a copy, as send() does.
const MappingTransfer& EditingSession::transfer() const
{
    // The maps, the mode and the view are what the kept state holds: built again when one
    // of them changed.
    if (transferStamp != keptChanges)
    {
        cachedTransfer = MappingTransfer::build (currentMap(), view.deviceModel());
        transferStamp = keptChanges;
    }

    return cachedTransfer;
}

// Replaces the working state without making undo steps. The chosen port and the record of what was
// sent stay as they were.
void EditingSession::restore (const KeptState::Contents& c)
{
    maps = c.maps;
    files = c.files;
    recentFiles.clear();

    // Relative paths and repeats are dropped, and reading stops adding once the list is full, so
    // the earliest entries win.
    for (const auto& path : c.recentFiles)
        if (juce::File::isAbsolutePath (path) && recentFiles.size() < KeptState::maxRecentFiles)
            recentFiles.addIfNotAlreadyThere (juce::File (path));

    view.extender = c.extender;
    view.jogPage = juce::jlimit (0, 2, c.jogPage);
    view.jogDirection = 0;
    // Set before enterMode, which overwrites it when the restored mode is user-defined. In the
    // other order a restored HUI mode would be remembered as MCP.
    view.lastUserProtocol = protocolMcp;
    enterMode (c.mode);
    history.clear();
    clearSelection();
    // Has to follow clearSelection, which puts the page key out.
    pageKeyLit = true;
    // Counted without a test, because enterMode counts a change of mode alone and the maps may
    // differ while the mode is the same.
    keptChanged();
}

// The port, the jog direction and the last user protocol are not part of the result, so restore()
// gives the last two fixed starting values.
KeptState::Contents EditingSession::keptContents() const
{
    KeptState::Contents c;
    c.maps = maps;
    c.mode = view.mode;
    c.extender = view.extender;
    c.jogPage = view.jogPage;
    c.files = files;

    for (const auto& file : recentFiles)
        c.recentFiles.add (file.getFullPathName());

    return c;
}

void EditingSession::noteRecentFile (const juce::File& file)
{
    // A path the kept state could not hold is not listed.
    if (file == juce::File() || file.getFullPathName().length() > 4096)
        return;

    // Removing the file first moves a known one to the front instead of listing it twice.
    recentFiles.removeAllInstancesOf (file);
    recentFiles.insert (0, file);
    // The count is larger than needed on purpose: JUCE clips the range to the array, so a short
    // list loses nothing.
    recentFiles.removeRange (KeptState::maxRecentFiles, recentFiles.size());
    keptChanged();
}

void EditingSession::forgetRecentFile (const juce::File& file)
{
    // A file that is not listed leaves the counter alone, so nothing is rebuilt for a call that
    // changed nothing.
    if (recentFiles.contains (file))
    {
        recentFiles.removeAllInstancesOf (file);
        keptChanged();
    }
}

void EditingSession::clearRecentFiles()
{
    if (! recentFiles.isEmpty())
    {
        recentFiles.clear();
        keptChanged();
    }
}

//==============================================================================
int EditingSession::getSelectedId() const
{
    // Code that handles a single control sees no selection while several are selected, and must
    // ask getSelection() for them.
    if (! several.empty())
        return -1;

    return selectedJog ? jogButtonId (view.jogDirection) : selected;
}

int EditingSession::jogButtonId (int direction) const
{
    return jogButtonControl (view.mode, view.jogPage, direction);
}

bool EditingSession::isShown (int id) const
{
    // These ids are in both views, so they are accepted before the extender test; the ids below
    // belong to the main unit's view.
    if ((id >= 1 && id <= 48) || (id >= 65 && id <= 72) || (id >= 77 && id <= 84))
        return true;

    if (view.extender)
        return false;

    // The jog buttons' ids depend on the mode and page, so an id shown now may not be after either
    // changes. That is why turnPage and setMode finish with keepShownSelection.
    return (id >= 49 && id <= 64) || id == 75 || id == 76 || id == 85 || id == jogButtonId (0) || id == jogButtonId (1);
}

void EditingSession::select (int id)
{
    several.clear();

    if (id == 75 || id == 76)
    {
        // Ids 75 and 76 give pages 1 and 2. With page 2 shown, 76 gives page 2 again and so goes
        // back to page 0.
        const int page = id - 74;
        showJogPage (page == view.jogPage ? 0 : page, view.jogDirection);
    }
    else if (isJogDirection (id))
    {
        // Just the direction is taken from the id; the page shown stays, even if the id belongs to
        // another one.
        showJogPage (view.jogPage, directionOfJogDirection (id));
    }
    else
    {
        // The id is stored without asking whether the view shows it; learn() and step() ask
        // isShown first.
        selected = id;
        selectedJog = false;
        pageKeyLit = false;
        anchor = id;
        otherChanged();
    }
}

void EditingSession::clearSelection()
{
    several.clear();
    selected = -1;
    selectedJog = false;
    pageKeyLit = false;
    anchor = -1;
    otherChanged();
}

void EditingSession::showJogPage (int page, int direction)
{
    page = juce::jlimit (0, 2, page);

    // The page is part of the kept state but the direction is not, so a change of direction alone
    // raises the other counter only.
    if (page != view.jogPage)
        keptChanged();

    several.clear();
    view.jogPage = page;
    view.jogDirection = direction & 1;
    selected = -1;
    selectedJog = true;
    pageKeyLit = true;
    // Worked out after the page and direction are set, since jogButtonId reads the page from the
    // view.
    anchor = jogButtonId (view.jogDirection);
    otherChanged();
}

//==============================================================================
std::vector<int> EditingSession::getSelection() const
{
    if (! several.empty())
        return several;

    if (const int id = getSelectedId(); id >= 0)
        return { id };

    return {};
}

bool EditingSession::isSelected (int id) const
{
    const auto ids = getSelection();
    return std::find (ids.begin(), ids.end(), id) != ids.end();
}

bool EditingSession::isSelectable (int id) const
{
    return id != 75 && id != 76 && id != 49 && isShown (id);
}

std::vector<int> EditingSession::selectableIds() const
{
    std::vector<int> ids;

    for (const int id : ControlOrder::all())
        if (isSelectable (id))
            ids.push_back (id);

    return ids;
}

// Turns any list of ids into the right form of selection: none, one or several. The anchor comes
// out unchanged, so callers that want another one set it afterwards.
void EditingSession::selectIds (std::vector<int> ids)
{
    ids = ControlOrder::sorted (std::move (ids));
    ids.erase (std::remove_if (ids.begin(), ids.end(), [this] (int id) { return ! isSelectable (id); }), ids.end());
    // clearSelection and select, used below, both overwrite the anchor, so it is saved here and
    // put back at the end.
    const int keptAnchor = anchor;

    if (ids.empty())
    {
        clearSelection();
    }
    else if (ids.size() == 1)
    {
        // Going through select lets a jog direction become the jog selection rather than a plain
        // id. Page keys were filtered out above, so this cannot turn the page.
        select (ids.front());
    }
    else
    {
        several = std::move (ids);
        selected = -1;
        selectedJog = false;
        // isSelected reads the new list here, so this must come after the list is stored.
        pageKeyLit = view.jogPage != 0 && (isSelected (jogButtonId (0)) || isSelected (jogButtonId (1)));
        otherChanged();
    }

    anchor = keptAnchor;
}

void EditingSession::keepShownSelection()
{
    // A single selection is left alone: a selected jog direction takes its id from the page shown,
    // and setView checks a single id itself.
    if (several.empty())
        return;

    auto ids = several;
    ids.erase (std::remove_if (ids.begin(), ids.end(), [this] (int id) { return ! isSelectable (id); }), ids.end());

    // If one id remains, the selection becomes a single one; if none does, it is cleared.
    if (ids != several)
        selectIds (ids);
}

// Unlike showJogPage, this keeps the selected controls and selects no direction.
void EditingSession::turnPage (int page)
{
    page = juce::jlimit (0, 2, page);

    if (page != view.jogPage)
        keptChanged();

    view.jogPage = page;
    pageKeyLit = true;
    otherChanged();
    // Runs after the new page is stored, because isSelectable judges ids by it. When ids are
    // dropped, selectIds may also change whether the page key is lit.
    keepShownSelection();
}

void EditingSession::toggleSelected (int id)
{
    if (id == 75 || id == 76)
    {
        // The page turns; what is selected stays (the jog wheel's directions of the page
        // left go: the view no longer shows them).
        if (several.empty())
        {
            select (id);
        }
        else
        {
            const int page = id - 74;
            turnPage (page == view.jogPage ? 0 : page);
        }

        return;
    }

    if (! isSelectable (id))
        return;

    auto ids = getSelection();

    // Taking out the last id leaves an empty list, which selectIds turns into no selection.
    if (auto it = std::find (ids.begin(), ids.end(), id); it != ids.end())
        ids.erase (it);
    else
        ids.push_back (id);

    selectIds (ids);
    // The clicked control becomes the anchor even when it has just left the selection, so the next
    // range starts from it.
    anchor = id;
}

void EditingSession::selectRange (int id)
{
    // Without an anchor the view can select, there is no range to build, so this acts as a plain
    // click.
    if (! isSelectable (id) || anchor < 0 || ! isSelectable (anchor))
    {
        select (id);
        return;
    }

    // The range works in both directions: an anchor at position 10 and a click at position 4 give
    // 4 to 10. The anchor survives, so another range click replaces this range from the same
    // start.
    const int from = juce::jmin (ControlOrder::position (anchor), ControlOrder::position (id));
    const int to = juce::jmax (ControlOrder::position (anchor), ControlOrder::position (id));
    std::vector<int> ids;

    for (const int candidate : selectableIds())
        if (const int p = ControlOrder::position (candidate); p >= from && p <= to)
            ids.push_back (candidate);

    selectIds (ids);
}

void EditingSession::selectAll()
{
    selectIds (selectableIds());

    // An anchor outside the new selection is moved to the first control in reading order, so a
    // following range starts at a selected one.
    if (anchor < 0 || ! isSelected (anchor))
    {
        const auto ids = getSelection();
        anchor = ids.empty() ? -1 : ids.front();
    }
}

void EditingSession::setSelection (std::vector<int> ids)
{
    selectIds (std::move (ids));

    if (anchor < 0 || ! isSelected (anchor))
    {
        const auto now = getSelection();
        anchor = now.empty() ? -1 : now.front();
    }
}

//==============================================================================
juce::String EditingSession::caption (int id) const
{
    return captionOf (currentMap(), transfer(), id, view.jogPage);
}

juce::String EditingSession::jogCaption (int direction) const
{
    return caption (jogButtonId (direction));
}

juce::String EditingSession::tooltip (int id) const
{
    // The jog buttons of a fixed mode keep their ids on every page; they stand for the
    // page's directions.
    int shownId = id;
    if ((id == 73 || id == 74) && view.jogPage != 0)
        shownId = jogControlId (view.jogPage, id - 73);

    auto place = controlPlaceName (shownId);

    if (place == "(none)")
        return {};

    place = place.substring (0, 1).toUpperCase() + place.substring (1);

    if (const auto message = describeControlMessage (currentMap(), shownId); message.isNotEmpty())
        return place + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")) + message;

    return place;
}

//==============================================================================
void EditingSession::setView (bool extender)
{
    if (view.extender != extender)
        keptChanged();

    view.extender = extender;

    // This covers a single control. With several selected the id is -1, and keepShownSelection
    // below drops those the new view lacks.
    if (const int id = getSelectedId(); id >= 0 && ! isShown (id))
        clearSelection();

    keepShownSelection();
}

// The part of a mode change shared with restore() and load(). It leaves the selection untouched,
// which setMode then checks.
void EditingSession::enterMode (ControlMode mode)
{
    mode = juce::jlimit (0, numControlModes - 1, mode);

    if (mode != view.mode)
        keptChanged();

    view.mode = mode;

    if (isUserMode (mode))
        view.lastUserProtocol = protocolOfMode (mode);
}

void EditingSession::setMode (ControlMode mode)
{
    enterMode (mode);
    otherChanged();
    // The jog buttons stand for other controls in the fixed modes.
    keepShownSelection();
}

void EditingSession::chooseMode (int selectorIndex)
{
    if (selectorIndex < 0)
        return;

    // An index below 3 is used as the mode itself. From 3 on, the last user protocol decides:
    // after work in the user-defined HUI mode and a visit to index 0, index 3 returns to HUI.
    ControlMode mode = juce::jmin (selectorIndex, (int) modeUsrdefMcp);

    if (selectorIndex >= 3)
        mode = view.lastUserProtocol == protocolMcp ? modeUsrdefMcp : modeUsrdefHui;

    setMode (mode);
}

void EditingSession::chooseProtocol (int index)
{
    setMode (index == 0 ? modeUsrdefMcp : modeUsrdefHui);
}

void EditingSession::setPort (const juce::String& name)
{
    // The port is not kept state, but the send mark depends on it, so the change still has to be
    // counted.
    view.port = name;
    otherChanged();
}

//==============================================================================
FieldSubject EditingSession::subject() const
{
    return FieldSubject::of (currentMap(), transfer(), getSelectedId(), view.jogPage);
}

FieldContent EditingSession::field (Field f) const
{
    // Several controls get one combined content. An empty content stands for no selection.
    if (! several.empty())
        return BulkEdit::sharedField (f, currentMap(), transfer(), several, view.jogPage);

    if (getSelectedId() < 0)
        return {};

    return fieldContent (f, subject());
}

// Gives the other direction's id, or 0 when the control is edited on its own.
int EditingSession::partnerOf (int id) const
{
    // On page 0 the jog wheel's two directions are edited together.
    if (selectedJog && (id == 73 || id == 74) && view.jogPage == 0)
        return id == 73 ? 74 : 73;

    return 0;
}

FieldSet EditingSession::choose (Field f, int index)
{
    editNote.clear();

    if (! several.empty())
    {
        const auto content = field (f);

        // Rejects an index of -1, a disabled field and items that are no choice, before anything
        // is changed; the empty set means no field needs filling again.
        if (! content.enabled || ! juce::isPositiveAndBelow (index, (int) content.items.size()) || ! content.items[(size_t) index].choice)
            return 0;

        commitBulk (BulkEdit::apply (currentMap(), several, view.jogPage, { BulkEdit::choiceOf (f, view.mode, content.items[(size_t) index]) }));
        // The same fields are returned whether the edit was made or refused; the edit note tells
        // the two apart.
        return fieldBit (Field::type) | fieldBit (Field::channel) | fieldBit (Field::message) | fieldBit (Field::rotation);
    }

    const int id = getSelectedId();

    if (id < 0)
        return 0;

    const auto s = subject();
    const int itemValue = f == Field::message ? fieldItemValue (f, s, index) : 0;

    // The edit is made on a copy, so the step can hold the map both before and after it.
    auto edited = currentMap();
    const auto refill = applyFieldChoice (f, index, itemValue, edited, s, partnerOf (id));

    // The file state is the same on both sides: an edit does not part a map from its file, and
    // isUnsaved finds the difference by hash.
    commitEdit ({ currentMap(), edited, files[(size_t) view.mode], files[(size_t) view.mode], id });
    return refill;
}

// Writes to the map of the current mode, so a caller that edits another mode's map must enter that
// mode first, as load() does.
void EditingSession::commitEdit (EditHistory::Step step)
{
    const auto mode = view.mode;

    if (step.after != maps[mode] || step.fileAfter != files[(size_t) mode])
    {
        maps[mode] = step.after;
        files[(size_t) mode] = step.fileAfter;
        keptChanged();
    }

    // Comes last because the step is moved away here, after its map and file were copied out.
    history.commit (mode, std::move (step));
}

namespace
{
    // What a bulk edit tells the user: what it refused, or which controls it left.
    juce::String noteOf (const BulkEdit::Result& r)
    {
        const auto list = [] (const juce::StringArray& lines)
        {
            // Five lines give the first three and "(and 2 more)"; three or fewer are given in
            // full.
            constexpr int shown = 3;
            auto first = lines;
            first.removeRange (shown, first.size());
            auto text = first.joinIntoString ("; ");

            if (lines.size() > shown)
                text << " (and " << (lines.size() - shown) << " more)";

            return text;
        };

        if (r.wasRefused())
            return "Nothing was changed: " + list (r.refused);

        if (! r.left.isEmpty())
            return "Left as they are: " + list (r.left);

        return {};
    }
}

BulkEdit::Result EditingSession::commitBulk (BulkEdit::Result result)
{
    // The note is replaced on each bulk edit, refused or not, so an old message does not outlive
    // the edit it was about.
    editNote = noteOf (result);

    if (! result.wasRefused())
    {
        EditHistory::Step s { currentMap(), result.map, files[(size_t) view.mode], files[(size_t) view.mode], getSelectedId(), {} };
        // The ids are stored with the step so that undo and redo can select the same controls
        // again.
        s.selectedIds = getSelection();
        commitEdit (std::move (s));
    }

    return result;
}

BulkEdit::Result EditingSession::previewSeries (const BulkEdit::FillPlan& plan) const
{
    const auto ids = getSelection();

    if (ids.empty())
    {
        // An empty selection is reported as a refusal holding the unchanged map, so fillSeries can
        // pass it on and commitBulk will change nothing.
        BulkEdit::Result none;
        none.map = currentMap();
        none.refused.add ("no control is selected");
        return none;
    }

    return BulkEdit::apply (currentMap(), ids, view.jogPage, BulkEdit::seriesOf (plan, view.mode));
}

BulkEdit::Result EditingSession::fillSeries (const BulkEdit::FillPlan& plan)
{
    // The fill is the preview's own result committed, so the two agree as long as the map and
    // selection stay the same.
    return commitBulk (previewSeries (plan));
}

juce::String EditingSession::copySelection() const
{
    const auto ids = getSelection();
    return ids.empty() ? juce::String() : BulkEdit::copy (currentMap(), ids);
}

BulkEdit::Result EditingSession::paste (const juce::String& text, int stepPerStrip)
{
    const auto ids = getSelection();

    if (ids.empty())
    {
        BulkEdit::Result none;
        none.map = currentMap();
        none.refused.add ("no control is selected to paste onto");
        // This return bypasses commitBulk, which would otherwise set the note.
        editNote = noteOf (none);
        return none;
    }

    return commitBulk (BulkEdit::paste (BulkEdit::readCopy (text, currentMap()), stepPerStrip, currentMap(), ids, view.jogPage));
}

void EditingSession::reset()
{
    // Every control's message; the map keeps its name.
    auto defaults = defaultMap (view.mode);
    defaults.name = currentMap().name;
    // The file state stays, so a map saved in a file is still compared with that file after a
    // reset, not with the defaults.
    commitEdit ({ currentMap(), defaults, files[(size_t) view.mode], files[(size_t) view.mode], getSelectedId() });
}

juce::Result EditingSession::load (const juce::File& file, MapFile::LoadReport& report)
{
    auto reading = MapFile::read (file);

    // A refused file leaves the mode, map and history as they were. The detailed reason goes into
    // the report, the result carries a general message.
    if (! reading.map.has_value())
    {
        report.reason = reading.refusal;
        return juce::Result::fail ("Could not load mapping data");
    }

    report.findings = reading.findings;
    const auto& map = *reading.map;

    // The map comes from the file now: the mode's file is that one, holding this map.
    enterMode (map.mode);
    // The hash is that of the map just read, so isUnsaved sees no difference until the next edit.
    commitEdit ({ maps[map.mode], map, files[(size_t) map.mode], { file, KeptState::hashOf (map), true }, getSelectedId() });
    noteRecentFile (file);
    otherChanged();
    return juce::Result::ok();
}

juce::Result EditingSession::save (const juce::File& file, juce::String* reason)
{
    const auto result = MapFile::write (currentMap(), file, reason);

    if (result.wasOk())
    {
        // Done after a successful write, so a failed save keeps the unsaved mark. It is no undo
        // step; step() checks for a file state changed this way.
        files[(size_t) view.mode] = { file, KeptState::hashOf (currentMap()), true };
        noteRecentFile (file);
        // Needed as well as the call above, since noteRecentFile can return without counting a
        // change.
        keptChanged();
    }

    return result;
}

juce::Result EditingSession::send()
{
    const auto t = transfer();
    const auto result = MappingSender::send (t, view.port);

    // What the unit on that port has now.
    if (result.wasOk())
    {
        // Bytes are remembered per port name, so going back to an earlier port with the same map
        // shows no send mark.
        sent[view.port] = t.toBytes();
        otherChanged();
    }

    return result;
}

bool EditingSession::step (bool redo, bool* reselected)
{
    const auto mode = view.mode;
    const auto* s = redo ? history.redo (mode) : history.undo (mode);

    if (s == nullptr)
        return false;

    maps[mode] = redo ? s->after : s->before;

    // The mode's file follows, while it is the one the step left: after a save or a load
    // in between, the file state names what that file holds now.
    auto& file = files[(size_t) mode];
    // Undoing a load of file B over file A gives A back if the state still names B. If the map was
    // saved as C since, the state names C and stays.
    if (file == (redo ? s->fileBefore : s->fileAfter))
        file = redo ? s->fileAfter : s->fileBefore;

    keptChanged();

    // A step made on several controls selects them again.
    if (s->selectedIds.size() > 1)
    {
        // Controls the view does not show are left out, so fewer may be selected than the step was
        // made on.
        selectIds (s->selectedIds);

        if (reselected != nullptr)
            *reselected = ! getSelection().empty();

        return true;
    }

    // Not the jog page keys: selecting them switches the page.
    const int selectedId = s->selectedId;
    // A step made without a selection has -1 here. When the control cannot be selected again, the
    // present selection is left as it is.
    const bool again = selectedId != 75 && selectedId != 76 && selectedId >= 0 && isShown (selectedId);

    if (again)
        select (selectedId);

    if (reselected != nullptr)
        *reselected = again;

    return true;
}

//==============================================================================
bool EditingSession::isUnsaved (ControlMode mode) const
{
    if (! juce::isPositiveAndBelow (mode, numControlModes))
        return false;

    const auto& file = files[(size_t) mode];
    const auto now = KeptState::hashOf (maps[mode]);
    // A mode without a saved file is measured against its default map, so an untouched one is not
    // unsaved. Because hashes are compared, undoing back to the saved map clears the mark.
    return now != (file.file != juce::File() && file.hasSaved ? file.saved : KeptState::hashOf (defaultMap (mode)));
}

const EditingSession::Marks& EditingSession::getMarks() const
{
    // Both counters only grow, so their sum moves with a change to either one.
    const auto stamp = getChangeStamp();

    if (stamp == marksStamp)
        return marks;

    marksStamp = stamp;

    const juce::String applicationTitle = juce::String (ProductInfo::applicationName) + " V" + ProductInfo::versionNumber;
    const auto& file = files[(size_t) view.mode].file;
    const bool unsaved = isUnsaved (view.mode);

    // Plain ASCII marks: the X11 title of the toolkit loses other characters when the
    // process runs in the C locale.
    if (file == juce::File() && ! unsaved)
        marks.title = applicationTitle;
    else
        marks.title = (file != juce::File() ? file.getFileName() : juce::String ("Untitled")) + (unsaved ? " *" : "") + " - " + applicationTitle;

    const auto it = sent.find (view.port);
    // Marked when no port is chosen, when nothing was sent to it in this session, or when the
    // bytes now differ from those sent.
    marks.sendMarked = view.port.isEmpty() || it == sent.end() || it->second != transfer().toBytes();
    return marks;
}

//==============================================================================
bool EditingSession::isLearnable (const juce::MidiMessage& message)
{
    return ! (message.isSysEx() || message.getRawDataSize() > 3 || message.isActiveSense() || message.isMidiClock());
}

void EditingSession::startLearning()
{
    // This is a value the counter does not reach in practice, so the next learn() builds its table
    // even if nothing was edited.
    learnStamp = ~(juce::uint64) 0;
}

EditingSession::LearnOutcome EditingSession::learn (const juce::uint8* d, int size)
{
    // Built from the map as it is now: the maps, the mode, the view or the jog page may
    // have changed since the last message.
    if (learnStamp != getKeptStamp())
    {
        learnMessages.build (currentMap(), view.extender, view.jogPage);
        // The kept counter is used because selecting a control does not raise it; a learned
        // control on the page shown thus costs no rebuild.
        learnStamp = getKeptStamp();
    }

    if (size < 1)
        return {};

    // Bytes a short message lacks are passed as 0.
    const auto ids = learnMessages.matchAll (d[0], size > 1 ? d[1] : 0, size > 2 ? d[2] : 0);

    if (ids.empty())
    {
        // A HUI zone comes before its port: nothing to say yet.
        if (learnMessages.isHui() && size >= 2 && (d[0] & 0xF0) == 0xB0 && d[1] == 0x0F)
            return {};

        return { false, "Not mapped: " + learnMessages.describeLast() };
    }

    // The first match is selected; a second one is merely named in the note.
    const int id = ids.front();
    LearnOutcome outcome;

    // Tested before isShown, which is false for directions of a page not shown and would report
    // them as outside the view.
    if (isJogDirection (id))
    {
        // A jog direction of another page: the page is shown first, as its page key does.
        if (! view.extender)
        {
            showJogPage (pageOfJogDirection (id), directionOfJogDirection (id));
            outcome.selected = true;
        }
    }
    else if (isShown (id))
    {
        select (id);
        outcome.selected = true;
    }

    // Reached without a selection when the view lacks the control, such as a jog direction in the
    // extender view.
    if (! outcome.selected)
        outcome.note = learnMessages.describeLast() + ": " + controlPlaceName (id) + " (not in this view)";
    else if (ids.size() > 1)
        outcome.note = learnMessages.describeLast() + ": another control sends the same message ("
                     + controlPlaceName (ids[1]) + ")";

    return outcome;
}
