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
