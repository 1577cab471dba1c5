if(MINGW)
  # The MinGW build links every program statically: prefer the static library wherever a
  # package ships both (Debian's MinGW zlib does).
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
endif()
find_package(PkgConfig)
find_package(Threads REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
if(WIN32 AND OPENSSL_CRYPTO_LIBRARY MATCHES "\\.a$")
  # A static libcrypto brings its socket and certificate-store calls with it.
  set_property(TARGET OpenSSL::Crypto APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 crypt32)
endif()
# PCRE2's own CMake package where it has one (vcpkg), else its pkg-config file (Debian,
# and the MinGW build's libraries); either way the target is PkgConfig::PCRE2.
find_package(PCRE2 CONFIG QUIET COMPONENTS 8BIT)
if(TARGET PCRE2::8BIT)
  add_library(PkgConfig::PCRE2 ALIAS PCRE2::8BIT)
else()
  pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
endif()
# Windows converts code pages itself; ICU still splits words for the workspace's comparison.
if(NOT WIN32 OR REWRITE_BUILD_WORKSPACE)
  if(WIN32)
    # The MinGW build's ICU is static, its data linked in as a library of its own.
    find_package(ICU REQUIRED COMPONENTS uc i18n data)
    set_property(TARGET ICU::uc APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS U_STATIC_IMPLEMENTATION)
    set_property(TARGET ICU::uc APPEND PROPERTY INTERFACE_LINK_LIBRARIES ICU::data)
  else()
    find_package(ICU REQUIRED COMPONENTS uc i18n)
  endif()
endif()

if(REWRITE_BUILD_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  # Windows keeps the remembered password through its own credential calls.
  if(NOT WIN32)
    find_package(Qt6Keychain REQUIRED)
    # Set up on a worker at start, ahead of Qt's own first use.
    find_package(Fontconfig REQUIRED)
  endif()
  set(CMAKE_AUTORCC ON)
endif()

if(REWRITE_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(REWRITE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

if(REWRITE_BUILD_WORKSPACE)
  find_package(SQLite3 REQUIRED)
  find_package(ZLIB REQUIRED)
  # uchardet (Debian libuchardet-dev; cross-built static for Windows) names the encoding of
  # a text file the batch reads.
  pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)
  # dtl (Debian libdtl-dev): header-only shortest-edit-script diff, taken in as a system
  # folder so its own warnings never count.
  find_path(DTL_INCLUDE_DIR dtl/dtl.hpp REQUIRED)
  add_library(dtl INTERFACE)
  target_include_directories(dtl SYSTEM INTERFACE ${DTL_INCLUDE_DIR})
endif()
# libpng: the first window's pictures are decoded with it directly (shell/gui/picture_prefetch).
if(REWRITE_BUILD_GUI)
  find_package(PNG REQUIRED)
endif()

# spdlog (Debian libspdlog-dev, with libfmt-dev) for the program's log, used header-only so the
# program carries no extra shared library. The Windows build takes the same headers from the
# host's packages, copied into the build tree (never the host's whole include folder).
add_library(spdlog_headers INTERFACE)
if(WIN32)
  set(REWRITE_HOST_INCLUDE_DIR /usr/include CACHE PATH "Host folder holding the spdlog and fmt headers")
  set(staged_headers ${CMAKE_BINARY_DIR}/host-headers)
  foreach(library spdlog fmt)
    if(NOT EXISTS ${REWRITE_HOST_INCLUDE_DIR}/${library})
      message(FATAL_ERROR "${REWRITE_HOST_INCLUDE_DIR}/${library} not found: install libspdlog-dev on the host")
    endif()
    file(COPY ${REWRITE_HOST_INCLUDE_DIR}/${library} DESTINATION ${staged_headers})
  endforeach()
  target_include_directories(spdlog_headers SYSTEM INTERFACE ${staged_headers})
  # Header-only fmt; file names as UTF-16, so a user folder in Chinese works.
  target_compile_definitions(spdlog_headers INTERFACE SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY SPDLOG_WCHAR_FILENAMES)
else()
  find_package(spdlog CONFIG REQUIRED)
  target_link_libraries(spdlog_headers INTERFACE spdlog::spdlog_header_only)
endif()
