// Control interface of the scriptable fake board driver used by the tests. The fake
// implements the seven driver functions, records every call and answers from a script.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define FAKE_CALL __cdecl
#if defined(FAKE_DRIVER_BUILDING)
#define FAKE_API __declspec(dllexport)
#else
#define FAKE_API __declspec(dllimport)
#endif
#else
#define FAKE_CALL
#define FAKE_API __attribute__((visibility("default")))
#endif

#if defined(__cplusplus)
extern "C" {
#endif

enum FakeCallKind { FAKE_LOAD = 1, FAKE_ENUM, FAKE_INIT, FAKE_RESET, FAKE_CLEANUP, FAKE_SEND, FAKE_FETCH };

// One scripted answer to a send, and to the fetch that may follow it.
typedef struct FakeAnswer {
    uint8_t send_result;  // l_SendResult
    uint8_t get_result;   // l_GetResult of the following fetch
    uint8_t leave_status; // nonzero: the status block is not written at all
    uint8_t reserved;
    uint16_t status_general;
    uint16_t status_comm;
    uint32_t received_size; // Received_Data_Size announced
    const uint8_t* reply;   // bytes written by the fetch (copied when pushed)
    uint32_t reply_size;    // at most the fetch's count of them is written
    // Misbehaviours of a driver that breaks its contract.
    uint32_t size_during_fetch;  // nonzero: the fetch rewrites Received_Data_Size in the send's status block
    uint32_t overrun;            // bytes (0xFF) the fetch writes past the count it was asked for
    uint8_t nested;              // FAKE_NESTED_*: when the nested-call hook runs
    uint8_t status_during_fetch; // nonzero: the fetch rewrites Status_General and Status_Comm as below
    uint16_t general_during_fetch;
    uint16_t comm_during_fetch;
} FakeAnswer;

enum FakeNested { FAKE_NESTED_NONE = 0, FAKE_NESTED_IN_SEND, FAKE_NESTED_IN_FETCH };

typedef struct FakeCall {
    int32_t kind;           // FakeCallKind
    uint32_t board;         // board handle (send, fetch, init, reset)
    uint32_t first, second; // enumeration arguments
    uint8_t pointer_null;   // enum: count address null; send: payload null; fetch: buffer null
    uint8_t command[12];    // send: the command block's bytes
    uint32_t payload_size;  // send: bytes copied from the payload (its DataSize, when not null)
    uint32_t fetch_size;    // fetch: the byte count asked for
    uint32_t address_mod;   // send: the payload's address, fetch: the buffer's, modulo 64
} FakeCall;

// Called from inside a send or fetch whose answer asks for it, as a driver that calls back
// into the library would.
typedef void(FAKE_CALL* FakeNestedHook)(void* context);

// Lifecycle answers. Defaults: load 1, enumerate 1 with count 1, init 1, reset 1, cleanup 0.
typedef struct FakeLifecycle {
    uint8_t load_result;
    uint8_t enum_result;
    uint8_t init_result;
    uint8_t reset_result;
    uint8_t cleanup_result;
    uint32_t driver_count;
} FakeLifecycle;

// Forgets the script and the log and restores the default answers.
FAKE_API void FAKE_CALL fake_reset(void);
FAKE_API void FAKE_CALL fake_set_nested_hook(FakeNestedHook hook, void* context);
FAKE_API void FAKE_CALL fake_set_lifecycle(const FakeLifecycle* lifecycle);
// Queues an answer for the next send. With the queue empty a send answers send_result 1,
// all-zero status, and its fetch get_result 1 with no bytes.
FAKE_API void FAKE_CALL fake_push_answer(const FakeAnswer* answer);
FAKE_API uint32_t FAKE_CALL fake_call_count(void);
// Copies call index of the log into out; 0 when there is no such call.
FAKE_API int FAKE_CALL fake_get_call(uint32_t index, FakeCall* out);
// Copies up to capacity payload bytes of call index; returns the payload's full size.
FAKE_API uint32_t FAKE_CALL fake_get_payload(uint32_t index, uint8_t* out, uint32_t capacity);

#if defined(__cplusplus)
}
#endif
