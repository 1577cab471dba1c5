# qtbase for Windows: static, the smallest set the windows need (Core, Gui, Widgets, Test,
# the Windows and offscreen platforms, PNG, bundled FreeType and HarfBuzz). The host's Qt
# tools of the same version serve as the host Qt.
source_packages=(qt6-base)
build_component() {
  local src
  src=$(unpack qt6-base)
  cmake -S "$src" -B qtbase-build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DINPUT_opengl=no -DFEATURE_opengl=OFF \
    -DFEATURE_vulkan=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_jpeg=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
    >/dev/null
  # Debian's repacked source lacks 3rdparty/wintab (hence tabletevent off), its cross patch
  # turns the Android deploy tool on (hence off); direct2d stays at its default: switched off,
  # every program fails to link.
  cmake --build qtbase-build -j"$jobs" >/dev/null
  cmake --install qtbase-build >/dev/null
}
