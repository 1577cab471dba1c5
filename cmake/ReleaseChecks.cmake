# A release build (-DREWRITE_RELEASE=ON) refuses to configure with settings that only suit
# the local reference service: a loopback origin or probe, no update key, no probe. Every
# problem is listed at once, each naming the setting to give.

# Whether a URL's host is this machine: 127.0.0.0/8 (also shortened, as 127.1), 0.0.0.0,
# localhost and its subdomains, and [::1] (also spelled out or as an IPv4-mapped address).
function(rewrite_url_is_loopback url out_var)
  string(TOLOWER "${url}" url)
  string(REGEX REPLACE "^[a-z][a-z0-9+.-]*://" "" rest "${url}")  # scheme
  string(REGEX REPLACE "[/?#].*$" "" rest "${rest}")                # path, query, fragment
  string(REGEX REPLACE "^.*@" "" rest "${rest}")                    # user information
  set(loopback FALSE)
  if(rest MATCHES "^\\[([^]]*)\\]")                               # [IPv6]:port
    set(host "${CMAKE_MATCH_1}")
    if(host MATCHES "^(0*:)+:?0*1$"
       OR host MATCHES "^(0*:)+:?ffff:127\\.[0-9]+\\.[0-9]+\\.[0-9]+$"
       OR host MATCHES "^(0*:)+:?ffff:7f[0-9a-f][0-9a-f]:[0-9a-f]+$")
      set(loopback TRUE)
    endif()
  else()
    string(REGEX REPLACE ":[0-9]*$" "" host "${rest}")              # port
    string(REGEX REPLACE "\\.$" "" host "${host}")                  # "localhost." is localhost
    if(host MATCHES "^127(\\.[0-9]+)(\\.[0-9]+)?(\\.[0-9]+)?$"
       OR host MATCHES "^0+\\.0+\\.0+\\.0+$"
       OR host MATCHES "^(.+\\.)?localhost$")
      set(loopback TRUE)
    endif()
  endif()
  set(${out_var} ${loopback} PARENT_SCOPE)
endfunction()

function(rewrite_check_release_settings)
  set(problems "")
  foreach(setting REWRITE_SERVICE_ORIGIN REWRITE_UPDATE_ORIGIN REWRITE_CONNECTIVITY_PROBE)
    if("${${setting}}" STREQUAL "")
      list(APPEND problems "${setting} is empty: give the release's address with -D${setting}=...")
      continue()
    endif()
    rewrite_url_is_loopback("${${setting}}" loopback)
    if(loopback)
      list(APPEND problems
           "${setting} is a loopback address (${${setting}}): a release must reach the real host, give it with -D${setting}=...")
    endif()
  endforeach()
  if(NOT REWRITE_SERVICE_ORIGIN MATCHES "^https://")
    list(APPEND problems "REWRITE_SERVICE_ORIGIN must start with https:// (${REWRITE_SERVICE_ORIGIN})")
  endif()
  string(LENGTH "${REWRITE_UPDATE_PUBLIC_KEY}" key_length)
  if("${REWRITE_UPDATE_PUBLIC_KEY}" STREQUAL "")
    list(APPEND problems
         "REWRITE_UPDATE_PUBLIC_KEY is empty: give the release signing key's public half (tools/sign-update keygen prints it) with -DREWRITE_UPDATE_PUBLIC_KEY=...")
  elseif(NOT key_length EQUAL 44 OR NOT REWRITE_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+=$")
    list(APPEND problems
         "REWRITE_UPDATE_PUBLIC_KEY is not the Base64 of a 32-byte Ed25519 public key (44 characters ending in =)")
  endif()
  if(problems)
    list(JOIN problems "\n  - " listed)
    message(FATAL_ERROR "This release build is misconfigured (REWRITE_RELEASE=ON):\n  - ${listed}\n"
                        "Test and demo builds are configured with tools/configure.sh instead.")
  endif()
endfunction()

if(REWRITE_RELEASE)
  rewrite_check_release_settings()
endif()
