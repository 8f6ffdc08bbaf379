/*
 * Hands out one clipboard for the whole program: the replacement while one is set, otherwise the
 * toolkit's.
 */
#include "ClipboardAccess.h"

namespace
{
    struct SystemClipboard final : public ClipboardAccess
    {
        void copyText (const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard (text); }
        juce::String getText() override                 { return juce::SystemClipboard::getTextFromClipboard(); }
    };

    std::unique_ptr<ClipboardAccess>& replaced()
    {
        static std::unique_ptr<ClipboardAccess> clipboard;
        return clipboard;
    }
}

ClipboardAccess& ClipboardAccess::get()
{
    static SystemClipboard system;

    if (auto& r = replaced())
        return *r;

    return system;
}

// The previous replacement is destroyed here, so a reference to it from an earlier get() must no
// longer be used.
void ClipboardAccess::set (std::unique_ptr<ClipboardAccess> replacement)
{
    replaced() = std::move (replacement);
}
