// Kalvesta.dll is linked without the C runtime's DLL start-up, which is what keeps an
// atexit list for a DLL. The one caller linked in is the runtime's lock clean-up for
// floating-point formatting, which the library never does; a handler asked for here is
// refused, and none ever runs.
extern "C" int __cdecl atexit(void(__cdecl* handler)(void)) {
    (void)handler;
    return -1;
}
