# One interface target carries the standard, the warnings and the sanitizer switch for every target.
add_library(project_flags INTERFACE)
target_compile_features(project_flags INTERFACE cxx_std_20)
target_compile_options(project_flags INTERFACE
  -Wall -Wextra -Wshadow -Wconversion -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)

# CI turns every warning into an error (tools/test-all.sh); a developer build only reports them.
# Third-party headers (Qt, libcurl, GoogleTest, ...) come in through imported targets, whose
# include folders CMake passes as system folders, so their own warnings never count.
option(REWRITE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(REWRITE_WARNINGS_AS_ERRORS)
  target_compile_options(project_flags INTERFACE -Werror)
endif()

set(REWRITE_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, address,undefined or thread")
if(REWRITE_SANITIZE)
  target_compile_options(project_flags INTERFACE -fsanitize=${REWRITE_SANITIZE} -fno-omit-frame-pointer -g)
  target_link_options(project_flags INTERFACE -fsanitize=${REWRITE_SANITIZE})
endif()
