// What the sanitizer build of the daemon tests needs: libspeechd parses the daemon's list of
// voices with strstr from its start for every line, which the sanitizer's checked strstr turns
// into minutes for espeak-ng's 13 000 voices; and system libraries keep memory until the end of
// the process (fontconfig's caches for the window's font, libspeechd's glib strings).
extern "C" const char* __asan_default_options() {
    return "intercept_strstr=0";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libglib-2.0.so\n";
}
