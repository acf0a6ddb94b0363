/*
 * Kalvesta: the host interface of the two-channel measurement board library.
 *
 * Every export takes 32-bit integers or pointers, uses the cdecl convention and returns a
 * 32-bit result code: KALVESTA_OK, one of the library's own codes below, or the board's
 * status passed through unchanged. The library keeps one context for the whole process:
 * call it from one thread at a time.
 */
#ifndef KALVESTA_H
#define KALVESTA_H

#include <stdint.h>

#if defined(_WIN32)
#define KALVESTA_CALL __cdecl
#else
#define KALVESTA_CALL
#endif

#if defined(__cplusplus)
#define KALVESTA_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define KALVESTA_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Result codes of the library itself. Any other value is the board's status. */
enum {
    KALVESTA_OK = 0,
    KALVESTA_BAD_ARGUMENT = 250,    /* bad channel or selector; nothing was sent */
    KALVESTA_NULL_OR_COUNT = 253,   /* null pointer, or an element count out of range */
    KALVESTA_EXCHANGE_FAILED = 254  /* failed exchange or lifecycle step, or no board */
};

/* Channels of the two-channel exports. */
enum { KALVESTA_CHANNEL_1 = 1, KALVESTA_CHANNEL_2 = 2 };

#define KALVESTA_RECORD_HEADER_WORDS 10
#define KALVESTA_BLOCK_SAMPLE_BYTES 2000
#define KALVESTA_DATA_SAMPLE_BYTES 4000
#define KALVESTA_ROLL_SAMPLES 1000

#pragma pack(push, 1)
/* A block read's record: header words, then a 2000-byte sample block from byte 40. */
typedef struct KalvestaBlockRecord {
    int32_t header[KALVESTA_RECORD_HEADER_WORDS];
    uint8_t samples[KALVESTA_BLOCK_SAMPLE_BYTES];
} KalvestaBlockRecord;

/* The transponder read's record: header words, then a 4000-byte sample block. */
typedef struct KalvestaDataRecord {
    int32_t header[KALVESTA_RECORD_HEADER_WORDS];
    uint8_t samples[KALVESTA_DATA_SAMPLE_BYTES];
} KalvestaDataRecord;

/* One-channel rolling record: 9 header words (10 on a USB_JOV card), 1000 samples. */
typedef struct KalvestaRollRecord {
    int32_t header[KALVESTA_RECORD_HEADER_WORDS];
    int16_t samples[KALVESTA_ROLL_SAMPLES];
} KalvestaRollRecord;

/* Two-channel rolling record: channel 1 from byte 40, channel 2 from byte 1040. */
typedef struct KalvestaRollRecordV1V2 {
    int32_t header[KALVESTA_RECORD_HEADER_WORDS];
    int16_t channel1[KALVESTA_ROLL_SAMPLES / 2];
    int16_t channel2[KALVESTA_ROLL_SAMPLES / 2];
} KalvestaRollRecordV1V2;
#pragma pack(pop)

KALVESTA_STATIC_ASSERT(sizeof(KalvestaBlockRecord) == 2040, "block record is 40 + 2000 bytes");
KALVESTA_STATIC_ASSERT(sizeof(KalvestaDataRecord) == 4040, "data record is 40 + 4000 bytes");
KALVESTA_STATIC_ASSERT(sizeof(KalvestaRollRecord) == 2040, "rolling record is 40 + 2000 bytes");
KALVESTA_STATIC_ASSERT(sizeof(KalvestaRollRecordV1V2) == 2040, "two-channel rolling record is 40 + 2000 bytes");

/* ---- Board lifecycle ---------------------------------------------------------------- */

/* Reads KALVESTA.INI, loads and enumerates the board drivers. first and second go to the
 * driver unchanged; driver_count receives the number of drivers found. */
int32_t KALVESTA_CALL _WAITBOARDINIT(uint32_t first, uint32_t second, uint32_t* driver_count);
/* Initialises the board; card_kind is "USB", "USB_JOV" or anything else (ISA). */
int32_t KALVESTA_CALL _APPLI_START(uint32_t board, const char* card_kind);
int32_t KALVESTA_CALL _RESETBOARD(uint32_t board);
int32_t KALVESTA_CALL _CLOSEBOARD(void);
/* Returns what the driver's clean-up returned. */
int32_t KALVESTA_CALL _CLEANUPMEAS(void);

#if defined(__cplusplus)
}
#endif

#endif /* KALVESTA_H */
