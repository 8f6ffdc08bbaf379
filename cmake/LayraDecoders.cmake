# Compressed bodies from the firmware server are decoded by the program itself, so that a
# stream that never reached its end is told from a whole one: zlib everywhere, brotli and
# zstd where the system has them (Linux). The codings offered to a server are those read.
# Sets LAYRA_DECODER_LIBRARIES and LAYRA_DECODER_DEFINITIONS for the engine, and
# LAYRA_BROTLI_FOUND / LAYRA_ZSTD_FOUND for the tests.

set(LAYRA_DECODER_LIBRARIES)
set(LAYRA_DECODER_DEFINITIONS)
if(WIN32)
    # zlib from libz-mingw-w64-dev (cmake/LayraJuce.cmake); the Windows build reads gzip and deflate.
    list(APPEND LAYRA_DECODER_LIBRARIES "${LAYRA_ZLIB_LIBRARY}")
else()
    find_package(ZLIB REQUIRED)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(LAYRA_BROTLI IMPORTED_TARGET GLOBAL libbrotlidec)
    pkg_check_modules(LAYRA_ZSTD IMPORTED_TARGET GLOBAL libzstd)
    list(APPEND LAYRA_DECODER_LIBRARIES ZLIB::ZLIB)
    if(LAYRA_BROTLI_FOUND)
        list(APPEND LAYRA_DECODER_LIBRARIES PkgConfig::LAYRA_BROTLI)
        list(APPEND LAYRA_DECODER_DEFINITIONS LAYRA_HAVE_BROTLI=1)
    endif()
    if(LAYRA_ZSTD_FOUND)
        list(APPEND LAYRA_DECODER_LIBRARIES PkgConfig::LAYRA_ZSTD)
        list(APPEND LAYRA_DECODER_DEFINITIONS LAYRA_HAVE_ZSTD=1)
    endif()
endif()
