# What `cmake --install` puts where, and the Debian package (cpack -G DEB).

include(GNUInstallDirs)

set(LAYRA_APP_ID "example.orvexaudio.ZantorLayra")
set(LAYRA_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")

install(TARGETS LayraApp layra-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
    install(FILES "${LAYRA_PACKAGING_DIR}/${LAYRA_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES "${LAYRA_PACKAGING_DIR}/${LAYRA_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES "${LAYRA_PACKAGING_DIR}/${LAYRA_APP_ID}.mime.xml"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${LAYRA_APP_ID}.xml)
    install(DIRECTORY "${LAYRA_PACKAGING_DIR}/icons/hicolor" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
    install(FILES "${LAYRA_PACKAGING_DIR}/completion/layra-cli" DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
    install(FILES "${LAYRA_PACKAGING_DIR}/lintian/zantor-layra" DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)

    # Manual pages, built from their scdoc sources; layra-cli's commands come from its own
    # --help (which needs the program to run here: not when cross-compiling).
    find_program(SCDOC scdoc)
    if(SCDOC AND NOT CMAKE_CROSSCOMPILING)
        set(man "${CMAKE_BINARY_DIR}/man")
        add_custom_command(OUTPUT "${man}/layra-cli.1.gz"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${man}"
            COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:layra-cli> -DIN=${LAYRA_PACKAGING_DIR}/man/layra-cli.1.scd.in
                    -DOUT=${man}/layra-cli.1.scd -P ${LAYRA_PACKAGING_DIR}/man/GenerateCliPage.cmake
            COMMAND sh -c "'${SCDOC}' < '${man}/layra-cli.1.scd' | gzip -9n > '${man}/layra-cli.1.gz'"
            DEPENDS layra-cli "${LAYRA_PACKAGING_DIR}/man/layra-cli.1.scd.in" "${LAYRA_PACKAGING_DIR}/man/GenerateCliPage.cmake"
            VERBATIM)
        add_custom_command(OUTPUT "${man}/zantor-layra.1.gz"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${man}"
            COMMAND sh -c "'${SCDOC}' < '${LAYRA_PACKAGING_DIR}/man/zantor-layra.1.scd' | gzip -9n > '${man}/zantor-layra.1.gz'"
            DEPENDS "${LAYRA_PACKAGING_DIR}/man/zantor-layra.1.scd"
            VERBATIM)
        add_custom_target(layra_man_pages ALL DEPENDS "${man}/layra-cli.1.gz" "${man}/zantor-layra.1.gz")
        install(FILES "${man}/layra-cli.1.gz" "${man}/zantor-layra.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    else()
        message(STATUS "scdoc not found or cross-compiling: no manual pages")
    endif()

    # The package's documents: the copyright and the changelog (gzip -9n, as Debian wants).
    set(docdir "${CMAKE_INSTALL_DATADIR}/doc/zantor-layra")
    add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/changelog.gz"
        COMMAND sh -c "gzip -9n < '${LAYRA_PACKAGING_DIR}/changelog' > '${CMAKE_BINARY_DIR}/changelog.gz'"
        DEPENDS "${LAYRA_PACKAGING_DIR}/changelog" VERBATIM)
    add_custom_target(layra_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/changelog.gz")
    install(FILES "${LAYRA_PACKAGING_DIR}/copyright" "${CMAKE_BINARY_DIR}/changelog.gz" DESTINATION ${docdir})
endif()

# The Windows installer (cpack -G NSIS): Program Files, a Start-menu entry, an uninstaller
# in Apps, the .layra file type opening in the editor with the program's icon.
if(WIN32)
    set(CPACK_GENERATOR NSIS)
    # A 64-bit installer for the 64-bit program: it writes the native registry view and
    # runs where only 64-bit Windows programs run (Debian's NSIS has the amd64 stubs).
    set(CPACK_NSIS_DEFINES "Target amd64-unicode")
    set(CPACK_PACKAGE_FILE_NAME "ZantorLayra-${PROJECT_VERSION}-win64")
    set(CPACK_PACKAGE_INSTALL_DIRECTORY "Zantor Layra")
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "ZantorLayra")
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    set(CPACK_NSIS_DISPLAY_NAME "Zantor M+/X+ Layra")
    set(CPACK_NSIS_PACKAGE_NAME "Zantor M+/X+ Layra")
    set(CPACK_NSIS_MUI_ICON "${CMAKE_BINARY_DIR}/src/LayraApp_artefacts/JuceLibraryCode/icon.ico")
    set(CPACK_NSIS_MUI_UNIICON "${CMAKE_BINARY_DIR}/src/LayraApp_artefacts/JuceLibraryCode/icon.ico")
    set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\zantor-layra.exe")
    set(CPACK_NSIS_URL_INFO_ABOUT "https://www.orvexaudio.example/")
    set(CPACK_NSIS_CONTACT "support@orvexaudio.example")
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
    # A shortcut's name is a file name: no slash in it.
    set(CPACK_PACKAGE_EXECUTABLES "zantor-layra" "Zantor M+ X+ Layra")
    set(LAYRA_NSIS_CLASS "OrvexAudio.ZantorLayra.Map")
    set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
        WriteRegStr HKLM 'Software\\Classes\\.layra' '' '${LAYRA_NSIS_CLASS}'
        WriteRegStr HKLM 'Software\\Classes\\.layra' 'Content Type' 'application/x-zantor-layra'
        WriteRegStr HKLM 'Software\\Classes\\${LAYRA_NSIS_CLASS}' '' 'Zantor M+/X+ Layra map'
        WriteRegStr HKLM 'Software\\Classes\\${LAYRA_NSIS_CLASS}\\DefaultIcon' '' '$INSTDIR\\bin\\zantor-layra.exe,0'
        WriteRegStr HKLM 'Software\\Classes\\${LAYRA_NSIS_CLASS}\\shell\\open\\command' '' '$\\\"$INSTDIR\\bin\\zantor-layra.exe$\\\" $\\\"%1$\\\"'
        System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'")
    set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
        DeleteRegKey HKLM 'Software\\Classes\\${LAYRA_NSIS_CLASS}'
        DeleteRegKey HKLM 'Software\\Classes\\.layra'
        System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'")
endif()

# The Debian package.
set(CPACK_PACKAGE_NAME "zantor-layra")
set(CPACK_PACKAGE_VENDOR "Orvex Audio")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Orvex Audio <support@orvexaudio.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the Zantor M+ and X+ MIDI control surfaces")
set(CPACK_PACKAGE_DESCRIPTION "Zantor M+/X+ Layra maps the controls of the Zantor M+ control surface and
its Zantor X+ extender: pick the MIDI message or the HUI zone and port each
control sends, save and load the maps as .layra files and write them into the
unit. It also upgrades the firmware of the maker's MIDI devices. layra-cli
shows, checks, exports and sends maps from scripts.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.orvexaudio.example/")
# The toolkit opens the X11 libraries at run time (dlopen), so shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zenity")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
