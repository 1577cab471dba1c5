# The Linux package: `cmake --build BUILD --target package` (or `cpack` in BUILD) makes a
# Debian package of this build. It installs the package-managed program as
# /usr/bin/rewrite-client, a menu entry and the icon in the hicolor theme at the sizes the
# artwork comes in; its dependencies are read off the program's shared libraries.
include(GNUInstallDirs)

install(TARGETS rewrite-client-packaged RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/rewrite-client.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# assets/app_icon.png is the 1x rendering (256 px), app_icon@2x.png the 2x one (512 px).
set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/assets/app_icon.png DESTINATION ${icons}/256x256/apps RENAME rewrite-client.png)
install(FILES ${PROJECT_SOURCE_DIR}/assets/app_icon@2x.png DESTINATION ${icons}/512x512/apps RENAME rewrite-client.png)
install(FILES ${PROJECT_SOURCE_DIR}/assets/app_icon.svg DESTINATION ${icons}/scalable/apps RENAME rewrite-client.svg)

# The maintainer, in one place: the package's control file, its changelog and its copyright
# file all take it from here.
set(REWRITE_PACKAGE_MAINTAINER "Rewrite Client developers <developers@rewrite-client.net>"
    CACHE STRING "Maintainer field of the Linux package")

# What Debian asks of every package beside the program: a changelog and a manual page,
# compressed as dpkg would (gzip -9n: no name or time inside, so the bytes are reproducible),
# and a machine-readable copyright file.
set(package_docs ${CMAKE_INSTALL_DATADIR}/doc/rewrite-client)
set(package_files ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/changelog.in ${package_files}/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/copyright.in ${package_files}/copyright @ONLY)
set(compressed ${package_files}/changelog.gz ${package_files}/rewrite-client.1.gz)
add_custom_command(
  OUTPUT ${compressed}
  COMMAND gzip -9nc ${package_files}/changelog > ${package_files}/changelog.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/linux/rewrite-client.1 > ${package_files}/rewrite-client.1.gz
  DEPENDS ${package_files}/changelog ${PROJECT_SOURCE_DIR}/packaging/linux/rewrite-client.1
  VERBATIM)
add_custom_target(package_documents ALL DEPENDS ${compressed})
install(FILES ${package_files}/changelog.gz ${package_files}/copyright DESTINATION ${package_docs})
install(FILES ${package_files}/rewrite-client.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rewrite-client)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})  # the program's own version (project() above)
set(CPACK_PACKAGE_VENDOR "Rewrite Client")
set(CPACK_PACKAGE_CONTACT "${REWRITE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "AI智能改写: desktop client for an online article-rewriting service")
# The extended description in lines of under 80 columns, as Debian's tools show it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Sign in to the rewriting service, paste an article and get a reworded
version shown beside it, with the changed words marked. Drafts and a
searchable history of rewrites are kept in the user's own folders.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)  # debug information stays in the build tree
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # needs dpkg-shlibdeps (dpkg-dev)
# Not linked, yet needed: libcurl (loaded when the network is first used, so that the first
# window does not wait for it; 7.85 brought the protocol lists the client sets), a CJK font
# (without one every Chinese glyph is a box) and the certificate authorities that verify the
# service's HTTPS.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85), fonts-wqy-microhei | fonts-noto-cjk, ca-certificates")
# The keyring keeps the remembered password; the translations put Qt's own texts (menus,
# the file dialog) in Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, qt6-translations-l10n")
include(CPack)
