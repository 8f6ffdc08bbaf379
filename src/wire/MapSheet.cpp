/*
 * Turns a map into a printable HTML sheet in two steps. sections builds the map's transfer once
 * and fills rows of place, caption and message from it, so the words follow the records the unit
 * receives. toHtml then writes such rows and a Page into one document, passing the texts through
 * escapeHtml on the way. The two steps share no state, so the caller must make sure that the Page
 * and the sections come from the same map and the same view.
 */
#include "MapSheet.h"

#include "Captions.h"
#include "MessageWords.h"

namespace
{
    // Only the first letter changes: "strip 3 mute" becomes "Strip 3 mute". An empty text stays
    // empty, as substring accepts a range past the end.
    juce::String capitalised (const juce::String& text)
    {
        return text.substring (0, 1).toUpperCase() + text.substring (1);
    }

    juce::String placeOf (int id)
    {
        return capitalised (controlPlaceName (id));
    }

}

namespace MapSheet
{
    juce::String wordsOfTransfer (ControlMode mode, int id, const TransferRecord& record, bool encoder)
    {
        return MessageWords::ofRecord (mode, id, record, encoder);
    }

    // The jog page counts only for the wheel's two directions, 73 and 74. For another control a
    // page passed in is ignored and page 0 is looked up.
    juce::String wordsOf (const Map& map, const MappingTransfer& transfer, int id, int jogPage)
    {
        const bool jog = id == 73 || id == 74;
        const int page = jog ? jogPage : 0;
        const int slot = hardwareSlot (id, page);

        // A control without a slot in the transfer gets empty words. The test is needed because
        // record answers such a slot with zeros, which the MCP wording would turn into "No
        // message".
        if (slot < 1 || slot > numTransferSlots)
            return {};

        // On pages 1 and 2 the wheel counts as a pair of buttons, so in the HUI modes its words
        // name a zone and a port instead of a turning direction.
        const bool encoder = isKnobControl (id) || (jog && page == 0);
        return wordsOfTransfer (map.mode, id, transfer.record (slot), encoder);
    }

    // Builds all 98 records for a single answer. Code that asks about many controls should build
    // the transfer once and call the overload above, as sections does.
    juce::String wordsOf (const Map& map, int id, int jogPage)
    {
        return wordsOf (map, MappingTransfer::build (map), id, jogPage);
    }

    std::vector<Section> sections (const Map& map, bool extender)
    {
        std::vector<Section> result;
        const auto transfer = MappingTransfer::build (map);

        // For controls that have no pages: the words are those of page 0. The lambda holds the map
        // and the transfer by reference, so it must not outlive this call.
        auto row = [&] (int id, const juce::String& place)
        {
            return Row { id, place, captionOf (map, transfer, id), wordsOf (map, transfer, id, 0) };
        };

        for (int s = 1; s <= 8; ++s)
        {
            Section strip { "Strip " + juce::String (s), {} };

            // The order of the ids is the order of the rows. Each group of eight controls is
            // numbered by strip, so a group's base plus s gives this strip's control: strip 3
            // takes 67, 35, 27, 19, 11, 3, 79 and 43.
            for (const int id : { 64 + s, 32 + s, 24 + s, 16 + s, 8 + s, s, 76 + s, 40 + s })
                strip.rows.push_back (row (id, placeOf (id)));

            result.push_back (std::move (strip));
        }

        // The extender's sheet ends here, with eight strips of eight rows.
        if (extender)
            return result;

        Section master { "Master", {} };
        for (const int id : { 85, 53, 52, 51, 50, 49 })
            master.rows.push_back (row (id, placeOf (id)));
        result.push_back (std::move (master));

        Section keys { "Bank and transport keys", {} };
        for (int id = 54; id <= 64; ++id)
            keys.rows.push_back (row (id, placeOf (id)));
        result.push_back (std::move (keys));

        Section jog { "Jog wheel", {} };

        for (int page = 0; page <= 2; ++page)
        {
            // The key that selects a page goes before that page's two directions: 75 for page 1,
            // 76 for page 2. Page 0 has no key of its own, so the section holds 2 + 3 + 3 = 8
            // rows.
            if (page > 0)
                jog.rows.push_back (row (74 + page, placeOf (74 + page)));

            for (int direction = 0; direction < 2; ++direction)
            {
                const auto place = juce::String (direction == 0 ? "Jog wheel left" : "Jog wheel right")
                                   + (page > 0 ? ", page " + juce::String (page) : juce::String());
                const int wheel = 73 + direction;
                // The row carries the page's own control, while caption and words are asked for by
                // wheel and page. Right on page 2 gives wheel 74 and id 89, left on page 1 gives
                // wheel 73 and id 86; on page 0 the two are the same.
                const int id = page == 1 ? 86 + direction : page == 2 ? 88 + direction : wheel;
                jog.rows.push_back ({ id, place, captionOf (map, transfer, wheel, page), wordsOf (map, transfer, wheel, page) });
            }
        }

        result.push_back (std::move (jog));
        return result;
    }

    // Works in one pass over the characters, so the ampersand of an entity just written is not
    // escaped a second time.
    juce::String escapeHtml (const juce::String& text)
    {
        // Written into a stream that grows by doubling: the time follows the text's length
        // (a string appended to character by character reallocates at every step).
        juce::MemoryOutputStream out ((size_t) text.getNumBytesAsUTF8() + 16);

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            switch (c)
            {
                case '&':  out << "&amp;"; break;
                case '<':  out << "&lt;"; break;
                case '>':  out << "&gt;"; break;
                case '"':  out << "&quot;"; break;
                case '\'': out << "&#39;"; break;
                default:
                    if (c >= 0x20 && c != 0x7f)
                    {
                        // A character takes at most four bytes in UTF-8, so eight are enough.
                        // write moves the pointer past what it wrote, and the distance from the
                        // start is the length to copy: 2 for é. No terminator is needed.
                        char utf8[8] = {};
                        juce::CharPointer_UTF8 end (utf8);
                        end.write (c);
                        out.write (utf8, (size_t) (end.getAddress() - utf8));
                    }
                    else if (c == '\t' || c == '\n')
                    {
                        // Tab and newline become a space so that the words around them stay apart.
                        // A carriage return is dropped with the other control characters, so CR LF
                        // gives one space.
                        out << " ";
                    }
                    break;
            }
        }

        return out.toUTF8();
    }

    juce::String toHtml (const Page& page, const std::vector<Section>& sections)
    {
        // Names and captions can hold characters that HTML would read as markup. Text added to the
        // page has to go through e as well; numbers are written directly.
        const auto e = [] (const juce::String& s) { return escapeHtml (s); };
        const auto view = page.extender ? juce::String ("Zantor X+") : juce::String ("Zantor M+");

        // A name takes at most a line or two of the page, however long it is.
        constexpr int longestName = 160;
        auto title = page.mapName.isNotEmpty() ? page.mapName : modeDisplayName (page.mode);

        // The cut comes before the escaping, so it can't split an entity. A name of 200 characters
        // keeps its first 160, less any blanks at the cut, plus the closing mark; one of exactly
        // 160 is left whole.
        if (title.length() > longestName)
            title = title.substring (0, longestName).trimEnd() + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

        juce::MemoryOutputStream h;
        // The policy blocks all loading and then allows what the page uses: data: for the embedded
        // picture and inline styles for the style block. A script, font or linked image added
        // later would not load unless the policy is widened too. Caption cells use white-space:
        // pre because HTML would otherwise collapse runs of blanks.
        h << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
             "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n"
          << "<meta name=\"referrer\" content=\"no-referrer\">\n"
          << "<title>" << e (title) << " - " << e (view) << " sheet</title>\n"
          << "<style>\n"
             "@page { size: landscape; margin: 9mm; }\n"
             "html { background: #fff; color: #000; }\n"
             "body { font: 10pt/1.25 'DejaVu Sans', Arial, sans-serif; margin: 0 auto; max-width: 1100px; padding: 8px; }\n"
             "header h1 { font-size: 15pt; margin: 0 0 2mm 0; overflow-wrap: anywhere; }\n"
             "header dl { display: flex; flex-wrap: wrap; margin: 0 0 3mm 0; gap: 0 6mm; }\n"
             "header dl div { display: flex; gap: 1.5mm; }\n"
             "header dt { font-weight: bold; } header dd { margin: 0; overflow-wrap: anywhere; }\n"
             "figure { margin: 0; } figure img { width: 100%; height: auto; display: block; border: 0.3mm solid #000; }\n"
             ".controls { column-count: 3; column-gap: 5mm; margin-top: 4mm; }\n"
             "section { break-inside: avoid; page-break-inside: avoid; margin: 0 0 2.5mm 0; }\n"
             "h2 { font-size: 9pt; margin: 0 0 0.5mm 0; border-bottom: 0.3mm solid #000; }\n"
             "table { border-collapse: collapse; width: 100%; font-size: 7.5pt; }\n"
             "th, td { text-align: left; vertical-align: top; padding: 0.2mm 1mm 0.2mm 0; }\n"
             "th { font-weight: normal; font-style: italic; }\n"
             "td { overflow-wrap: anywhere; }\n"
             "td:first-child { white-space: nowrap; }\n"
             "td.caption { font-family: 'DejaVu Sans Mono', monospace; white-space: pre; }\n"
             "@media print {\n"
             "  body { max-width: none; padding: 0; font-size: 9pt; }\n"
             "  figure img { width: auto; max-width: 100%; max-height: 150mm; margin: 0 auto; }\n"
             "  .controls { break-before: page; page-break-before: always; margin-top: 0; }\n"
             "  table { font-size: 6.2pt; }\n"
             "  th, td { padding: 0.1mm 0.8mm 0.1mm 0; }\n"
             "}\n"
             "</style>\n</head>\n<body>\n<header>\n"
          << "<h1>" << e (title) << "</h1>\n<dl>\n"
          << "<div><dt>Mode</dt><dd>" << e (modeDisplayName (page.mode)) << " (" << e (modeKey (page.mode)) << ")</dd></div>\n"
          << "<div><dt>Protocol</dt><dd>" << e (protocolName (protocolOfMode (page.mode))) << "</dd></div>\n"
          << "<div><dt>Unit</dt><dd>" << e (view) << (page.extender ? juce::String() : ", jog page " + juce::String (page.jogPage))
          << "</dd></div>\n";

        if (page.fileName.isNotEmpty())
            h << "<div><dt>File</dt><dd>" << e (page.fileName) << "</dd></div>\n";

        h << "<div><dt>Date</dt><dd>" << e (page.date) << "</dd></div>\n</dl>\n</header>\n";

        // Without picture bytes the whole figure is left out, so no broken image appears. Width
        // and height tell the browser the proportions before the style sheet scales the picture.
        if (page.picture.getSize() > 0)
            h << "<figure><img alt=\"" << e (view) << " with the captions of " << e (title) << "\" width=\"" << page.pictureWidth
              << "\" height=\"" << page.pictureHeight << "\" src=\"data:image/png;base64,"
              << juce::Base64::toBase64 (page.picture.getData(), page.picture.getSize()) << "\"></figure>\n";

        h << "<div class=\"controls\">\n";

        for (auto& section : sections)
        {
            h << "<section>\n<h2>" << e (section.title) << "</h2>\n<table>\n"
              << "<tr><th>Place</th><th>Caption</th><th>Message</th></tr>\n";

            for (auto& r : section.rows)
                h << "<tr><td>" << e (r.place) << "</td><td class=\"caption\">" << e (r.caption) << "</td><td>"
                  << e (r.message) << "</td></tr>\n";

            h << "</table>\n</section>\n";
        }

        h << "</div>\n</body>\n</html>\n";
        return h.toUTF8();
    }
}
