# One interface target carries the standard, the warnings and the sanitizer switch for every target.
add_library(project_flags INTERFACE)
target_compile_features(project_flags INTERFACE cxx_std_20)
target_compile_options(project_flags INTERFACE -Wall -Wextra)

set(REWRITE_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, address,undefined or thread")
if(REWRITE_SANITIZE)
  target_compile_options(project_flags INTERFACE -fsanitize=${REWRITE_SANITIZE} -fno-omit-frame-pointer -g)
  target_link_options(project_flags INTERFACE -fsanitize=${REWRITE_SANITIZE})
endif()
