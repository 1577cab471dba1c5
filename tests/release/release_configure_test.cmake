# Runs `cmake -S SOURCE_DIR -B WORK_DIR -DREWRITE_RELEASE=ON ...` for each case of the table
# and checks that the bad ones stop with a message naming what is wrong and the good one
# configures. Only the core is configured (no windows, tests, benchmarks or tools), and all
# cases share one build folder, so only the first run detects the compiler.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -P release_configure_test.cmake
cmake_minimum_required(VERSION 3.25)

# A key that is well-formed: Base64 of 32 bytes.
set(good_key "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=")
set(good_service "https://rewrite.example.com")
set(good_update "http://update.example.com")
set(good_probe "http://www.example.com/")

# Each case: a name, then the settings that differ from the good ones, then after EXPECT the
# text the failure must show (or PASS).
set(cases
  "loopback service|-DREWRITE_SERVICE_ORIGIN=https://127.0.0.1:18443|EXPECT|REWRITE_SERVICE_ORIGIN is a loopback address"
  "other 127 address|-DREWRITE_SERVICE_ORIGIN=https://127.8.9.10|EXPECT|REWRITE_SERVICE_ORIGIN is a loopback address"
  "localhost service|-DREWRITE_SERVICE_ORIGIN=https://LocalHost:8443/|EXPECT|REWRITE_SERVICE_ORIGIN is a loopback address"
  "IPv6 loopback service|-DREWRITE_SERVICE_ORIGIN=https://[::1]:8443|EXPECT|REWRITE_SERVICE_ORIGIN is a loopback address"
  "plain-HTTP service|-DREWRITE_SERVICE_ORIGIN=http://rewrite.example.com|EXPECT|REWRITE_SERVICE_ORIGIN must start with https://"
  "loopback update origin|-DREWRITE_UPDATE_ORIGIN=http://127.0.0.1:18080|EXPECT|REWRITE_UPDATE_ORIGIN is a loopback address"
  "loopback probe|-DREWRITE_CONNECTIVITY_PROBE=http://localhost/|EXPECT|REWRITE_CONNECTIVITY_PROBE is a loopback address"
  "empty probe|-DREWRITE_CONNECTIVITY_PROBE=|EXPECT|REWRITE_CONNECTIVITY_PROBE is empty"
  "empty update key|-DREWRITE_UPDATE_PUBLIC_KEY=|EXPECT|REWRITE_UPDATE_PUBLIC_KEY is empty"
  "short update key|-DREWRITE_UPDATE_PUBLIC_KEY=c2hvcnQ=|EXPECT|REWRITE_UPDATE_PUBLIC_KEY is not the Base64 of a 32-byte"
  "complete release||EXPECT|PASS"
)

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(FIND fields EXPECT at)
  math(EXPR expected_at "${at} + 1")
  list(GET fields ${expected_at} expected)
  list(SUBLIST fields 1 ${at} overrides)
  list(REMOVE_ITEM overrides "")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
            -DREWRITE_RELEASE=ON -DREWRITE_BUILD_GUI=OFF -DREWRITE_BUILD_TESTS=OFF
            -DREWRITE_BUILD_BENCH=OFF -DREWRITE_BUILD_TOOLS=OFF -DREWRITE_EXTRA_CA_FILE=
            -DREWRITE_SERVICE_ORIGIN=${good_service} -DREWRITE_UPDATE_ORIGIN=${good_update}
            -DREWRITE_CONNECTIVITY_PROBE=${good_probe} -DREWRITE_UPDATE_PUBLIC_KEY=${good_key}
            ${overrides}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "PASS")
    if(NOT result EQUAL 0)
      list(APPEND failures "${name}: configure failed:\n${output}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failures "${name}: configure passed, expected it to stop with \"${expected}\"")
  else()
    # CMake wraps long messages: compare with the line breaks and indentation taken out.
    string(REGEX REPLACE "[ \n]+" " " flat "${output}")
    string(FIND "${flat}" "${expected}" found)
    string(FIND "${flat}" "This release build is misconfigured" headline)
    if(found EQUAL -1 OR headline EQUAL -1)
      list(APPEND failures "${name}: expected \"${expected}\" in:\n${output}")
    endif()
  endif()
  message(STATUS "${name}: ${result}")
endforeach()

# A misconfigured release lists every problem at once.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
          -DREWRITE_RELEASE=ON -DREWRITE_BUILD_GUI=OFF -DREWRITE_BUILD_TESTS=OFF
          -DREWRITE_BUILD_BENCH=OFF -DREWRITE_BUILD_TOOLS=OFF
          -DREWRITE_SERVICE_ORIGIN=https://127.0.0.1:8443 -DREWRITE_UPDATE_ORIGIN=${good_update}
          -DREWRITE_CONNECTIVITY_PROBE= -DREWRITE_UPDATE_PUBLIC_KEY=
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
foreach(expected "REWRITE_SERVICE_ORIGIN is a loopback" "REWRITE_CONNECTIVITY_PROBE is empty"
                 "REWRITE_UPDATE_PUBLIC_KEY is empty")
  string(FIND "${flat}" "${expected}" found)
  if(result EQUAL 0 OR found EQUAL -1)
    list(APPEND failures "all at once: \"${expected}\" missing from:\n${output}")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  list(JOIN failures "\n\n" listed)
  message(FATAL_ERROR "release configuration checks failed:\n${listed}")
endif()
message(STATUS "release configuration: every bad case refused with its reason, the complete one accepted")
