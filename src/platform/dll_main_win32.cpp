// Loading and unloading the DLL does nothing but succeed: the context is constant data.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
