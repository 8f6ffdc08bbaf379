# The JUCE modules are compiled exactly once, into LayraCore (linked PRIVATE there).
# Everything that includes JUCE headers (the app, the tests, the tools) must see the
# same configuration macros, so they all come from this one interface target.

set(LAYRA_JUCE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_graphics
    juce_gui_basics
    juce_audio_basics
    juce_audio_devices)

add_library(layra_juce_config INTERFACE)

set(_layra_module_defs)
foreach(module IN LISTS LAYRA_JUCE_MODULES)
    list(APPEND _layra_module_defs JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

target_compile_definitions(layra_juce_config INTERFACE
    ${_layra_module_defs}
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_DONT_DECLARE_PROJECTINFO=1)

if(WIN32)
    # MIDI through the Windows multimedia API, HTTPS through WinINet: no audio devices.
    target_compile_definitions(layra_juce_config INTERFACE
        JUCE_WASAPI=0
        JUCE_DIRECTSOUND=0
        JUCE_ASIO=0
        JUCE_USE_WINRT_MIDI=0
        UNICODE
        _UNICODE)
else()
    target_compile_definitions(layra_juce_config INTERFACE
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
        JUCE_USE_XRANDR=1
        JUCE_JACK=0
        JUCE_ALSA=1)
endif()

# GCC 12 reports the toolkit's own listener iterators; nothing of ours.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    target_compile_options(layra_juce_config INTERFACE -Wno-dangling-pointer)
endif()

target_include_directories(layra_juce_config INTERFACE "${JUCE_MODULES_DIR}")
target_compile_features(layra_juce_config INTERFACE cxx_std_17)

# The module sources themselves; only LayraCore links these.
add_library(layra_juce_modules INTERFACE)
foreach(module IN LISTS LAYRA_JUCE_MODULES)
    target_link_libraries(layra_juce_modules INTERFACE juce::${module})
endforeach()

if((CMAKE_SYSTEM_NAME STREQUAL "Linux") OR (CMAKE_SYSTEM_NAME MATCHES ".*BSD"))
    target_link_libraries(layra_juce_modules INTERFACE
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
elseif(WIN32)
    # Debian's toolkit sources read the image and compression libraries from the system:
    # for Windows they are static builds (tools/windows/build-deps.sh; zlib from
    # libz-mingw-w64-dev). The Windows libraries the modules use come after them: the
    # toolkit names them for Microsoft's compiler only.
    find_library(LAYRA_PNG_LIBRARY NAMES libpng16.a png16 REQUIRED)
    find_library(LAYRA_JPEG_LIBRARY NAMES libjpeg.a jpeg REQUIRED)
    find_library(LAYRA_ZLIB_LIBRARY NAMES libz.a REQUIRED)
    find_path(LAYRA_PNG_INCLUDE png.h REQUIRED)
    target_include_directories(layra_juce_modules INTERFACE "${LAYRA_PNG_INCLUDE}")
    target_link_libraries(layra_juce_modules INTERFACE
        "${LAYRA_PNG_LIBRARY}" "${LAYRA_JPEG_LIBRARY}" "${LAYRA_ZLIB_LIBRARY}"
        gdi32 user32 winmm wininet ws2_32 wsock32 shlwapi version imm32 ole32 oleaut32
        comdlg32 uuid dxgi shell32 advapi32 rpcrt4 comctl32)
endif()

# The toolkit's headers that every source file of ours reads (precompiled, see src/).
option(LAYRA_PRECOMPILED_HEADERS "Precompile the toolkit's headers" ON)
set(LAYRA_PCH_HEADERS <juce_gui_basics/juce_gui_basics.h> <juce_audio_devices/juce_audio_devices.h>)
set(LAYRA_ENGINE_PCH_HEADERS <juce_data_structures/juce_data_structures.h> <juce_audio_devices/juce_audio_devices.h>)
