/* Two threads at once, as a host that breaks the one-thread rule: each reads one channel of
 * the virtual board (configured apart, no noise) through the library until it has 20,000
 * readings, calling again after each 254 (the library refuses a call while another runs and
 * never waits). Every call must either succeed with its own channel's words (as one thread
 * alone reads them, the reading counter one up on its previous success) or answer 254 with
 * nothing written, and only while the other thread still reads; no other thread's words, no
 * crash. Then both threads call the virtual board's own send and
 * fetch directly, as a host that loads the driver itself, which must stay whole too (its
 * answers may pair up across the threads, since the driver keeps one pending reply). */
#if !defined(_WIN32)
#define _GNU_SOURCE /* RTLD_DEFAULT */
#endif
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kalvesta.h"

#if defined(_WIN32)
#include <windows.h>
#define DRIVER_CALL __cdecl
#else
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#define DRIVER_CALL
#endif

enum {
    kReadings = 20000,
    kMostCalls = 1000 * kReadings,
    kDirectCalls = 2000,
    kWords = KALVESTA_VOLTMETRE_RESULTATS_WORDS,
    kCounterWord = 4
};
static const int32_t kUnwritten = 0x5A5A5A5A;
static const uint32_t kBoard = 1;

#pragma pack(push, 1)
typedef struct Command {
    uint8_t cls, code, marker, reserved;
    uint32_t timeout, data_size;
} Command;
typedef struct Status {
    uint16_t general, comm;
    uint32_t size;
} Status;
#pragma pack(pop)

typedef uint8_t(DRIVER_CALL* SendFn)(uint32_t, const Command*, Status*, const void*);
typedef uint8_t(DRIVER_CALL* FetchFn)(uint32_t, uint32_t, void*);
#if defined(_WIN32)
static void yield(void) { SwitchToThread(); }
#else
static void yield(void) { sched_yield(); }
#endif

static SendFn g_send;
static FetchFn g_fetch;

typedef struct Reader {
    int32_t channel;
    int32_t alone[kWords]; /* what one thread alone reads */
    long readings;         /* how many to get */
    long ok, refused, wrong, direct_failed;
    atomic_int done;            /* all its readings made */
    const struct Reader* other; /* the other thread's */
} Reader;

static int same_but_counter(const int32_t* a, const int32_t* b) {
    for (int i = 0; i < kWords; ++i) {
        if (i != kCounterWord && a[i] != b[i]) {
            return 0;
        }
    }
    return 1;
}

static void read_through_the_library(Reader* r) {
    int32_t counter = r->alone[kCounterWord];
    while (r->ok < r->readings) {
        /* Read before the call: refused after the other thread is done, the claim leaked. */
        const int alone_now = atomic_load(&r->other->done);
        int32_t words[kWords];
        for (int w = 0; w < kWords; ++w) {
            words[w] = kUnwritten;
        }
        const int32_t result = _VOLTMETRE_RESULTATS(kBoard, r->channel, words);
        if (result == KALVESTA_OK && same_but_counter(words, r->alone) && words[kCounterWord] == counter + 1) {
            counter = words[kCounterWord];
            ++r->ok;
            continue;
        }
        int untouched = 1;
        for (int w = 0; w < kWords; ++w) {
            untouched = untouched && words[w] == kUnwritten;
        }
        if (result == KALVESTA_EXCHANGE_FAILED && untouched && !alone_now) {
            ++r->refused;
            yield();
        } else {
            ++r->wrong;
            break;
        }
    }
    atomic_store(&r->done, 1);
}

/* The voltmeter read of this channel, sent and fetched straight at the driver. */
static void read_at_the_driver(Reader* r) {
    const Command command = {1, (uint8_t)(2 + r->channel), 0xAA, 0, 10000, 0};
    for (int i = 0; i < kDirectCalls; ++i) {
        Status status = {0, 0, 0};
        uint8_t reply[64];
        if (g_send(kBoard, &command, &status, NULL) != 1 || status.size > sizeof reply) {
            ++r->direct_failed;
            continue;
        }
        (void)g_fetch(kBoard, status.size, reply); /* the other thread's send may have taken it */
    }
}

#if defined(_WIN32)
static DWORD WINAPI run_reader(LPVOID arg) {
    read_through_the_library((Reader*)arg);
    return 0;
}
static DWORD WINAPI run_direct(LPVOID arg) {
    read_at_the_driver((Reader*)arg);
    return 0;
}
static void both(LPTHREAD_START_ROUTINE fn, Reader* a, Reader* b) {
    HANDLE threads[2] = {CreateThread(NULL, 0, fn, a, 0, NULL), CreateThread(NULL, 0, fn, b, 0, NULL)};
    if (threads[0] == NULL || threads[1] == NULL) {
        fprintf(stderr, "two_threads: cannot start the threads\n");
        exit(1);
    }
    WaitForMultipleObjects(2, threads, TRUE, INFINITE);
    CloseHandle(threads[0]);
    CloseHandle(threads[1]);
}
static int find_driver(void) {
    HMODULE driver = GetModuleHandleA("Tarvion.dll");
    g_send = driver != NULL ? (SendFn)(void (*)(void))GetProcAddress(driver, "SendMeasBoardCmd") : NULL;
    g_fetch = driver != NULL ? (FetchFn)(void (*)(void))GetProcAddress(driver, "GetMeasBoardResult") : NULL;
    return g_send != NULL && g_fetch != NULL;
}
#else
static void* run_reader(void* arg) {
    read_through_the_library((Reader*)arg);
    return NULL;
}
static void* run_direct(void* arg) {
    read_at_the_driver((Reader*)arg);
    return NULL;
}
static void both(void* (*fn)(void*), Reader* a, Reader* b) {
    pthread_t threads[2];
    if (pthread_create(&threads[0], NULL, fn, a) != 0 || pthread_create(&threads[1], NULL, fn, b) != 0) {
        fprintf(stderr, "two_threads: cannot start the threads\n");
        exit(1);
    }
    pthread_join(threads[0], NULL);
    pthread_join(threads[1], NULL);
}
static int find_driver(void) {
    *(void**)&g_send = dlsym(RTLD_DEFAULT, "SendMeasBoardCmd");
    *(void**)&g_fetch = dlsym(RTLD_DEFAULT, "GetMeasBoardResult");
    return g_send != NULL && g_fetch != NULL;
}
#endif

static int expect(int condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "two_threads: %s\n", what);
    }
    return condition;
}

/* The readings per thread: 20,000 unless the first argument says (a driver behind the 64-bit
 * bridge takes some 100 us a call). */
int main(int argc, char** argv) {
    const long readings = argc > 1 ? atol(argv[1]) : kReadings;
    FILE* config = fopen("two_threads-sim.ini", "w");
    if (!expect(config != NULL, "cannot write the virtual board's configuration")) {
        return 1;
    }
    fputs("ch1.dc = 1.0\nch1.amplitude = 0\nch1.noise = 0\nch2.dc = 2.0\nch2.amplitude = 0\nch2.noise = 0\n", config);
    fclose(config);
#if defined(_WIN32)
    _putenv("KALVESTA_SIM_CONFIG=two_threads-sim.ini");
#else
    setenv("KALVESTA_SIM_CONFIG", "two_threads-sim.ini", 1);
#endif

    uint32_t drivers = 0;
    if (!expect(_WAITBOARDINIT(0, 0, &drivers) == 0 && _APPLI_START(kBoard, "ISA") == 0, "the board does not start") ||
        !expect(_VOLTMETRE_START(kBoard, 1, 1, 11, 12, 0, 0) == 0 && _VOLTMETRE_START(kBoard, 2, 1, 21, 22, 0, 0) == 0,
                "the voltmeters do not start")) {
        return 1;
    }
    static Reader readers[2]; /* zero, the done flags too */
    for (int i = 0; i < 2; ++i) {
        readers[i].channel = i + 1;
        readers[i].readings = readings;
        readers[i].other = &readers[1 - i];
        if (!expect(_VOLTMETRE_RESULTATS(kBoard, readers[i].channel, readers[i].alone) == 0, "a lone read fails")) {
            return 1;
        }
    }
    int good = expect(!same_but_counter(readers[0].alone, readers[1].alone), "the two channels read alike");

    both(run_reader, &readers[0], &readers[1]);
    for (int i = 0; i < 2; ++i) {
        const Reader* r = &readers[i];
        printf("ch%d ok %ld refused %ld wrong %ld\n", r->channel, r->ok, r->refused, r->wrong);
        good = expect(r->wrong == 0, "a call gave words that are not its channel's, wrote into a refused call's, or "
                                     "was refused with no other call running") &&
               expect(r->ok == readings, "a thread did not get its readings") && good;
    }

    good = expect(find_driver(), "the driver's send and fetch are not found") && good;
    if (g_send != NULL && g_fetch != NULL) {
        both(run_direct, &readers[0], &readers[1]);
        good = expect(readers[0].direct_failed == 0 && readers[1].direct_failed == 0, "a direct send failed") && good;
    }

    good = expect(_CLOSEBOARD() == 0 && _CLEANUPMEAS() == 1, "the board does not close") && good;
    return good ? 0 : 1;
}
