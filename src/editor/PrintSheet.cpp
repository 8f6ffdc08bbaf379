// Print Sheet (Ctrl+P): the sheet of what the panel shows, saved as HTML or PNG and opened
// with the desktop's program for it.

#include "ContentComponent.h"
#include "DesktopOpen.h"
#include "SheetPicture.h"
#include "PictureMemory.h"
#include "panels/UserDialogs.h"

#include "wire/MapSheet.h"
#include "document/KeptState.h"
#include "document/SafeFiles.h"

#include <vector>

namespace
{
    // The picture in an HTML sheet: twice the editor's size, sharp on paper.
    constexpr float htmlPictureScale = 2.0f;
    constexpr float pngPictureScale = 3.0f;

    juce::String suggestedName (const Map& map, ControlMode mode, bool extender)
    {
        auto name = map.name;
        if (name.isEmpty())
            name = modeDisplayName (mode);

        name = juce::File::createLegalFileName (name + " " + modeKey (mode) + (extender ? " xplus" : " mplus") + " sheet")
                   .replaceCharacter (' ', '-');
        return name + ".html";
    }
}

void ContentComponent::print_sheet()
{
    const auto map = session.currentMap();
    const auto mode = session.getMode();
    const bool extender = session.isExtenderView();

    // Proposed: the folder of the map's file, else the folder of the last sheet (or of the
    // last map loaded or saved), else the documents folder where there is one, else home;
    // never a folder that is not there.
    const auto mapFile = session.getFileState (mode).file;
    juce::File folder;

    for (const auto& candidate : { mapFile != juce::File() ? mapFile.getParentDirectory() : juce::File(),
                                   lastSheetFolder,
                                   lastMappingFolder,
                                   juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                   juce::File::getSpecialLocation (juce::File::userHomeDirectory) })
    {
        if (candidate != juce::File() && candidate.isDirectory())
        {
            folder = candidate;
            break;
        }
    }

    const auto initial = folder.getChildFile (suggestedName (map, mode, extender));

    auto file = UserDialogs::get().chooseFileToSave ("Print Sheet...", initial, "*.html;*.png");

    if (file == juce::File())
        return;

    lastSheetFolder = file.getParentDirectory();

    if (! file.hasFileExtension ("html;htm;png"))
        file = file.withFileExtension (file.getFileExtension() + ".html");

    juce::MemoryBlock content;

    if (file.hasFileExtension ("png"))
    {
        content = SheetPicture::toPng (SheetPicture::draw (map, extender, session.getJogPage(), pngPictureScale));
    }
    else
    {
        MapSheet::Page page;
        page.mapName = map.name;
        page.mode = mode;

        // The file the map came from or went to, as the window's title names it.
        if (const auto& file = session.getFileState (mode).file; file != juce::File())
            page.fileName = file.getFileName() + (session.isUnsaved (mode) ? " (with unsaved changes)" : "");

        page.date = juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M");
        page.extender = extender;
        page.jogPage = session.getJogPage();
        page.picture = SheetPicture::toPng (SheetPicture::draw (map, extender, session.getJogPage(), htmlPictureScale));
        page.pictureWidth = SheetPicture::unitArea (extender).getWidth();
        page.pictureHeight = SheetPicture::unitArea (extender).getHeight();

        const auto html = MapSheet::toHtml (page, MapSheet::sections (map, extender));
        content.append (html.toRawUTF8(), html.getNumBytesAsUTF8());
    }

    if (auto written = SafeFiles::writeFile (file, content.getData(), content.getSize(), false); written.failed())
    {
        UserDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Print Sheet",
                                                "The sheet could not be saved as " + file.getFullPathName() + ": "
                                                    + written.getErrorMessage(), this);
        return;
    }

    if (auto opened = DesktopOpen::open (file); opened.failed())
        UserDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Print Sheet",
                                                "The sheet is saved as " + file.getFullPathName() + ", but it could not be opened. "
                                                    + opened.getErrorMessage(), this);
}
