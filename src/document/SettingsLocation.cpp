/*
 * Picks the path the settings are written to. A caller asks get() for the current location, where
 * a replacement held in one static pointer wins over the built-in default. The default tries the
 * environment folder first, then the common file, then a per-user file.
 */
#include "SettingsLocation.h"

namespace
{
    // The static is built on first use, so set() works even when called while other files' static
    // objects are still being constructed.
    std::unique_ptr<SettingsLocation>& replacedLocation()
    {
        static std::unique_ptr<SettingsLocation> location;
        return location;
    }
}

const SettingsLocation& SettingsLocation::get()
{
    static const DefaultSettingsLocation defaultLocation;

    if (auto& replaced = replacedLocation())
        return *replaced;

    return defaultLocation;
}

// The previous replacement is destroyed here, so a reference to it from an earlier get() must not
// be kept across this call.
void SettingsLocation::set (std::unique_ptr<SettingsLocation> newLocation)
{
    replacedLocation() = std::move (newLocation);
}

//==============================================================================
juce::File DefaultSettingsLocation::getSettingsFile (const juce::PropertiesFile::Options& options) const
{
    auto overrideDir = juce::SystemStats::getEnvironmentVariable ("LAYRA_SETTINGS_DIR", {});

    // A relative value is resolved against the working directory; getChildFile takes an absolute
    // one as it is.
    if (overrideDir.isNotEmpty())
        return FolderSettingsLocation (juce::File::getCurrentWorkingDirectory().getChildFile (overrideDir))
                   .getSettingsFile (options);

    auto common = options.getDefaultFile();

    if (isWritable != nullptr ? isWritable (common) : common.hasWriteAccess())
        return common;

    return getUserFallbackFile (options);
}

juce::File DefaultSettingsLocation::getUserFallbackFile (const juce::PropertiesFile::Options& options)
{
    auto fileName = options.getDefaultFile().getFileName();

   #if JUCE_LINUX || JUCE_BSD
    auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // An unset, empty or relative value falls back to ~/.config.
    auto base = juce::File::isAbsolutePath (configHome) ? juce::File (configHome)
                                                          : juce::File ("~/.config");
    return base.getChildFile (options.folderName).getChildFile (fileName);
   #else
    auto perUser = options;
    perUser.commonToAllUsers = false;
    return perUser.getDefaultFile();
   #endif
}

juce::File FolderSettingsLocation::getSettingsFile (const juce::PropertiesFile::Options& options) const
{
    return folder.getChildFile (options.getDefaultFile().getFileName());
}
