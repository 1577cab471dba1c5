# The workspace's and the windows' other libraries, static:
#   SQLite   the amalgamation made from Debian's source on the host, cross-compiled
#   ICU      common and i18n cross-built from Debian's source against the host's ICU tools
#            (icu-devtools), the data trimmed to what the client uses and linked in
#   libpng   from Debian's source, on Debian's MinGW zlib (libz-mingw-w64-dev)
#   dtl      header-only, copied from Debian's libdtl-dev (the host's include folder must
#            not reach a cross build)
source_packages=(sqlite3 icu libpng1.6)
key_extra() { dpkg-query -W -f='${Version}\n' icu-devtools libz-mingw-w64-dev libdtl-dev; }

# The ICU data the client uses: word breaks (rules and the CJK dictionary), the character
# properties and normalisation data they rest on, and the root resources that find them.
icu_data_items() {
  grep -E '^(brkitr/|[a-z_]+\.(icu|nrm)$|root\.res$|res_index\.res$|pool\.res$|zh\.res$)' |
    grep -v -E '^(unames|cnvalias)\.icu$'  # character names and converters: not used
}

quietly() {  # runs a command with its output kept aside; shows the end of it when it fails
  local log
  log=$(mktemp)
  if "$@" >"$log" 2>&1; then rm -f "$log"; return 0; fi
  tail -n 40 "$log" >&2
  rm -f "$log"
  return 1
}

build_sqlite() {
  local src
  src=$(unpack sqlite3)
  mkdir sqlite-host && (cd sqlite-host && "$src/configure" >/dev/null && make sqlite3.c >/dev/null)
  # The same optional parts as the platform's own SQLite that the stores may use.
  $host-gcc-posix -O2 -c sqlite-host/sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=1 \
    -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS \
    -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_ENABLE_DBSTAT_VTAB \
    -DSQLITE_SECURE_DELETE -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_DEFAULT_WAL_SYNCHRONOUS=1
  mkdir -p "$prefix/include" "$prefix/lib"
  $host-ar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite-host/sqlite3.h "$src/src/sqlite3ext.h" "$prefix/include/"
}

build_icu() {
  local src version
  src=$(unpack icu)/source
  version=$(sed -n 's/^#define U_ICU_VERSION "\(.*\)"/\1/p' "$src/common/unicode/uvernum.h")
  # A cross build asks for a host build; the installed host tools stand in for one.
  mkdir -p icu-hostroot/config icu-hostroot/bin
  printf 'CROSS_ICU_VERSION=%s\nTOOLEXEEXT=\n' "$version" > icu-hostroot/config/icucross.mk
  cp icu-hostroot/config/icucross.mk icu-hostroot/config/icucross.inc
  mkdir -p icu-build/lib icu-build/bin  # made by the top-level make, which is not run
  (cd icu-build &&
    CFLAGS=-O2 CXXFLAGS="-O2 -std=c++17" "$src/configure" --host=$host \
      --with-cross-build="$PWD/../icu-hostroot" --enable-static --disable-shared \
      --disable-tools --disable-tests --disable-samples --disable-extras --disable-icuio \
      --disable-layoutex --disable-dyload CC=$host-gcc-posix CXX=$host-g++-posix >/dev/null &&
    quietly make -j"$jobs" -C common && quietly make -j"$jobs" -C i18n)
  mkdir -p "$prefix/include/unicode" "$prefix/lib"
  cp "$src"/common/unicode/*.h "$src"/i18n/unicode/*.h "$prefix/include/unicode/"
  cp icu-build/lib/libsicuuc.a "$prefix/lib/libicuuc.a"
  cp icu-build/lib/libsicuin.a "$prefix/lib/libicuin.a"

  # The data, trimmed, as one object whose symbol ICU looks for first (icudtNN_dat).
  local major=${version%%.*}
  local full="$src/data/in/icudt${major}l.dat"
  mkdir icu-data && (cd icu-data &&
    icupkg -l "$full" | icu_data_items > items.txt &&
    mkdir -p items/brkitr &&
    icupkg -x items.txt -d items "$full" &&
    icupkg -a items.txt -s items new "icudt${major}l.dat" &&
    genccode -a gcc-mingw64 -e "icudt${major}" "icudt${major}l.dat" >/dev/null &&
    $host-gcc-posix -c "icudt${major}l_dat.S" -o icudata.o)
  $host-ar rcs "$prefix/lib/libicudt.a" icu-data/icudata.o
  log "ICU data $(stat -c %s "icu-data/icudt${major}l.dat") bytes of $(stat -c %s "$full")"
}

build_png() {
  local src
  src=$(unpack libpng1.6)
  cmake_cross "$src" png-build -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY=/usr/$host/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$host/include
}

build_component() {
  mkdir -p "$prefix/include"
  cp -r /usr/include/dtl "$prefix/include/"
  build_sqlite
  build_icu
  build_png
}
