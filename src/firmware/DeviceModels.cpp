#include "DeviceModels.h"

namespace orvex
{
    namespace
    {
        struct ModelName
        {
            ModelId model;
            const char* name;
        };

        // The display-name table (39 rows). Only this family's rows are described here;
        // the maker's other products keep empty rows.
        const ModelName modelNames[39] = {
            { zantorMPlus, "Zantor M+" },
            { zantorM, "Zantor M" },
            { zantorXPlus, "Zantor X+" },
            { zantorX, "Zantor X" },
        };

        // Rows 1..43; this family holds rows 7..10. The M+ row comes before the M row
        // and the X+ row before the X row, since the shorter patterns match the longer
        // names too.
        const PortPattern portPatterns[43] = {
            {}, {}, {}, {}, {}, {},
            { "*zantor?m+*", zantorMPlus },
            { "*zantor?m*", zantorM },
            { "*zantor?x+*", zantorXPlus },
            { "*zantor?x*", zantorX },
        };

        struct FileRule
        {
            ModelId model;
            const char* pattern;
        };

        const FileRule fileRules[] = {
            { zantorMPlus, "*zantor_m+_*" },
            { zantorM, "*zantor_m_*" },
            { zantorXPlus, "*zantor_x+_*" },
            { zantorX, "*zantor_x_*" },
        };
    }

    juce::String getModelName (ModelId model)
    {
        for (auto& row : modelNames)
            if (row.name != nullptr && row.model == model)
                return row.name;

        return "Unknown";
    }

    ModelId identifyModel (const juce::String& portName)
    {
        const auto name = portName.toLowerCase().trim();

        for (auto& row : portPatterns)
            if (row.pattern != nullptr && name.matchesWildcard (row.pattern, true))
                return row.model;

        return noModel;
    }

    bool isKnownModel (ModelId model)
    {
        return model != noModel;
    }

    bool firmwareFileMatchesModel (const juce::String& fileName, ModelId model)
    {
        for (auto& rule : fileRules)
            if (rule.model == model)
                return fileName.matchesWildcard (rule.pattern, true);

        return true; // a code without a rule accepts any file
    }

    int getFamilyCode (ModelId model)
    {
        // Related products of other families fold to one code of their group; this
        // family's codes stand for themselves.
        return model;
    }

    const PortPattern* getPortPatterns (int& count)
    {
        count = (int) std::size (portPatterns);
        return portPatterns;
    }
}
