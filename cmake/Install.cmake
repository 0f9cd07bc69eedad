# `cmake --install` and `cpack`: the game as the Linux desktop expects it (docs/install.md).
#   bin/greasepaint                                 the program
#   share/greasepaint/                              its assets (GREASEPAINT_INSTALL_ASSETDIR)
#   share/applications/<id>.desktop                 the menu entry
#   share/icons/hicolor/{scalable,<n>x<n>}/apps/    the icon (drawn by greasepaint_icon)
#   share/metainfo/<id>.metainfo.xml                the software centres' description
# The program finds its assets relative to itself, so the prefix may change at install time.
set(desktop_dir ${PROJECT_BINARY_DIR}/desktop)
configure_file(${PROJECT_SOURCE_DIR}/desktop/${GREASEPAINT_APP_ID}.metainfo.xml.in
               ${desktop_dir}/${GREASEPAINT_APP_ID}.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/desktop/${GREASEPAINT_APP_ID}.desktop
               ${desktop_dir}/${GREASEPAINT_APP_ID}.desktop COPYONLY)

install(TARGETS greasepaint RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${GREASEPAINT_INSTALL_ASSETDIR})
# The navigation meshes made with the build go with the assets (the game looks in <assets>/navmesh).
install(DIRECTORY ${GREASEPAINT_NAVMESH_OUT}/ DESTINATION ${GREASEPAINT_INSTALL_ASSETDIR}/navmesh)
install(FILES ${desktop_dir}/${GREASEPAINT_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/${GREASEPAINT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# `cpack` in the build folder makes greasepaint_<version>_<arch>.deb; dpkg-shlibdeps (dpkg-dev)
# names the libraries it needs. SDL loads GL itself and the interface reads DejaVu Sans from
# its Debian path, so those are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME greasepaint)
set(CPACK_PACKAGE_VERSION ${GREASEPAINT_VERSION})
set(CPACK_PACKAGE_CONTACT "Greasepaint Dev <dev@greasepaint.game>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person horror escape game")
set(CPACK_PACKAGE_DESCRIPTION
    "Hide from the clown, find its keys and codes, free your friend and get out, across eight levels.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libcurl4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libegl1, libgles2")
include(CPack)
