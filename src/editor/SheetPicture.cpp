#include "SheetPicture.h"

#include "ContentComponent.h"
#include "model/ZantorPlus.h"

namespace SheetPicture
{
    juce::Rectangle<int> unitArea (bool extender)
    {
        // The frame runs from 12 to 467 and every caption lies inside it; the selectors start below.
        return { 0, 0, extender ? 786 : 1000, 469 };
    }

    juce::Image draw (bool extender, int page, float scale)
    {
        auto* store = ZantorPlus::getInstance();
        const int savedPage = jogPage, savedDirection = jogDirection;
        const bool savedView = extenderView;
        const int savedModel = store != nullptr ? store->getDeviceModel() : 0;

        juce::Image image;
        {
            ContentComponent panel;
            panel.set_view (extender);

            // The page keys are clicked as the user clicks them; the control that click
            // selects is let go again, the key of the page stays lit.
            if (! extender && (page == 1 || page == 2))
                panel.buttonClicked (page == 1 ? panel.controlSection.layerKey1 : panel.controlSection.layerKey2);

            panel.clear_selection();
            image = panel.draw_unit_picture (scale);
        }

        jogPage = savedPage;
        jogDirection = savedDirection;
        extenderView = savedView;

        if (store != nullptr)
            store->setDeviceModel (savedModel);

        return image;
    }

    juce::MemoryBlock toPng (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }
}
