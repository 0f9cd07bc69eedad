# The installed game; included from tests/CMakeLists.txt. Each test skips (exit 77, shown as
# skipped by ctest) when a Debian tool it needs is missing; scripts/setup.sh installs them all.
set(install_tests ${CMAKE_CURRENT_LIST_DIR})
add_test(NAME Install.AStagedInstallRunsHeadlessOnTheAssetsItInstalled
         COMMAND bash ${install_tests}/staged-install.sh ${PROJECT_BINARY_DIR} ${CMAKE_COMMAND}
                 ${GREASEPAINT_APP_ID} ${GREASEPAINT_ICON_SIZES})
add_test(NAME Install.TheDesktopEntryAndTheMetainfoPassTheirValidators
         COMMAND bash ${install_tests}/validate.sh
                 ${PROJECT_BINARY_DIR}/desktop/${GREASEPAINT_APP_ID}.desktop
                 ${PROJECT_BINARY_DIR}/desktop/${GREASEPAINT_APP_ID}.metainfo.xml)
add_test(NAME Install.TheDebHoldsTheGameAndItsDesktopFiles
         COMMAND bash ${install_tests}/deb.sh ${PROJECT_BINARY_DIR} ${CMAKE_CPACK_COMMAND}
                 ${GREASEPAINT_APP_ID} ${GREASEPAINT_VERSION})
set_tests_properties(Install.AStagedInstallRunsHeadlessOnTheAssetsItInstalled
                     Install.TheDesktopEntryAndTheMetainfoPassTheirValidators
                     Install.TheDebHoldsTheGameAndItsDesktopFiles
                     PROPERTIES SKIP_RETURN_CODE 77)
