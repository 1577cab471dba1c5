// Built under libcurl's file name (libcurl.so.4) but with none of its entry points: what the
// client meets on a system whose libcurl is missing or broken, found first through
// LD_LIBRARY_PATH by the test that uses it.
int rewrite_test_library_without_curl_entry_points() { return 0; }
