# 64-bit Windows from Debian's MinGW-w64 (the posix thread model, for std::thread).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LAYRA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LAYRA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LAYRA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${LAYRA_MINGW_PREFIX}-windres)

# The static libraries built for this build (tools/windows/build-deps.sh) are a second root.
set(LAYRA_WINDOWS_DEPS "" CACHE PATH "Prefix of the libraries built by tools/windows/build-deps.sh")
set(CMAKE_FIND_ROOT_PATH /usr/${LAYRA_MINGW_PREFIX} ${LAYRA_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Debian's JUCE package (its CMake config and the host tool juceaide) is found on the
# build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../../tools/windows/wine-run.sh")

# The programs carry the compiler's own runtime: they need only what every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian installs the toolkit's CMake package under the build machine's multiarch folder.
if(NOT JUCE_DIR)
    file(GLOB LAYRA_HOST_JUCE_DIRS /usr/lib/*-linux-gnu/cmake/JUCE-*)
    if(LAYRA_HOST_JUCE_DIRS)
        list(GET LAYRA_HOST_JUCE_DIRS 0 LAYRA_HOST_JUCE_DIR)
        set(JUCE_DIR "${LAYRA_HOST_JUCE_DIR}" CACHE PATH "The toolkit's CMake package (on the build machine)" FORCE)
    endif()
endif()
