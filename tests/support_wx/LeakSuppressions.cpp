// GTK, GLib, fontconfig and their kin keep process-lifetime allocations that the leak checker
// would report at exit; our own leaks are still reported.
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
