#pragma once

// Where the mapping store writes its settings file. The default is the folder the
// framework derives for settings common to all users; where that cannot be written
// (on Linux it lies under /var) the user's own configuration folder is used instead.
// The environment variable LAYRA_SETTINGS_DIR names a folder that replaces both.

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

class SettingsLocation
{
public:
    virtual ~SettingsLocation() = default;

    virtual juce::File getSettingsFile (const juce::PropertiesFile::Options& options) const = 0;

    // The location in use; the default one unless replaced.
    static const SettingsLocation& get();

    // Replaces the location (tests, tools). Passing null restores the default.
    static void set (std::unique_ptr<SettingsLocation> newLocation);
};

class DefaultSettingsLocation final : public SettingsLocation
{
public:
    using WritableCheck = std::function<bool (const juce::File&)>;

    // The check decides whether the common location can be written; by default the
    // file (or the nearest folder above it that exists) must grant write access.
    explicit DefaultSettingsLocation (WritableCheck check = {}) : isWritable (std::move (check)) {}

    juce::File getSettingsFile (const juce::PropertiesFile::Options& options) const override;

    // The per-user file used when the common location is not writable.
    static juce::File getUserFallbackFile (const juce::PropertiesFile::Options& options);

private:
    WritableCheck isWritable;
};

// A fixed folder; the file keeps the name the options give it.
class FolderSettingsLocation final : public SettingsLocation
{
public:
    explicit FolderSettingsLocation (juce::File folderToUse) : folder (std::move (folderToUse)) {}

    juce::File getSettingsFile (const juce::PropertiesFile::Options& options) const override;

private:
    juce::File folder;
};
