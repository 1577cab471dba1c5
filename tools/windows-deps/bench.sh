# Google Benchmark from Debian's source, for the benchmarks' Windows build (the Wine column of
# tools/bench-all.sh); the tests' build does not need it.
source_packages=(benchmark)
build_component() {
  local src
  src=$(unpack benchmark)
  # Debian's patches take the version from the build, not from Git tags.
  cmake_cross "$src" benchmark-build -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DGIT_VERSION=0.0.0 -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DBENCHMARK_INSTALL_DOCS=OFF
}
