# The build-time constants of the client: origins, probe, extra CA and update key.
set(REWRITE_EXTRA_CA_PEM "")
if(REWRITE_EXTRA_CA_FILE)
  file(READ "${REWRITE_EXTRA_CA_FILE}" REWRITE_EXTRA_CA_PEM)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_constants.h.in
               ${CMAKE_BINARY_DIR}/generated/build_constants.h @ONLY)
