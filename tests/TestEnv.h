#pragma once

// Sets and clears environment variables of the test process, on every platform.

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX 1
 #endif
 #include <windows.h>
 #include <cstdlib>
#else
 #include <stdlib.h>
 #include <unistd.h>
#endif

inline void setTestEnv (const char* name, const juce::String& value)
{
   #if JUCE_WINDOWS
    ::SetEnvironmentVariableW (juce::String (name).toWideCharPointer(), value.toWideCharPointer());
    ::_wputenv_s (juce::String (name).toWideCharPointer(), value.toWideCharPointer());
   #else
    ::setenv (name, value.toRawUTF8(), 1);
   #endif
}

inline void unsetTestEnv (const char* name)
{
   #if JUCE_WINDOWS
    ::SetEnvironmentVariableW (juce::String (name).toWideCharPointer(), nullptr);
    ::_wputenv_s (juce::String (name).toWideCharPointer(), L"");
   #else
    ::unsetenv (name);
   #endif
}

// The DISPLAY the test processes run with on X11 systems: a socket path in a folder that
// is never created, so no X server is ever reached.
#if ! JUCE_WINDOWS
inline juce::String noDisplayForTests()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
               .getChildFile ("layra-tests-no-display-" + juce::String ((int) ::getpid()))
               .getChildFile ("X0").getFullPathName() + ":0";
}
#endif
