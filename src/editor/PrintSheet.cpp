// Print Sheet (Ctrl+P): the sheet of what the panel shows, saved as HTML or PNG and opened
// with the desktop's program for it.

#include "ContentComponent.h"
#include "DesktopOpen.h"
#include "SheetPicture.h"
#include "PictureMemory.h"
#include "LayraAssets.h"
#include "panels/UserDialogs.h"

#include "link/MapSheet.h"
#include "model/KeptState.h"
#include "model/SafeFiles.h"
#include "model/ZantorPlus.h"

#include <vector>

namespace
{
    // The picture in an HTML sheet: twice the editor's size, sharp on paper.
    constexpr float htmlPictureScale = 2.0f;
    constexpr float pngPictureScale = 3.0f;

    juce::String suggestedName (const juce::ValueTree& map, ControlMode mode, bool extender)
    {
        auto name = map.getProperty (MapIds::name).toString();
        if (name.isEmpty())
            name = modeDisplayName (mode);

        name = juce::File::createLegalFileName (name + " " + modeKey (mode) + (extender ? " xplus" : " mplus") + " sheet")
                   .replaceCharacter (' ', '-');
        return name + ".html";
    }
}

PanelPicture ContentComponent::background_picture (bool extender)
{
    return extender ? PanelPicture (1000, 600, LayraAssets::background_xplus_png, LayraAssets::background_xplus_pngSize, LayraAssets::background_xplus_2x_png, LayraAssets::background_xplus_2x_pngSize)
                    : PanelPicture (1000, 600, LayraAssets::background_mplus_png, LayraAssets::background_mplus_pngSize, LayraAssets::background_mplus_2x_png, LayraAssets::background_mplus_2x_pngSize);
}

void ContentComponent::draw_pictures_whole (float scale, const juce::Image& decodedBackground)
{
    mainBackground.setKeptFlattened (false);
    extenderBackground.setKeptFlattened (false);

    if (decodedBackground.isValid())
        (session.isExtenderView() ? extenderBackground : mainBackground).adoptDecoded (scale, decodedBackground);
}

juce::Image ContentComponent::draw_unit_picture (float scale)
{
    // What the user has selected stays selected; the sheet shows none of it, only the key
    // of the jog page.
    std::vector<MappableButton*> lit;

    for (auto* section : { static_cast<juce::Component*> (&mixerSection), static_cast<juce::Component*> (&controlSection) })
        for (auto* child : section->getChildren())
            if (auto* b = dynamic_cast<MappableButton*> (child); b != nullptr && b->getToggleState())
                lit.push_back (b);

    deselect_all_controls();
    show_page_key();

    const bool tipOverSwitch = switchHover, tipOverLogo = logoHover;
    switchHover = logoHover = false;

    // As the toolkit's snapshot of a component draws it, into a picture in large pages.
    juce::Image image;
    const auto area = SheetPicture::unitArea (extenderView).getIntersection (getLocalBounds());

    if (! area.isEmpty())
    {
        const auto w = juce::roundToInt (scale * (float) area.getWidth());
        const auto h = juce::roundToInt (scale * (float) area.getHeight());
        image = PictureMemory::makeLarge (isOpaque() ? juce::Image::RGB : juce::Image::ARGB, w, h, true);

        juce::Graphics g (image);

        if (w != getWidth() || h != getHeight())
            g.addTransform (juce::AffineTransform::scale ((float) w / (float) area.getWidth(), (float) h / (float) area.getHeight()));

        g.setOrigin (-area.getPosition());
        paintEntireComponent (g, true);
    }

    switchHover = tipOverSwitch;
    logoHover = tipOverLogo;
    deselect_all_controls();

    for (auto* b : lit)
        b->setToggleState (true, juce::dontSendNotification);

    return image;
}

void ContentComponent::print_sheet()
{
    auto* s = ZantorPlus::getInstance();

    if (s == nullptr)
        return;

    const auto map = s->getCurrentMap();
    const auto mode = s->getMode();

    // Proposed: the folder of the map's file, else the folder of the last sheet (or of the
    // last map loaded or saved), else the documents folder where there is one, else home;
    // never a folder that is not there.
    const auto* keeper = StateKeeper::getActive();
    juce::File folder;

    for (const auto& candidate : { keeper != nullptr ? keeper->getFile (mode).getParentDirectory() : juce::File(),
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

    const auto initial = folder.getChildFile (suggestedName (map, mode, extenderView));

    auto file = UserDialogs::get().chooseFileToSave ("Print Sheet...", initial, "*.html;*.png");

    if (file == juce::File())
        return;

    lastSheetFolder = file.getParentDirectory();

    if (! file.hasFileExtension ("html;htm;png"))
        file = file.withFileExtension (file.getFileExtension() + ".html");

    juce::MemoryBlock content;

    if (file.hasFileExtension ("png"))
    {
        content = SheetPicture::toPng (draw_unit_picture (pngPictureScale));
    }
    else
    {
        MapSheet::Page page;
        page.mapName = map.getProperty (MapIds::name).toString();
        page.mode = mode;

        // The file the map came from or went to, as the window's title names it.
        if (auto* keeper = StateKeeper::getActive(); keeper != nullptr && keeper->getFile (mode) != juce::File())
            page.fileName = keeper->getFile (mode).getFileName() + (keeper->isUnsaved (mode) ? " (with unsaved changes)" : "");

        page.date = juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M");
        page.extender = extenderView;
        page.jogPage = jogPage;
        page.picture = SheetPicture::toPng (draw_unit_picture (htmlPictureScale));
        page.pictureWidth = SheetPicture::unitArea (extenderView).getWidth();
        page.pictureHeight = SheetPicture::unitArea (extenderView).getHeight();

        const auto html = MapSheet::toHtml (page, MapSheet::sections (map, mode, extenderView));
        content.append (html.toRawUTF8(), html.getNumBytesAsUTF8());
    }

    if (auto written = SafeFiles::writeFile (file, content.getData(), content.getSize()); written.failed())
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
