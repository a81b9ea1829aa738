# Installation into /usr and the Debian package, built after the build with
# `cd build && cpack -G DEB` (or `cpack --config build/CPackConfig.cmake -G DEB`):
# the VST3 and the LV2 where hosts look for system plug-ins, the standalone as
# `vembrik` with a desktop entry and icon, and vembrik-render. The other tools
# (bench, snapshot, artwork, icon) serve development and tests and stay out.
if(NOT (VEMBRIK_BUILD_PLUGIN AND VEMBRIK_BUILD_TOOLS))
    return()
endif()

# Plug-in folders are fixed by the formats, not by the library directory.
set(VEMBRIK_ARTEFACTS_DIR "${CMAKE_BINARY_DIR}/plugin/Vembrik_artefacts/$<CONFIG>")
install(DIRECTORY "${VEMBRIK_ARTEFACTS_DIR}/VST3/Vembrik.vst3" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${VEMBRIK_ARTEFACTS_DIR}/LV2/Vembrik.lv2" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(PROGRAMS "${VEMBRIK_ARTEFACTS_DIR}/Standalone/Vembrik" DESTINATION bin RENAME vembrik)
install(TARGETS vembrik-render RUNTIME DESTINATION bin)

set(VEMBRIK_ICON_SIZES 16 24 32 48 64 128 256)
set(VEMBRIK_ICON_DIR "${CMAKE_BINARY_DIR}/packaging/icons")
add_custom_command(OUTPUT "${VEMBRIK_ICON_DIR}/256x256/apps/vembrik.png"
    COMMAND vembrik-icon "${VEMBRIK_ICON_DIR}" ${VEMBRIK_ICON_SIZES}
    DEPENDS vembrik-icon
    COMMENT "Drawing the desktop icon")
add_custom_target(vembrik_icons ALL DEPENDS "${VEMBRIK_ICON_DIR}/256x256/apps/vembrik.png")
install(DIRECTORY "${VEMBRIK_ICON_DIR}/" DESTINATION share/icons/hicolor)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/vembrik.desktop" DESTINATION share/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vembrik)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "TARSIMO_DSP")
set(CPACK_PACKAGE_CONTACT "TARSIMO_DSP <support@tarsimo-dsp.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drum trigger plug-in (VST3, LV2) and standalone application")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Vembrik listens to a recorded or live drum, detects each hit with a short\n"
    "look-ahead and plays a sample for it from a matrix of velocity columns and\n"
    "round-robin rows, blended with the dry signal. VST3 and LV2 plug-ins, a\n"
    "standalone application and the offline renderer vembrik-render.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tarsimo-dsp.invalid")
# Run-time dependencies: the linked libraries through dpkg-shlibdeps (in
# dpkg-dev, which needs `file`), plus the X libraries the framework opens at run
# time for every window, which no linker records.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
