# Read by CPack for each generator: the installer and the portable archive get names that say which is which.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "rewrite-client-${CPACK_PACKAGE_VERSION}-setup")
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_PACKAGE_FILE_NAME "rewrite-client-${CPACK_PACKAGE_VERSION}-portable")
endif()
