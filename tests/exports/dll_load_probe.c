/* A host of its own, with no thread library and no exception handler in it, that loads
 * Kalvesta.dll and then raises the exception a debugger uses to name a thread. Unhandled,
 * it must reach this host's unhandled-exception filter: a DLL that installed a vectored
 * handler at load (as a statically linked winpthreads does) would swallow it instead. */
#include <stdio.h>
#include <windows.h>

#define THREAD_NAMING_EXCEPTION 0x406D1388UL

static LONG WINAPI on_unhandled(EXCEPTION_POINTERS* info) {
    ExitProcess(info->ExceptionRecord->ExceptionCode == THREAD_NAMING_EXCEPTION ? 0 : 3);
    return EXCEPTION_CONTINUE_SEARCH;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s DLL\n", argv[0]);
        return 2;
    }
    if (LoadLibraryA(argv[1]) == NULL) {
        fprintf(stderr, "cannot load %s\n", argv[1]);
        return 2;
    }
    SetUnhandledExceptionFilter(on_unhandled);
    RaiseException(THREAD_NAMING_EXCEPTION, 0, 0, NULL);
    fprintf(stderr, "the exception was swallowed once %s was loaded\n", argv[1]);
    return 1;
}
