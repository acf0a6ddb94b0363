/*
 * Kalvesta: the host interface of the two-channel measurement board library.
 *
 * Every export takes 32-bit integers or pointers, uses the cdecl convention and returns a
 * 32-bit result code: KALVESTA_OK, one of the library's own codes below, or the board's
 * status passed through unchanged. The library keeps one context for the whole process and
 * runs one call at a time: a call made while another runs (from another thread) answers
 * KALVESTA_EXCHANGE_FAILED at once, so a host with several threads serialises its calls.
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
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define KALVESTA_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
/* C89/C99: an array of negative size stops the compilation instead. */
#define KALVESTA_PASTE_(a, b) a##b
#define KALVESTA_PASTE(a, b) KALVESTA_PASTE_(a, b)
#define KALVESTA_STATIC_ASSERT(cond, msg) typedef char KALVESTA_PASTE(kalvesta_check_, __LINE__)[(cond) ? 1 : -1]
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

/* ---- Sizes a host allocates by ------------------------------------------------------
 * No export is told the size of the caller's memory: a result array, record or buffer must
 * hold everything the call may write. */
#define KALVESTA_RECORD_HEADER_WORDS 10
#define KALVESTA_BLOCK_SAMPLE_BYTES 2000
#define KALVESTA_DATA_SAMPLE_BYTES 4000
#define KALVESTA_ROLL_SAMPLES 1000

/* Each record type's whole size in bytes (the structures below). */
#define KALVESTA_BLOCK_RECORD_BYTES 2040
#define KALVESTA_DATA_RECORD_BYTES 4040
#define KALVESTA_ROLL_RECORD_BYTES 2040
#define KALVESTA_ROLL_RECORD_V1V2_BYTES 2040

/* Result words each export with a result array writes at most (int32_t each). */
#define KALVESTA_VOLTMETRE_RESULTATS_WORDS 9
#define KALVESTA_AMPEREMETRE_RESULTATS_WORDS 9
#define KALVESTA_AMPEREMETRE_RESULTATS_SHUNT_WORDS 9
#define KALVESTA_OHMMETRE_RESULTATS_WORDS 6
#define KALVESTA_VDIODE_RESULTATS_WORDS 5
#define KALVESTA_CTN_RESULTATS_V1_WORDS 4
#define KALVESTA_THERMOCOUPLE_RESULTATS_V1_WORDS 4
#define KALVESTA_THERMOCOUPLE_RESULTATS_V2_WORDS 4
#define KALVESTA_CALIBRAGE_RT_WORDS 9
#define KALVESTA_CALIBRAGE_WORDS 9
#define KALVESTA_CALIBRAGE_AMP_WORDS 9
#define KALVESTA_READ_PORT_MIC_WORDS 1
#define KALVESTA_WRITE_PORT_MIC_WORDS 1
#define KALVESTA_CONTROL_SUPP_GND_WORDS 1
#define KALVESTA_MESURE_ANA_EXT_WORDS 1
#define KALVESTA_MESURE_ANAMIC_WORDS 1
#define KALVESTA_TEST_VBAT_WORDS 1
#define KALVESTA_MES_VBAT_WORDS 1
#define KALVESTA_MES_PONT_SO2_WORDS 1
#define KALVESTA_MES_DIFF_SO2_WORDS 1
#define KALVESTA_MES_420MA_WORDS 1
#define KALVESTA_RECO_CABLES_WORDS 5 /* 4 on an ISA card */
#define KALVESTA_READ_MESURE_DENT_WORDS 1

/* The text of _INFO_BOOT, _INFO_APPLI and _INFO_APPLI_ENCOURS and the bytes of _AUTOTEST_RAM
 * and _READ_EEPROM are the board's whole reply, as long as the board makes it: the library
 * is not told the buffer's size. Those replies are short texts and byte runs; a buffer of
 * this size holds any of them. A reply longer than this is refused with 254 before anything
 * is fetched or copied, and so is a serial reply (_RECEIVE_UART_COM) longer than this. */
#define KALVESTA_REPLY_BUFFER_BYTES 1048576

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

KALVESTA_STATIC_ASSERT(sizeof(KalvestaBlockRecord) == KALVESTA_BLOCK_RECORD_BYTES, "block record is 40 + 2000 bytes");
KALVESTA_STATIC_ASSERT(sizeof(KalvestaDataRecord) == KALVESTA_DATA_RECORD_BYTES, "data record is 40 + 4000 bytes");
KALVESTA_STATIC_ASSERT(sizeof(KalvestaRollRecord) == KALVESTA_ROLL_RECORD_BYTES, "rolling record is 40 + 2000 bytes");
KALVESTA_STATIC_ASSERT(sizeof(KalvestaRollRecordV1V2) == KALVESTA_ROLL_RECORD_V1V2_BYTES,
                       "two-channel rolling record is 40 + 2000 bytes");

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

/* ---- Multimeter, transducer, thermistor, thermocouple ----------------------------------
 * voie: channel, 1 or 2 (250 otherwise, nothing sent). p1..pN: parameter words, sent
 * unchanged. result: the caller's array of at least the count given. */
int32_t KALVESTA_CALL _VOLTMETRE_START(uint32_t board, int32_t voie, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5);
int32_t KALVESTA_CALL _AMPEREMETRE_START(uint32_t board, int32_t voie, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5);
int32_t KALVESTA_CALL _AMPEREMETRE_START_SHUNT(uint32_t board, int32_t p1, int32_t p2, int32_t p3);
int32_t KALVESTA_CALL _OHMMETRE_START(uint32_t board, int32_t p1, int32_t p2, int32_t p3);
int32_t KALVESTA_CALL _VDIODE_START(uint32_t board, int32_t p1);
int32_t KALVESTA_CALL _RAZ_MINMAX(uint32_t board, int32_t voie);
int32_t KALVESTA_CALL _ZERO_RELATIF(uint32_t board, int32_t voie);
int32_t KALVESTA_CALL _STOP_MULTIMETRE(uint32_t board, int32_t voie);
int32_t KALVESTA_CALL _TRANSDUCTEUR_START(uint32_t board, int32_t p1, int32_t p2);
int32_t KALVESTA_CALL _CTN_START_V1(uint32_t board);
int32_t KALVESTA_CALL _THERMOCOUPLE_START_V1(uint32_t board);
int32_t KALVESTA_CALL _THERMOCOUPLE_START_V2(uint32_t board);
int32_t KALVESTA_CALL _VOLTMETRE_RESULTATS(uint32_t board, int32_t voie, int32_t* result /* 9 words */);
int32_t KALVESTA_CALL _AMPEREMETRE_RESULTATS(uint32_t board, int32_t voie, int32_t* result /* 9 words */);
int32_t KALVESTA_CALL _AMPEREMETRE_RESULTATS_SHUNT(uint32_t board, int32_t* result /* 9 words */);
int32_t KALVESTA_CALL _OHMMETRE_RESULTATS(uint32_t board, int32_t* result /* 6 words */);
int32_t KALVESTA_CALL _VDIODE_RESULTATS(uint32_t board, int32_t* result /* 5 words */);
int32_t KALVESTA_CALL _TRANSDUCTEUR_RESULTATS(uint32_t board, KalvestaBlockRecord* record /* 9 header words */);
int32_t KALVESTA_CALL _CTN_RESULTATS_V1(uint32_t board, int32_t* result /* 4 words */);
int32_t KALVESTA_CALL _THERMOCOUPLE_RESULTATS_V1(uint32_t board, int32_t* result /* 4 words */);
int32_t KALVESTA_CALL _THERMOCOUPLE_RESULTATS_V2(uint32_t board, int32_t* result /* 4 words */);

/* ---- Oscilloscope ----------------------------------------------------------------------
 * selector: 0, 1 or 2, sent as the only parameter word (250 above 2). */
int32_t KALVESTA_CALL _SCOPE_INIT_ACQUIS(uint32_t board, int32_t voie, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5);
int32_t KALVESTA_CALL _SCOPE_INIT_ACQUIS_V1V2(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5, int32_t p6, int32_t p7, int32_t p8);
int32_t KALVESTA_CALL _SCOPE_RUN(uint32_t board, uint32_t selector);
int32_t KALVESTA_CALL _SCOPE_STOP(uint32_t board, uint32_t selector);
int32_t KALVESTA_CALL _SCOPE_AMP_INIT_ACQUIS(uint32_t board, int32_t voie, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5);
int32_t KALVESTA_CALL _SCOPE_AMP_INIT_ACQUIS_V1V2(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5, int32_t p6, int32_t p7, int32_t p8);
int32_t KALVESTA_CALL _SCOPE_AMP_RUN(uint32_t board, uint32_t selector);
int32_t KALVESTA_CALL _SCOPE_AMP_STOP(uint32_t board, uint32_t selector);
int32_t KALVESTA_CALL _SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5, int32_t p6, int32_t p7, int32_t p8);
int32_t KALVESTA_CALL _START_SCOPE_MEASURE(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5, int32_t p6, int32_t p7, int32_t p8);
int32_t KALVESTA_CALL _SCOPE_RESULTATS(uint32_t board, int32_t voie, KalvestaBlockRecord* record /* 3 header words on USB, else 2 */);
int32_t KALVESTA_CALL _SCOPE_RESULTATS_V1V2(uint32_t board, KalvestaBlockRecord* record /* 6 header words on USB, else 4 */);
int32_t KALVESTA_CALL _SCOPE_AMP_RESULTATS(uint32_t board, int32_t voie, KalvestaBlockRecord* record /* 2 header words */);
int32_t KALVESTA_CALL _SCOPE_AMP_RESULTATS_V1V2(uint32_t board, KalvestaBlockRecord* record /* 4 header words */);
int32_t KALVESTA_CALL _SCOPE_AMP_OFFSET(uint32_t board, int32_t voie, KalvestaBlockRecord* record /* 2 header words */);
int32_t KALVESTA_CALL _SCOPE_VOLT_AMP_RESULTATS_V1V2(uint32_t board, KalvestaBlockRecord* record /* 4 header words */);
int32_t KALVESTA_CALL _SCOPE_RESULT_MEASURE(uint32_t board, KalvestaBlockRecord* record /* 7 header words */);

/* ---- Rolling acquisition ---------------------------------------------------------------
 * The results return 253 when the reply's element counts are out of range. */
int32_t KALVESTA_CALL _START_ROLLING(uint32_t board, int32_t voie, int32_t p1, int32_t p2, int32_t p3);
int32_t KALVESTA_CALL _START_ROLLING_V1V2(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5);
int32_t KALVESTA_CALL _START_ROLLING_OHM(uint32_t board, int32_t p1, int32_t p2, int32_t p3);
int32_t KALVESTA_CALL _START_ROLLING_MEASURE(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5);
int32_t KALVESTA_CALL _ROLLING_RESULTATS(uint32_t board, int32_t voie, KalvestaRollRecord* record);
int32_t KALVESTA_CALL _READ_ROLLING_OHM(uint32_t board, KalvestaRollRecord* record);
int32_t KALVESTA_CALL _ROLLING_RESULTATS_V1V2(uint32_t board, KalvestaRollRecordV1V2* record);
int32_t KALVESTA_CALL _ROLLING_RESULT_MEASURE(uint32_t board, KalvestaRollRecordV1V2* record);

/* ---- Calibration and offsets ----------------------------------------------------------- */
int32_t KALVESTA_CALL _CALIBRAGE_RT(uint32_t board, int32_t voie, int32_t* result /* 9 words */, int32_t p1, int32_t p2);
int32_t KALVESTA_CALL _CALIBRAGE(uint32_t board, int32_t voie, int32_t* result /* 9 words */, int32_t p1, int32_t p2);
int32_t KALVESTA_CALL _CALIBRAGE_AMP(uint32_t board, int32_t* result /* 9 words */, int32_t p1, int32_t p2);
int32_t KALVESTA_CALL _OFFSET_CURRENT_PROBE(uint32_t board, int32_t voie);
int32_t KALVESTA_CALL _OFFSET_OHM(uint32_t board, KalvestaBlockRecord* record /* 1 header word */, int32_t p1);
int32_t KALVESTA_CALL _MEMO_CALIBRAGE(uint32_t board);
int32_t KALVESTA_CALL _CLEAR_CALIB(uint32_t board, int32_t p1);

/* ---- Board control --------------------------------------------------------------------- */
int32_t KALVESTA_CALL _CDE_MUX(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5);
int32_t KALVESTA_CALL _CDE_RELAIS(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5);
int32_t KALVESTA_CALL _CDE_LATCH(uint32_t board, int32_t p1, int32_t p2, int32_t p3);
int32_t KALVESTA_CALL _CDE_SEL_FILLE(uint32_t board, int32_t p1, int32_t p2);
int32_t KALVESTA_CALL _START_GENE_FONCTION(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4);
int32_t KALVESTA_CALL _STOP_GENE_FONCTION(uint32_t board);
int32_t KALVESTA_CALL _IDLE_80C166(uint32_t board);
int32_t KALVESTA_CALL _POWER_DOWN_80C166(uint32_t board);
int32_t KALVESTA_CALL _READ_PORT_MIC(uint32_t board, int32_t* result /* 1 word */, int32_t p1);
int32_t KALVESTA_CALL _WRITE_PORT_MIC(uint32_t board, int32_t* result /* 1 word */, int32_t p1, int32_t p2);
int32_t KALVESTA_CALL _CONTROL_SUPP_GND(uint32_t board, int32_t* result /* 1 word */);

/* ---- Auxiliary measurements ------------------------------------------------------------ */
int32_t KALVESTA_CALL _MESURE_ANA_EXT(uint32_t board, int32_t* result /* 1 word */, int32_t p1);
int32_t KALVESTA_CALL _MESURE_ANAMIC(uint32_t board, int32_t* result /* 1 word */, int32_t p1);
int32_t KALVESTA_CALL _TEST_VBAT(uint32_t board, int32_t* result /* 1 word */);
int32_t KALVESTA_CALL _MES_VBAT(uint32_t board, int32_t* result /* 1 word */);
int32_t KALVESTA_CALL _MES_PONT_SO2(uint32_t board, int32_t* result /* 1 word */);
int32_t KALVESTA_CALL _MES_DIFF_SO2(uint32_t board, int32_t* result /* 1 word */);
int32_t KALVESTA_CALL _MES_420MA(uint32_t board, int32_t* result /* 1 word */);
int32_t KALVESTA_CALL _RECO_CABLES(uint32_t board, int32_t* result /* 5 words on USB, else 4 */);
int32_t KALVESTA_CALL _START_MESURE_DENT(uint32_t board, int32_t p1, int32_t p2, int32_t p3);
int32_t KALVESTA_CALL _READ_MESURE_DENT(uint32_t board, int32_t* result /* 1 word */);
int32_t KALVESTA_CALL _STOP_MESURE_DENT(uint32_t board);
int32_t KALVESTA_CALL _START_MESURE_ALL(uint32_t board, int32_t p1, int32_t p2, int32_t p3);
int32_t KALVESTA_CALL _READ_MESURE_ALL(uint32_t board, KalvestaBlockRecord* record /* 2 header words */);
int32_t KALVESTA_CALL _STOP_MESURE_ALL(uint32_t board);
int32_t KALVESTA_CALL _START_TRANSPONDEUR(uint32_t board, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5);
int32_t KALVESTA_CALL _READ_TRANSPONDEUR(uint32_t board, KalvestaDataRecord* record /* 1 header word */, int32_t p1);
int32_t KALVESTA_CALL _START_MESURE_DIESEL(uint32_t board);
int32_t KALVESTA_CALL _STOP_MESURE_DIESEL(uint32_t board);
int32_t KALVESTA_CALL _READ_MESURE_DIESEL(uint32_t board, KalvestaBlockRecord* record /* 3 header words */);

/* ---- Firmware information, EEPROM, RAM self-test, downloads ----------------------------
 * The text and reply buffers must hold every byte the board sends (no size is passed). */
int32_t KALVESTA_CALL _INFO_BOOT(uint32_t board, char* text);
int32_t KALVESTA_CALL _INFO_APPLI(uint32_t board, char* text);
int32_t KALVESTA_CALL _INFO_APPLI_ENCOURS(uint32_t board, char* text);
/* Returns 1 when the board's status is 1 and the reply was fetched. */
int32_t KALVESTA_CALL _AUTOTEST_RAM(uint32_t board, const char* parameter /* may be NULL */, uint8_t* result);
/* Sends the low bytes of address and length: where the EEPROM read starts and how many
 * bytes it takes. */
int32_t KALVESTA_CALL _READ_EEPROM(uint32_t board, uint8_t* destination, int32_t address, int32_t length);
int32_t KALVESTA_CALL _WRITE_EEPROM(uint32_t board, const uint8_t* data, uint32_t size);
/* Sends bits 16-23 of prefix, bits 0-7 of prefix, then length bytes of data. */
int32_t KALVESTA_CALL _WRITE_EEPROM_EXP(uint32_t board, const uint8_t* data, uint32_t prefix, uint32_t length);
int32_t KALVESTA_CALL _DOWNLOAD_APPLI(void);
int32_t KALVESTA_CALL _PROGRAM_EPLD(void);
int32_t KALVESTA_CALL _IS_APPLI_DOWNLOADABLE(void);
int32_t KALVESTA_CALL _IS_BOOT_DOWNLOADABLE(void);

/* ---- Serial pass-through ---------------------------------------------------------------
 * _RECEIVE_UART_COM sets *reply to a buffer of *size bytes that the library owns; it stays
 * valid until the next _RECEIVE_UART_COM or _CLOSE_UART_COM. A non-null *reply tells a
 * received reply, not the result code. */
int32_t KALVESTA_CALL _OPEN_UART_COM(uint32_t board, int32_t setting);
int32_t KALVESTA_CALL _SEND_UART_COM(uint32_t board, const uint8_t* bytes, uint32_t count);
int32_t KALVESTA_CALL _RECEIVE_UART_COM(uint32_t board, uint8_t** reply, uint32_t* size);
int32_t KALVESTA_CALL _CLOSE_UART_COM(uint32_t board);

#if defined(__cplusplus)
}
#endif

#endif /* KALVESTA_H */
