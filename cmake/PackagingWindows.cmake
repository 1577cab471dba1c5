# The Windows installer and the portable archive: `cmake --build BUILD --target package`
# (or `cpack` in BUILD) makes rewrite-client-<version>-setup.exe with NSIS (Debian's nsis)
# and rewrite-client-<version>-portable.zip. Both hold the one self-contained program (Qt is
# linked in statically) and the notices; the installer's script is packaging/windows/
# NSIS.template.in.
install(TARGETS rewrite-client RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/notices.txt DESTINATION .)

list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)  # CPack finds the template there
set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME rewrite-client)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Rewrite Client")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/packaging/windows/notices.txt)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)  # the archive's files sit at its top: unpack and run
set(CPACK_STRIP_FILES ON)
set(CPACK_REWRITE_NSIS_ICON ${PROJECT_SOURCE_DIR}/assets/app_icon.ico)  # CPack passes on CPACK_* only
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/windows/cpack_file_names.cmake)
include(CPack)
