#include "MainApp.h"
#include "WindowPlacement.h"

#include <cmath>
#include <csignal>
#include <iostream>
#include <cstdio>
#include "CommandLineFiles.h"
#include "InstanceChannel.h"
#include "StartOptions.h"
#include "WindowEventPump.h"

#include "editor/ContentComponent.h"
#include "panels/UserDialogs.h"
#include "ports/MidiPorts.h"
#include "ports/VirtualUnit.h"
#include "document/ProductInfo.h"
#include "document/SettingsFile.h"
#include "session/StateKeeper.h"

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
            // A hand-over that fails says so and ends with an error, never silently.
            const auto handedOver = instanceChannel->handOver (CommandLineFiles::encodeForHandOver (
                CommandLineFiles::ofThisProcess(), juce::File::getCurrentWorkingDirectory()));

            if (handedOver.failed())
            {
                std::cerr << "zantor-layra: an editor is running, but this start could not hand its command line to it: "
                          << handedOver.getErrorMessage() << std::endl;
                setApplicationReturnValue (1);
            }

            quit();
            return;
        }

        const auto listening = instanceChannel->listen ([this] (const juce::String& commandLine)
                                                        {
                                                            anotherInstanceStarted (commandLine);
                                                        });

        if (listening.failed())
            std::cerr << "zantor-layra: later starts cannot hand their files to this editor: "
                      << listening.getErrorMessage() << std::endl;

        // A folder passed over (another user made it first, or it is open to others) is
        // said in the window, with where the lock is kept instead.
        const auto passedOver = instanceChannel->getPassedOver().joinIntoString ("; ");

        if (listening.failed())
            windowNote = "Later starts cannot hand their files to this editor: "
                         + (passedOver.isNotEmpty() ? passedOver + "; " : juce::String()) + listening.getErrorMessage() + ".";
        else if (passedOver.isNotEmpty())
            windowNote = "Not used for the one-editor lock: " + passedOver + "; it is kept in "
                         + instanceChannel->getFolder().getFullPathName() + " instead.";

        if (passedOver.isNotEmpty())
            std::cerr << "zantor-layra: " << windowNote << std::endl;
    }

   #if JUCE_LINUX || JUCE_BSD
    // No window can open without a display: say so rather than build one nowhere.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "zantor-layra: cannot open the display \""
                  << juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) << "\"" << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }
   #endif

    eventPump = std::make_unique<WindowEventPump>();

   #if ! JUCE_WINDOWS
    // A save past a file size limit fails with an error the editor shows.
    std::signal (SIGXFSZ, SIG_IGN);
   #endif


    installVirtualUnitFromEnvironment();
    watchVirtualUnitTouches();
    MidiPorts::get().getInputNames();
    MidiPorts::get().getOutputNames();

    // The scale is chosen before the window exists: its peer is made at that scale.
    MainWindow::chooseScale (1000, 576);

    // The work kept from the last run, unless the defaults are asked for.
    session = std::make_unique<EditingSession>();
    stateKeeper = std::make_unique<StateKeeper> (*session);

    if (! StartOptions::wantsDefaults (getCommandLineParameterArray()))
        stateKeeper->restore();

    mainWindow = std::make_unique<MainWindow> (getApplicationName() + " " + getApplicationVersion(), *session);
    initialised = true;

    if (auto* content = dynamic_cast<ContentComponent*> (mainWindow->getContentComponent()))
    {
        stateKeeper->onNote = [safe = juce::Component::SafePointer<ContentComponent> (content)] (const juce::String& text)
        {
            if (safe != nullptr)
                safe->show_state_note (text);
        };

        if (const auto note = stateKeeper->takePendingNote(); note.isNotEmpty())
            content->show_state_note (note);
    }

    if (auto* content = dynamic_cast<ContentComponent*> (mainWindow->getContentComponent()); content != nullptr && windowNote.isNotEmpty())
        content->add_state_note (windowNote);

    openFileFrom (CommandLineFiles::ofThisProcess());
}

void MainApp::openFileFrom (const juce::StringArray& arguments)
{
    const auto opening = CommandLineFiles::firstToOpen (arguments, juce::File::getCurrentWorkingDirectory());

    if (mainWindow == nullptr)
        return;

    auto* content = dynamic_cast<ContentComponent*> (mainWindow->getContentComponent());

    if (content != nullptr && opening.problem.isNotEmpty())
        UserDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Load Mapping",
                                                "Could not load mapping data\n" + opening.problem, content);
    else if (content != nullptr && opening.file != juce::File())
        content->load_mapping_file (opening.file);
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

    // The five maps go into the settings file common to all users, as they are at quit.
    if (session != nullptr)
        SettingsFile::writeMaps (session->getMaps(), session->getMode());

    session = nullptr;

    instanceChannel = nullptr;
    eventPump = nullptr;
    uninstallVirtualUnit();
}

void MainApp::anotherInstanceStarted (const juce::String& commandLine)
{
    if (mainWindow == nullptr)
        return;

    // A file handed over while a dialog is open (Save File's chooser, a box) waits until it
    // has closed: the dialog acts on the map it was opened for.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        juce::Timer::callAfterDelay (200, [commandLine]
        {
            if (auto* app = dynamic_cast<MainApp*> (juce::JUCEApplication::getInstance()))
                app->anotherInstanceStarted (commandLine);
        });
        return;
    }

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
MainApp::MainWindow::MainWindow (const juce::String& title, EditingSession& session)
    : DocumentWindow (title, juce::Colour (0xffeeeeee), DocumentWindow::minimiseButton | DocumentWindow::closeButton, false)
{
    // The window reaches the desktop only once it has its size and place: created on the
    // desktop first, it was mapped at the toolkit's first size (128 x 128) and moved and
    // resized a moment later, a flash the user sees and a click in it lands nowhere.
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    auto* content = new ContentComponent (session);
    setContentOwned (content, true);
    content->update_marks(); // the title names the kept file from the first moment
    centreWithSize (getWidth(), getHeight());
    placeOnScreen();
    addToDesktop (getDesktopWindowStyleFlags());
    setVisible (true);
}

void MainApp::MainWindow::chooseScale (int width, int height)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto* display = desktop.getDisplays().getPrimaryDisplay();

    if (display == nullptr)
        return;

    const double global = desktop.getGlobalScaleFactor();
    const double screenScale = display->scale;
    const auto workArea = (display->userArea.toDouble() * screenScale).toNearestInt();
    const auto placement = WindowPlacement::choose ({ width, height }, juce::BorderSize<int> (32, 2, 2, 2), workArea, screenScale);

    if (std::abs (placement.scale - screenScale) > 1.0e-6)
        desktop.setGlobalScaleFactor ((float) (global * placement.scale / screenScale));
}

void MainApp::MainWindow::placeOnScreen()
{
    auto& desktop = juce::Desktop::getInstance();
    const auto* display = desktop.getDisplays().getDisplayForRect (getBounds());

    if (display == nullptr)
        return;

    // A display's areas are logical: physical pixels divided by its scale, which is the
    // screen's own scale times the global one.
    const double global = desktop.getGlobalScaleFactor();
    const double screenScale = display->scale;
    const auto workArea = (display->userArea.toDouble() * screenScale).toNearestInt();

    // The frame is known once the window manager has framed the window; until then a
    // title bar of the usual height is allowed for.
    juce::BorderSize<int> frame (32, 2, 2, 2);
    if (auto* peer = getPeer())
        if (const auto known = peer->getFrameSizeIfPresent(); known && (*known).getTop() > 0)
            frame = *known;

    const auto placement = WindowPlacement::choose ({ getWidth(), getHeight() }, frame, workArea, screenScale);

    if (std::abs (placement.scale - screenScale) > 1.0e-6)
        desktop.setGlobalScaleFactor ((float) (global * placement.scale / screenScale));

    const auto* now = desktop.getDisplays().getDisplayForRect (getBounds());
    const double scale = now != nullptr ? now->scale : placement.scale;
    setTopLeftPosition ((int) std::lround ((placement.topLeft.x + frame.getLeft()) / scale),
                        (int) std::lround ((placement.topLeft.y + frame.getTop()) / scale));
}

void MainApp::MainWindow::focusGained (FocusChangeType)
{
    // The window passes the keyboard focus on to the editor panel, so that the panel's
    // keys work at once: where they were last inside it (as after a file chooser).
    if (auto* panel = dynamic_cast<ContentComponent*> (getContentComponent()))
        panel->restore_focus();
    else if (auto* content = getContentComponent())
        content->grabKeyboardFocus();
}

bool MainApp::MainWindow::keyPressed (const juce::KeyPress& key)
{
    // A key that reaches the window itself, with nothing in it holding the focus (as after
    // a list inside it closed), is the panel's: the panel takes the focus and the key (an
    // Escape just after a list opened or closed was meant for the list, not to quit).
    if (auto* content = getContentComponent(); content != nullptr && ! content->hasKeyboardFocus (true))
    {
        content->grabKeyboardFocus();

        if (content->keyPressed (key))
            return true;
    }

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
