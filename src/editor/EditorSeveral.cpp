// Commands on the selected controls: Fill Series (Ctrl+F), copy (Ctrl+C) and paste
// (Ctrl+V; Ctrl+Shift+V asks for a step per strip) through the system's clipboard, and the
// picture's menu (a right click) that offers them.

#include "ContentComponent.h"
#include "panels/ClipboardAccess.h"
#include "panels/FillSeriesComponent.h"
#include "panels/StepAskComponent.h"
#include "panels/UserDialogs.h"

// Checks selection and mode before opening the dialog, each refusal leaving a note. The session
// does the filling; what follows here brings the controls and the marks in line with it.
void ContentComponent::fill_series()
{
    if (session.getSelection().empty())
    {
        show_edit_note ("Fill Series: select the controls to fill first (Ctrl+click, Shift+click, a band over the picture, Ctrl+A).");
        return;
    }

    if (! isUserMode (session.getMode()))
    {
        show_edit_note ("Fill Series: " + modeDisplayName (session.getMode()) + " sends its own assignments; choose User Define to edit them.");
        return;
    }

    // The dialog asks the session for its preview through this callback while it is open. It lives
    // on this call's stack, which holds because runModal returns only when the dialog is done.
    FillSeriesComponent dialog (session.getMode(), [this] (const BulkEdit::FillPlan& plan) { return session.previewSeries (plan); });

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Fill Series";
    // Not owned: the window must not delete an object on the stack, and the dialog is still read
    // after the window has closed.
    options.content.setNonOwned (&dialog);
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    const int result = UserDialogs::get().runModal (options);

    // Needs both the confirming result and a plan that can be filled; otherwise the map stays as
    // it is.
    if (result == 1 && dialog.canFill())
    {
        session.fillSeries (dialog.getPlan());
        stabilize_controls();
        update_marks();

        if (session.getEditNote().isNotEmpty())
            show_edit_note (session.getEditNote());
    }

    // Reached after a cancel as well. The early returns above need no such step, as they opened no
    // window.
    restore_focus();
}

//==============================================================================
void ContentComponent::copy_selection()
{
    const auto ids = session.getSelection();

    if (ids.empty())
    {
        show_edit_note ("Copy: select the controls to copy first.");
        return;
    }

    // The clipboard gets plain text made by the session, the same text paste_selection hands back
    // to it.
    ClipboardAccess::get().copyText (session.copySelection());
    show_edit_note ("Copied " + (ids.size() == 1 ? juce::String ("1 control") : juce::String ((int) ids.size()) + " controls")
                    + ": Ctrl+V pastes them onto the selected controls, by their places.");
}

// Without askStep the step stays 0 and the numbers are pasted without a shift per strip.
void ContentComponent::paste_selection (bool askStep)
{
    int step = 0;

    if (askStep)
    {
        StepAskComponent ask ("Add to each number, per strip the paste moves on:", 1, -127, 127);

        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = "Paste with a Step";
        options.content.setNonOwned (&ask);
        options.componentToCentreAround = this;
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = true;
        options.resizable = false;

        const int result = UserDialogs::get().runModal (options);
        // Before the check, so that a cancelled dialog gives the focus back too.
        restore_focus();

        if (result != 1 || ! ask.isValid())
            return;

        step = ask.getValue();
    }

    session.paste (ClipboardAccess::get().getText(), step);
    stabilize_controls();
    update_marks();

    // The session words its refusals for edits in general: "Nothing was changed: x" is shown as
    // "Nothing was pasted: x". Notes without that opening pass through as they are.
    if (session.getEditNote().isNotEmpty())
        show_edit_note (session.getEditNote().replace ("Nothing was changed: ", "Nothing was pasted: "));
}

juce::PopupMenu ContentComponent::selection_menu() const
{
    const bool any = ! session.getSelection().empty();
    // The same two conditions fill_series checks, so the menu greys out what it would refuse. Copy
    // needs a selection only, as it changes nothing.
    const bool editable = any && isUserMode (session.getMode());

    juce::PopupMenu menu;
    menu.addItem (menuFillSeries, "Fill Series...", editable);
    menu.addSeparator();
    menu.addItem (menuCopy, "Copy", any);
    menu.addItem (menuPaste, "Paste", editable);
    menu.addItem (menuPasteStep, "Paste with a Step per Strip...", editable);
    menu.addSeparator();
    menu.addItem (menuSelectAll, "Select All");
    return menu;
}

// A menu closed without a choice gives 0, which ends in the default branch; the list is reported
// closed in that case too.
void ContentComponent::on_selection_menu (int result)
{
    PickingComboBox::noteListClosed();

    switch (result)
    {
        case menuFillSeries: fill_series(); break;
        case menuCopy:       copy_selection(); break;
        case menuPaste:      paste_selection (false); break;
        case menuPasteStep:  paste_selection (true); break;
        case menuSelectAll:  select_all_controls(); break;
        default:             break;
    }
}

void ContentComponent::show_selection_menu()
{
    // The order of the options matters: the target component sets the area the menu opens at to
    // its own bounds, and the mouse position then replaces that with the pointer's place.
    show_panel_menu (selection_menu(),
                     [] (ContentComponent& c) { return juce::PopupMenu::Options().withTargetComponent (&c.unit).withMousePosition(); },
                     &ContentComponent::on_selection_menu);
}
