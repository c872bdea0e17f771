// Built-in sanitizer options of the test program and of the game's sanitizer
// builds (variables in the environment still take precedence).
//
// intercept_tls_get_addr=0: the sanitizer runtime of this compiler can take a
// thread's dynamic TLS block for one with an old C library header when the
// block happens to sit at a certain page offset, and then reads a bogus range
// from it; the leak check at exit faults on it ("Tracer caught signal 11").
// The software renderer's threads make such blocks, so whether a test hits it
// depends on the memory layout alone.
//
// handle_sigill=1: the test program's own files stop at undefined behaviour
// with a trap instead of the checker's report (tests/CMakeLists.txt); the
// trap is then reported with the place it was hit at.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0:detect_leaks=1:abort_on_error=0:handle_sigill=1";
}
extern "C" const char* __lsan_default_options() {
  return "suppressions=" KORVAN_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// The ThreadSanitizer build (KORVAN_TSAN): races inside system libraries are
// suppressed in tests/tsan.supp; a race report fails the test (or ends the
// game with that status).
extern "C" const char* __tsan_default_options() {
  return "suppressions=" KORVAN_SOURCE_DIR "/tests/tsan.supp:second_deadlock_stack=1:exitcode=66";
}
