find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(SQLite3 REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

if(REWRITE_BUILD_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  find_package(Qt6Keychain REQUIRED)
  set(CMAKE_AUTOMOC ON)
  set(CMAKE_AUTORCC ON)
endif()

if(REWRITE_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(REWRITE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# dtl (Debian libdtl-dev): header-only shortest-edit-script diff, taken in as a system
# folder so its own warnings never count.
find_path(DTL_INCLUDE_DIR dtl/dtl.hpp REQUIRED)
add_library(dtl INTERFACE)
target_include_directories(dtl SYSTEM INTERFACE ${DTL_INCLUDE_DIR})
find_package(ZLIB REQUIRED)
# libpng: the first window's pictures are decoded with it directly (shell/gui/picture_prefetch).
if(REWRITE_BUILD_GUI)
  find_package(PNG REQUIRED)
endif()
