#pragma once

#include <juce_core/juce_core.h>

#include "ExpectedDefaults.h"

#include <vector>

struct FileControl
{
    int id;
    juce::String type;
    int chan, value, velo;
    int value1 = 0, value2 = 0;
};

// The 89 controls of the MCP default map, as a file holds them.
inline std::vector<FileControl> defaultMcpFileControls()
{
    std::vector<FileControl> controls;

    for (int id = 1; id <= 89; ++id)
    {
        auto d = Expected::mcpDefault (id);
        controls.push_back ({ id, d.type, d.chan, d.value, d.velo });
    }

    return controls;
}

// The 89 controls of the User Define (HUI) default map, as a file holds them.
inline std::vector<FileControl> defaultHuiFileControls()
{
    std::vector<FileControl> controls;

    for (int id = 1; id <= 89; ++id)
    {
        const auto d = Expected::usrdefHuiDefault (id); // value, zone, port byte
        controls.push_back ({ id, "cc", 1, d[0], 127, d[1], d[2] });
    }

    return controls;
}

// Writes a mapping file by hand, as another program or an older version might.
inline void writeMapFile (const juce::File& file, const juce::String& mode, const std::vector<FileControl>& controls,
                          int protocol = -1)
{
    if (protocol < 0)
        protocol = (mode == "pro-tools" || mode == "usrdef-hui") ? 1 : 0;

    juce::String text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<map mode=\"" << mode << "\" name=\"Test\" protocol=\"" << protocol << "\">\n  <controls>\n";

    for (auto& c : controls)
    {
        const auto id = c.id;
        const char* kind = (id >= 65 && id <= 72) ? "knob" : (id == 73 || id == 74) ? "jog-wheel"
                         : (id >= 77 && id <= 84) ? "fader" : id == 85 ? "master-fader" : "button";
        text << "    <control id=\"" << id << "\" kind=\"" << kind << "\" type=\"" << c.type << "\" chan=\"" << c.chan
             << "\" value=\"" << c.value << "\" value1=\"" << c.value1 << "\" value2=\"" << c.value2
             << "\" velo=\"" << c.velo << "\"/>\n";
    }

    text << "  </controls>\n</map>\n";
    file.replaceWithText (text);
}

struct HostileFile
{
    juce::String name, content;
};

// Mapping files with values no editor would write.
inline std::vector<HostileFile> hostileMapFiles()
{
    std::vector<HostileFile> files;
    const char* modes[] = { "mackie", "logic", "pro-tools", "usrdef-mcp", "usrdef-hui" };

    for (auto* mode : modes)
    {
        juce::String text;
        text << "<map mode=\"" << mode << "\" name=\"x\" protocol=\"7\"><controls>";

        const int values[] = { -1, 128, 100000, -100000, 255, 2147483647 };
        int n = 0;

        for (int id = -3; id <= 300; ++id)
        {
            const int v = values[n++ % 6];
            text << "<control id=\"" << (id % 95) << "\" kind=\"" << (id % 3 == 0 ? "spaceship" : "knob")
                 << "\" type=\"" << (id % 4 == 0 ? "sysex" : id % 4 == 1 ? "null" : id % 4 == 2 ? "cc" : "pitch")
                 << "\" chan=\"" << v << "\" value=\"" << v << "\" value1=\"" << -v << "\" value2=\"" << v
                 << "\" velo=\"" << v << "\"/>";
        }

        text << "<control/><control id=\"abc\" value=\"x\"/><other id=\"5\"/>text</controls></map>";
        files.push_back ({ juce::String ("hostile-") + mode + ".layra", text });
    }

    files.push_back ({ "bare-usrdef-mcp.layra", "<map mode=\"usrdef-mcp\"/>" });
    files.push_back ({ "no-controls.layra", "<map mode=\"usrdef-hui\"><something/></map>" });
    return files;
}

// The shapes of mapping file that cost a reader the most within the limits of a mapping
// file (1 MiB, 10,000 elements, 64 levels), each about `bytes` long.
inline std::vector<HostileFile> heavyMapFiles (int bytes = 1024 * 1024 - 64)
{
    std::vector<HostileFile> files;
    const juce::String head ("<map mode=\"usrdef-mcp\" name=\"x\" protocol=\"0\"><controls>");
    const juce::String tail ("</controls></map>");
    const int room = bytes - head.length() - tail.length();

    auto control = [] (int n)
    {
        return "<control id=\"" + juce::String (n % 89 + 1) + "\" kind=\"knob\" type=\"cc\" chan=\"1\" value=\"200abc\" value1=\"0\" value2=\"0\" velo=\"9\"/>";
    };

    // Character data in the smallest pieces the parser hands out: line breaks, and
    // character references.
    files.push_back ({ "line-breaks.layra", head + juce::String::repeatedString ("\n", room) + tail });
    files.push_back ({ "references.layra", head + juce::String::repeatedString ("&#10;", room / 5) + tail });

    // Distinct attributes on one element, as many as fit.
    {
        juce::MemoryOutputStream out;
        const int count = room / 10;

        for (int i = 0; i < count; ++i)
            out << " a" << juce::String::toHexString (count - i) << "=\"\"";

        files.push_back ({ "attributes.layra", head + "<control id=\"1\"" + out.toString() + "/>" + tail });
    }

    // As many controls as there may be elements, with text between them.
    {
        juce::MemoryOutputStream out;
        const int controls = juce::jmin (9990, room / (control (88).length() + 2));

        for (int i = 0; i < controls; ++i)
            out << control (i) << "\n ";

        files.push_back ({ "controls.layra", head + out.toString() + tail });
    }

    // Elements nested to the deepest level allowed, as many as there may be, with text
    // around each.
    {
        juce::MemoryOutputStream out;
        const int depth = 61, pieces = 9990 / depth;
        const auto text = juce::String::repeatedString ("x", juce::jmax (1, room / (pieces * depth * 2) - 5));

        for (int p = 0; p < pieces; ++p)
        {
            for (int d = 0; d < depth; ++d) out << "<a>" << text;
            for (int d = 0; d < depth; ++d) out << "</a>" << text;
        }

        files.push_back ({ "deep.layra", head + out.toString() + tail });
    }

    // One attribute value as long as the file allows.
    files.push_back ({ "long-value.layra", head + "<control id=\"1\" value=\"" + juce::String::repeatedString ("7", room - 40) + "\"/>" + tail });
    return files;
}
