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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rewrite-client)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})  # the program's own version (project() above)
set(CPACK_PACKAGE_VENDOR "Rewrite Client")
set(REWRITE_PACKAGE_MAINTAINER "Rewrite Client developers <rewrite-client@localhost>"
    CACHE STRING "Maintainer field of the Linux package")
set(CPACK_PACKAGE_CONTACT "${REWRITE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "AI智能改写: desktop client for an online article-rewriting service")
set(CPACK_PACKAGE_DESCRIPTION
    "Sign in to the rewriting service, paste an article and get a reworded version shown beside it, with changes highlighted, drafts and a history kept in the user's folders.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)  # debug information stays in the build tree
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # needs dpkg-shlibdeps (dpkg-dev)
# Not linked, yet needed: a CJK font (without one every Chinese glyph is a box) and the
# certificate authorities that verify the service's HTTPS.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring")  # keeps the remembered password
include(CPack)
