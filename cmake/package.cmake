# The Debian package (cpack -G DEB), configured when LUMBRA_PACKAGE is on; scripts/package builds it.
# Its Depends line is what dpkg-shlibdeps finds for the program (Qt, GLib, libpng16-16 for PNG snapshots,
# libsdl2-2.0-0 for gamepads, libnettle8 and libzstd1 for state files), plus the debugger window's font and the
# libraries of SDL, Nettle and zstd named outright.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumbra32)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Lumbra 32 developers <developers@lumbra32.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small NES emulator with a 6502 debugger")
set(CPACK_PACKAGE_DESCRIPTION
    "Lumbra 32 opens iNES cartridge images that need no bank switching, runs their\n"
    "program on an emulated 6502, draws the picture in four shades of grey and takes\n"
    "the first pad from the keyboard or a gamepad, with keys and buttons of the\n"
    "player's choice. A debugger single-steps the CPU while showing its registers\n"
    "and a rolling disassembly.\n"
    "\n"
    "With --headless the same emulator runs without a window, for scripts and tests.\n"
    "The demo game Block Catch comes with it.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)  # where Debian files its emulators
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libsdl2-2.0-0, libnettle8, libzstd1")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Stripped as dh_strip does, without the .comment and .note sections plain strip leaves.
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/lumbra32\" COMMAND_ERROR_IS_FATAL ANY)")
# Folders and files as Debian lays them out, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
