// The leak checker's list for every sanitized program that starts wx: qorlan and the GUI tests.
// GTK, GLib, fontconfig and their kin keep process-lifetime allocations that the checker would
// report at exit, failing every run; leaks in our own code are still reported. Built only into
// sanitized programs (nothing calls it: the sanitizer runtime looks it up by name).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgtk-3\n"
           "leak:libgdk-3\n"
           "leak:libglib-2.0\n"
           "leak:libgobject-2.0\n"
           "leak:libgio-2.0\n"
           "leak:libfontconfig\n"
           "leak:libpango\n"
           "leak:libcairo\n"
           "leak:libharfbuzz\n"
           "leak:libX11\n"
           "leak:libatk\n"
           "leak:libdbus\n"
           "leak:libwx_\n";
}

// The table of suppressed toolkit leaks would otherwise end every run's output.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
