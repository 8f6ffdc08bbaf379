#include "MainApp.h"

#include "model/ZantorPlus.h"

namespace
{
    const char* const applicationName = "Zantor M+/X+ Layra";
    const char* const applicationVersion = "2.11";
}

MainApp::MainApp() = default;

const juce::String MainApp::getApplicationName()    { return applicationName; }
const juce::String MainApp::getApplicationVersion() { return juce::String ("V") + applicationVersion; }
bool MainApp::moreThanOneInstanceAllowed()          { return false; }

void MainApp::initialise (const juce::String&)
{
    fillPitchBendLabels();
    ZantorPlus::getInstance();
    defaultMap = std::make_unique<ControlMap>();
    mainWindow = std::make_unique<MainWindow> (getApplicationName() + " " + getApplicationVersion());
}

void MainApp::shutdown()
{
    mainWindow = nullptr;

    if (ZantorPlus::getInstance() != nullptr)
        ZantorPlus::deleteInstance();
}

void MainApp::anotherInstanceStarted (const juce::String&)
{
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

MainApp::MainWindow::MainWindow (const juce::String& title)
    : DocumentWindow (title, juce::Colour (0xffeeeeee), DocumentWindow::minimiseButton | DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    auto* content = new juce::Component();
    content->setSize (1000, 576);
    setContentOwned (content, true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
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
