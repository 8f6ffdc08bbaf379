#include "SettingsFile.h"
#include "MapFile.h"
#include "SettingsLocation.h"
#include "SafeFiles.h"

namespace
{
    const int plainMagic      = (int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P');
    const int compressedMagic = (int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P');

    void writeValues (const juce::StringPairArray& values, juce::OutputStream& out)
    {
        out.writeInt (values.size());

        for (int i = 0; i < values.size(); ++i)
        {
            out.writeString (values.getAllKeys()[i]);
            out.writeString (values.getAllValues()[i]);
        }
    }
}

juce::MemoryBlock SettingsFile::encode (const juce::StringPairArray& values, juce::PropertiesFile::StorageFormat format)
{
    juce::MemoryOutputStream out;

    if (format == juce::PropertiesFile::storeAsCompressedBinary)
    {
        out.writeInt (compressedMagic);
        juce::GZIPCompressorOutputStream zipped (out, 9);
        writeValues (values, zipped);
    }
    else
    {
        out.writeInt (plainMagic);
        writeValues (values, out);
    }

    return out.getMemoryBlock();
}

juce::Result SettingsFile::write (const juce::File& file, const juce::StringPairArray& values, juce::PropertiesFile::StorageFormat format)
{
    if (file == juce::File())
        return juce::Result::fail ("no file name");

    if (! file.getParentDirectory().createDirectory())
        return juce::Result::fail ("no folder for the settings");

    const auto bytes = encode (values, format);
    return SafeFiles::replaceFile (file, bytes.getData(), bytes.getSize());
}

juce::PropertiesFile::Options SettingsFile::options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "ZantorPlus";
    o.folderName = "OrvexAudio/ZantorPlus";
    o.filenameSuffix = ".conf";
    o.commonToAllUsers = true;
    o.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    return o;
}

void SettingsFile::writeMaps (const MapSet& maps, ControlMode current)
{
    // The settings file is only ever written: its bytes are made here and replace
    // whatever is at its path in one step, which is never opened for reading (a file a
    // previous run or anyone else left there could be huge, a FIFO or a device).
    const auto o = options();
    const auto xml = MapFile::modesXml (maps, current);
    juce::PropertySet values;
    values.setValue ("modes", xml.get());
    write (SettingsLocation::get().getSettingsFile (o), values.getAllProperties(), o.storageFormat);
}
