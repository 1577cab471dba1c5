// Linked into every executable of a ThreadSanitizer build (cmake/CompilerFlags.cmake).
//
// OpenSSL (libcrypto, libssl) is the system's build, not instrumented. Its lock-free fast
// paths synchronise through atomics that ThreadSanitizer cannot see: the cached extensions
// of a certificate (filled under the certificate's lock, then read without it once a flag is
// set) and the reference counts of certificates and TLS sessions that libcurl shares between
// connections. The only accesses of OpenSSL that TSan does see are the libc calls it makes
// (memcmp, memcpy, malloc, free), so those alone show up as races between two OpenSSL frames.
//
// called_from_lib makes TSan treat such calls from these two libraries like the rest of
// their uninstrumented code: their memory accesses are not checked, their locking still
// counts. Every access of our own code is still checked, as before, against every other
// instrumented access; nothing is suppressed by name or by stack.
extern "C" const char* __tsan_default_suppressions();

extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libcrypto.so\n"
         "called_from_lib:libssl.so\n";
}
