#include "MainApp.h"

#include <csignal>
#include <cstdio>
#include "CommandLineFiles.h"
#include "InstanceChannel.h"
#include "StartOptions.h"
#include "WindowEventPump.h"

#include "editor/ContentComponent.h"
#include "link/MidiPorts.h"
#include "link/VirtualUnit.h"
#include "model/KeptState.h"
#include "model/ProductInfo.h"
#include "model/ZantorPlus.h"

MainApp::MainApp() = default;
MainApp::~MainApp() = default;

const juce::String MainApp::getApplicationName()    { return ProductInfo::applicationName; }
const juce::String MainApp::getApplicationVersion() { return juce::String ("V") + ProductInfo::versionNumber; }

// Where the toolkit keeps one instance per user itself, it does; elsewhere the
// instance channel does it (initialise below), so the toolkit's own machine-wide lock
// is not taken.
bool MainApp::moreThanOneInstanceAllowed()          { return InstanceChannel::isNeeded(); }

void MainApp::initialise (const juce::String&)
{
    if (StartOptions::wantsHelp (getCommandLineParameterArray()))
    {
        std::fputs (StartOptions::helpText().toRawUTF8(), stdout);
        std::fflush (stdout);
        quit();
        return;
    }

    if (InstanceChannel::isNeeded())
    {
        instanceChannel = std::make_unique<InstanceChannel>();

        if (! instanceChannel->isFirstInstance())
        {
            // A second start: hand the files it names to the running editor (relative
            // paths made absolute here, in the folder this start was made in) and end.
            instanceChannel->sendToRunningInstance (CommandLineFiles::encodeForHandOver (
                getCommandLineParameterArray(), juce::File::getCurrentWorkingDirectory()));
            quit();
            return;
        }

        instanceChannel->startListening ([this] (const juce::String& commandLine)
                                         {
                                             anotherInstanceStarted (commandLine);
                                         });
    }

    eventPump = std::make_unique<WindowEventPump>();

   #if ! JUCE_WINDOWS
    // A save past a file size limit fails with an error the editor shows.
    std::signal (SIGXFSZ, SIG_IGN);
   #endif

    fillPitchBendLabels();

    installVirtualUnitFromEnvironment();
    watchVirtualUnitTouches();
    MidiPorts::get().getInputNames();
    MidiPorts::get().getOutputNames();

    ZantorPlus::getInstance();
    defaultMap = std::make_unique<ControlMap>();

    // The work kept from the last run, unless the defaults are asked for.
    stateKeeper = std::make_unique<StateKeeper> (*ZantorPlus::getInstance());

    if (! StartOptions::wantsDefaults (getCommandLineParameterArray()))
        stateKeeper->restore();

    mainWindow = std::make_unique<MainWindow> (getApplicationName() + " " + getApplicationVersion());
    initialised = true;

    openFileFrom (getCommandLineParameterArray());
}

void MainApp::openFileFrom (const juce::StringArray& arguments)
{
    const auto file = CommandLineFiles::firstExistingFile (arguments, juce::File::getCurrentWorkingDirectory());

    if (file == juce::File() || mainWindow == nullptr)
        return;

    if (auto* content = dynamic_cast<ContentComponent*> (mainWindow->getContentComponent()))
        content->load_mapping_file (file);
}

void MainApp::shutdown()
{
    if (! initialised)
    {
        // A second start, which has handed over its command line and made nothing.
        instanceChannel = nullptr;
        return;
    }

    if (stateKeeper != nullptr)
        stateKeeper->writeIfChanged();

    mainWindow = nullptr;
    stateKeeper = nullptr;

    if (ZantorPlus::getInstanceWithoutCreating() != nullptr)
        ZantorPlus::deleteInstance();

    instanceChannel = nullptr;
    eventPump = nullptr;
    uninstallVirtualUnit();
}

void MainApp::anotherInstanceStarted (const juce::String& commandLine)
{
    openFileFrom (CommandLineFiles::split (commandLine));

    if (mainWindow != nullptr)
    {
        mainWindow->toFront (true);
        mainWindow->grabKeyboardFocus();
    }
}

void MainApp::systemRequestedQuit()
{
    quit();
}

//==============================================================================
MainApp::MainWindow::MainWindow (const juce::String& title)
    : DocumentWindow (title, juce::Colour (0xffeeeeee), DocumentWindow::minimiseButton | DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    setContentOwned (new ContentComponent(), true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void MainApp::MainWindow::focusGained (FocusChangeType)
{
    // The window passes the keyboard focus on to the editor panel, so that the panel's
    // keys work at once.
    if (auto* content = getContentComponent())
        content->grabKeyboardFocus();
}

bool MainApp::MainWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        juce::JUCEApplication::getInstance()->quit();
        return true;
    }

    return DocumentWindow::keyPressed (key);
}

void MainApp::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
