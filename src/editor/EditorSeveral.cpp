// Commands on the selected controls: Fill Series (Ctrl+F), copy (Ctrl+C) and paste
// (Ctrl+V; Ctrl+Shift+V asks for a step per strip) through the system's clipboard, and the
// picture's menu (a right click) that offers them.

#include "ContentComponent.h"
#include "panels/FillSeriesComponent.h"
#include "panels/UserDialogs.h"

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

    FillSeriesComponent dialog (session.getMode(), [this] (const BulkEdit::FillSpec& spec) { return session.previewSeries (spec); });

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Fill Series";
    options.content.setNonOwned (&dialog);
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    const int result = UserDialogs::get().runModal (options);

    if (result == 1 && dialog.canFill())
    {
        session.fillSeries (dialog.getSpec());
        stabilize_controls();
        update_marks();

        if (session.getEditNote().isNotEmpty())
            show_edit_note (session.getEditNote());
    }

    restore_focus();
}
