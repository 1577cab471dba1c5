# One interface target carries the standard, the warnings and the sanitizer switch for every target.
# project_base_flags is the same without the sanitizer, for the few targets that must not have it.
add_library(project_base_flags INTERFACE)
target_compile_features(project_base_flags INTERFACE cxx_std_20)
if(MSVC)
  # Sources are UTF-8; the Windows headers come without min/max macros.
  target_compile_options(project_base_flags INTERFACE /W4 /permissive- /utf-8 /Zc:__cplusplus)
  target_compile_definitions(project_base_flags INTERFACE NOMINMAX _CRT_SECURE_NO_WARNINGS)
else()
  target_compile_options(project_base_flags INTERFACE
    -Wall -Wextra -Wshadow -Wconversion -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
endif()

add_library(project_flags INTERFACE)
target_link_libraries(project_flags INTERFACE project_base_flags)

# CI turns every warning into an error (tools/test-all.sh); a developer build only reports them.
# Third-party headers (Qt, libcurl, GoogleTest, ...) come in through imported targets, whose
# include folders CMake passes as system folders, so their own warnings never count.
option(REWRITE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(REWRITE_WARNINGS_AS_ERRORS)
  target_compile_options(project_base_flags INTERFACE $<IF:$<CXX_COMPILER_ID:MSVC>,/WX,-Werror>)
endif()

set(REWRITE_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, address,undefined or thread")
if(REWRITE_SANITIZE)
  target_compile_options(project_flags INTERFACE -fsanitize=${REWRITE_SANITIZE} -fno-omit-frame-pointer -g)
  target_link_options(project_flags INTERFACE -fsanitize=${REWRITE_SANITIZE})
endif()
if(REWRITE_SANITIZE MATCHES "thread")
  # Every executable tells ThreadSanitizer which system libraries it cannot see into (see the file).
  target_sources(project_flags INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_CURRENT_LIST_DIR}/tsan_uninstrumented_libraries.cpp>)
endif()

# Hardening of optimised ELF builds, as Debian builds its own packages: checked string and
# memory calls, a stack protector, and relocations resolved and made read-only at start.
# Not with sanitizers (they replace the same calls), nor for Windows or macOS programs.
if(NOT MSVC AND NOT REWRITE_SANITIZE AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(optimised $<NOT:$<CONFIG:Debug>>)
  target_compile_definitions(project_base_flags INTERFACE $<${optimised}:_FORTIFY_SOURCE=2>)
  target_compile_options(project_base_flags INTERFACE -fstack-protector-strong)
  target_link_options(project_base_flags INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
