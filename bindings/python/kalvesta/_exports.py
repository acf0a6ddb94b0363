"""The exports of the library, one row and one typed method each.

Generated from src/exports.tsv by scripts/gen-exports.py (bindings): do not edit. A test
fails when this file differs from what the table gives.
"""
from typing import Optional

from ._calls import Arg, Outcome, Row

ROWS = {
    '_AMPEREMETRE_RESULTATS': Row(
        '_AMPEREMETRE_RESULTATS', 1, (Arg('board'), Arg('channel'), Arg('result_words', 9)),
        (0,), '9 result words'),
    '_AMPEREMETRE_RESULTATS_SHUNT': Row(
        '_AMPEREMETRE_RESULTATS_SHUNT', 2, (Arg('board'), Arg('result_words', 9)),
        (0,), '9 result words'),
    '_AMPEREMETRE_START': Row(
        '_AMPEREMETRE_START', 3, (Arg('board'), Arg('channel'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_AMPEREMETRE_START_SHUNT': Row(
        '_AMPEREMETRE_START_SHUNT', 4, (Arg('board'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_APPLI_START': Row(
        '_APPLI_START', 5, (Arg('board'), Arg('text_in')),
        (0,), '-'),
    '_AUTOTEST_RAM': Row(
        '_AUTOTEST_RAM', 6, (Arg('board'), Arg('text_in_or_null'), Arg('bytes_out')),
        (1,), "byte buffer: the board's whole report"),
    '_CALIBRAGE': Row(
        '_CALIBRAGE', 7, (Arg('board'), Arg('channel'), Arg('result_words', 9), Arg('word'), Arg('word')),
        (0,), '9 result words'),
    '_CALIBRAGE_AMP': Row(
        '_CALIBRAGE_AMP', 8, (Arg('board'), Arg('result_words', 9), Arg('word'), Arg('word')),
        (0,), '9 result words'),
    '_CALIBRAGE_RT': Row(
        '_CALIBRAGE_RT', 9, (Arg('board'), Arg('channel'), Arg('result_words', 9), Arg('word'), Arg('word')),
        (0,), '9 result words'),
    '_CDE_LATCH': Row(
        '_CDE_LATCH', 10, (Arg('board'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_CDE_MUX': Row(
        '_CDE_MUX', 11, (Arg('board'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_CDE_RELAIS': Row(
        '_CDE_RELAIS', 12, (Arg('board'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_CDE_SEL_FILLE': Row(
        '_CDE_SEL_FILLE', 13, (Arg('board'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_CLEANUPMEAS': Row(
        '_CLEANUPMEAS', 14, (),
        (1,), '-'),
    '_CLEAR_CALIB': Row(
        '_CLEAR_CALIB', 15, (Arg('board'), Arg('word')),
        (0,), '-'),
    '_CLOSEBOARD': Row(
        '_CLOSEBOARD', 16, (),
        (0,), '-'),
    '_CLOSE_UART_COM': Row(
        '_CLOSE_UART_COM', 17, (Arg('board'),),
        (0,), '-'),
    '_CONTROL_SUPP_GND': Row(
        '_CONTROL_SUPP_GND', 18, (Arg('board'), Arg('result_words', 1)),
        (0,), '1 result word'),
    '_CTN_RESULTATS_V1': Row(
        '_CTN_RESULTATS_V1', 19, (Arg('board'), Arg('result_words', 4)),
        (0,), '4 result words'),
    '_CTN_START_V1': Row(
        '_CTN_START_V1', 20, (Arg('board'),),
        (0,), '-'),
    '_DOWNLOAD_APPLI': Row(
        '_DOWNLOAD_APPLI', 21, (),
        (0,), '-'),
    '_IDLE_80C166': Row(
        '_IDLE_80C166', 22, (Arg('board'),),
        (0,), '-'),
    '_INFO_APPLI': Row(
        '_INFO_APPLI', 23, (Arg('board'), Arg('text_out')),
        (0,), "text: the board's reply, NUL-terminated"),
    '_INFO_APPLI_ENCOURS': Row(
        '_INFO_APPLI_ENCOURS', 24, (Arg('board'), Arg('text_out')),
        (0,), "text: the board's reply, NUL-terminated"),
    '_INFO_BOOT': Row(
        '_INFO_BOOT', 25, (Arg('board'), Arg('text_out')),
        (0,), "text: the board's reply, NUL-terminated"),
    '_IS_APPLI_DOWNLOADABLE': Row(
        '_IS_APPLI_DOWNLOADABLE', 26, (),
        (1,), '-'),
    '_IS_BOOT_DOWNLOADABLE': Row(
        '_IS_BOOT_DOWNLOADABLE', 27, (),
        (1,), '-'),
    '_MEMO_CALIBRAGE': Row(
        '_MEMO_CALIBRAGE', 28, (Arg('board'),),
        (0,), '-'),
    '_MESURE_ANAMIC': Row(
        '_MESURE_ANAMIC', 29, (Arg('board'), Arg('result_words', 1), Arg('word')),
        (0,), '1 result word'),
    '_MESURE_ANA_EXT': Row(
        '_MESURE_ANA_EXT', 30, (Arg('board'), Arg('result_words', 1), Arg('word')),
        (0,), '1 result word'),
    '_MES_420MA': Row(
        '_MES_420MA', 31, (Arg('board'), Arg('result_words', 1)),
        (0,), '1 result word'),
    '_MES_DIFF_SO2': Row(
        '_MES_DIFF_SO2', 32, (Arg('board'), Arg('result_words', 1)),
        (0,), '1 result word'),
    '_MES_PONT_SO2': Row(
        '_MES_PONT_SO2', 33, (Arg('board'), Arg('result_words', 1)),
        (0,), '1 result word'),
    '_MES_VBAT': Row(
        '_MES_VBAT', 34, (Arg('board'), Arg('result_words', 1)),
        (0,), '1 result word'),
    '_OFFSET_CURRENT_PROBE': Row(
        '_OFFSET_CURRENT_PROBE', 35, (Arg('board'), Arg('channel')),
        (0,), '-'),
    '_OFFSET_OHM': Row(
        '_OFFSET_OHM', 36, (Arg('board'), Arg('block_record', 1), Arg('word')),
        (0,), 'block record: 1 header word, 2000 sample bytes'),
    '_OHMMETRE_RESULTATS': Row(
        '_OHMMETRE_RESULTATS', 37, (Arg('board'), Arg('result_words', 6)),
        (0,), '6 result words'),
    '_OHMMETRE_START': Row(
        '_OHMMETRE_START', 38, (Arg('board'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_OPEN_UART_COM': Row(
        '_OPEN_UART_COM', 39, (Arg('board'), Arg('word')),
        (0,), '-'),
    '_POWER_DOWN_80C166': Row(
        '_POWER_DOWN_80C166', 40, (Arg('board'),),
        (0,), '-'),
    '_PROGRAM_EPLD': Row(
        '_PROGRAM_EPLD', 41, (),
        (0,), '-'),
    '_RAZ_MINMAX': Row(
        '_RAZ_MINMAX', 42, (Arg('board'), Arg('channel')),
        (0,), '-'),
    '_READ_EEPROM': Row(
        '_READ_EEPROM', 43, (Arg('board'), Arg('bytes_out'), Arg('word'), Arg('word')),
        (0,), 'byte buffer: the EEPROM bytes the board sends'),
    '_READ_MESURE_ALL': Row(
        '_READ_MESURE_ALL', 44, (Arg('board'), Arg('block_record', 2)),
        (0,), 'block record: 2 header words, 2000 sample bytes'),
    '_READ_MESURE_DENT': Row(
        '_READ_MESURE_DENT', 45, (Arg('board'), Arg('result_words', 1)),
        (0,), '1 result word'),
    '_READ_MESURE_DIESEL': Row(
        '_READ_MESURE_DIESEL', 46, (Arg('board'), Arg('block_record', 3)),
        (0,), 'block record: 3 header words, 2000 sample bytes'),
    '_READ_PORT_MIC': Row(
        '_READ_PORT_MIC', 47, (Arg('board'), Arg('result_words', 1), Arg('word')),
        (0,), '1 result word'),
    '_READ_ROLLING_OHM': Row(
        '_READ_ROLLING_OHM', 48, (Arg('board'), Arg('roll_record')),
        (0, 44), 'rolling record: 9 header words (10 on USB_JOV), 1000 samples'),
    '_READ_TRANSPONDEUR': Row(
        '_READ_TRANSPONDEUR', 49, (Arg('board'), Arg('data_record', 1), Arg('word')),
        (0,), 'data record: 1 header word, 4000 sample bytes'),
    '_RECEIVE_UART_COM': Row(
        '_RECEIVE_UART_COM', 50, (Arg('board'), Arg('serial_reply'), Arg('serial_size')),
        (0,), 'reply pointer and size: a buffer the library owns until the next receive or close'),
    '_RECO_CABLES': Row(
        '_RECO_CABLES', 51, (Arg('board'), Arg('result_words', 5)),
        (0,), '4 result words (5 on USB)'),
    '_RESETBOARD': Row(
        '_RESETBOARD', 52, (Arg('board'),),
        (0,), '-'),
    '_ROLLING_RESULTATS': Row(
        '_ROLLING_RESULTATS', 53, (Arg('board'), Arg('channel'), Arg('roll_record')),
        (0, 44), 'rolling record: 9 header words (10 on USB_JOV), 1000 samples'),
    '_ROLLING_RESULTATS_V1V2': Row(
        '_ROLLING_RESULTATS_V1V2', 54, (Arg('board'), Arg('roll_record_v1v2')),
        (0, 44), 'two-channel rolling record: 9 header words (10 on USB_JOV), 500 samples a channel'),
    '_ROLLING_RESULT_MEASURE': Row(
        '_ROLLING_RESULT_MEASURE', 55, (Arg('board'), Arg('roll_record_v1v2')),
        (0, 44), 'two-channel rolling record: 9 header words (10 on USB_JOV), 500 samples a channel'),
    '_SCOPE_AMP_INIT_ACQUIS': Row(
        '_SCOPE_AMP_INIT_ACQUIS', 56, (Arg('board'), Arg('channel'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_SCOPE_AMP_INIT_ACQUIS_V1V2': Row(
        '_SCOPE_AMP_INIT_ACQUIS_V1V2', 57, (Arg('board'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_SCOPE_AMP_OFFSET': Row(
        '_SCOPE_AMP_OFFSET', 58, (Arg('board'), Arg('channel'), Arg('block_record', 2)),
        (0,), 'block record: 2 header words, 2000 sample bytes'),
    '_SCOPE_AMP_RESULTATS': Row(
        '_SCOPE_AMP_RESULTATS', 59, (Arg('board'), Arg('channel'), Arg('block_record', 2)),
        (0,), 'block record: 2 header words, 2000 sample bytes'),
    '_SCOPE_AMP_RESULTATS_V1V2': Row(
        '_SCOPE_AMP_RESULTATS_V1V2', 60, (Arg('board'), Arg('block_record_v1v2', 4)),
        (0,), 'block record: 4 header words, channel 1 then channel 2 in the 2000 sample bytes'),
    '_SCOPE_AMP_RUN': Row(
        '_SCOPE_AMP_RUN', 61, (Arg('board'), Arg('selector')),
        (0,), '-'),
    '_SCOPE_AMP_STOP': Row(
        '_SCOPE_AMP_STOP', 62, (Arg('board'), Arg('selector')),
        (0,), '-'),
    '_SCOPE_INIT_ACQUIS': Row(
        '_SCOPE_INIT_ACQUIS', 63, (Arg('board'), Arg('channel'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_SCOPE_INIT_ACQUIS_V1V2': Row(
        '_SCOPE_INIT_ACQUIS_V1V2', 64, (Arg('board'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_SCOPE_RESULTATS': Row(
        '_SCOPE_RESULTATS', 65, (Arg('board'), Arg('channel'), Arg('block_record', 2, 3)),
        (0,), 'block record: 2 header words (3 on USB), 2000 sample bytes'),
    '_SCOPE_RESULTATS_V1V2': Row(
        '_SCOPE_RESULTATS_V1V2', 66, (Arg('board'), Arg('block_record_v1v2', 4, 6)),
        (0,), 'block record: 4 header words (6 on USB), channel 1 then channel 2 in the 2000 sample bytes'),
    '_SCOPE_RESULT_MEASURE': Row(
        '_SCOPE_RESULT_MEASURE', 67, (Arg('board'), Arg('block_record', 7)),
        (0,), 'block record: 7 header words, 2000 sample bytes'),
    '_SCOPE_RUN': Row(
        '_SCOPE_RUN', 68, (Arg('board'), Arg('selector')),
        (0,), '-'),
    '_SCOPE_STOP': Row(
        '_SCOPE_STOP', 69, (Arg('board'), Arg('selector')),
        (0,), '-'),
    '_SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2': Row(
        '_SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2', 70, (Arg('board'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_SCOPE_VOLT_AMP_RESULTATS_V1V2': Row(
        '_SCOPE_VOLT_AMP_RESULTATS_V1V2', 71, (Arg('board'), Arg('block_record_v1v2', 4)),
        (0,), 'block record: 4 header words, channel 1 then channel 2 in the 2000 sample bytes'),
    '_SEND_UART_COM': Row(
        '_SEND_UART_COM', 72, (Arg('board'), Arg('bytes_in'), Arg('byte_count')),
        (0,), '-'),
    '_START_GENE_FONCTION': Row(
        '_START_GENE_FONCTION', 73, (Arg('board'), Arg('word'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_START_MESURE_ALL': Row(
        '_START_MESURE_ALL', 74, (Arg('board'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_START_MESURE_DENT': Row(
        '_START_MESURE_DENT', 75, (Arg('board'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_START_MESURE_DIESEL': Row(
        '_START_MESURE_DIESEL', 76, (Arg('board'),),
        (0,), '-'),
    '_START_ROLLING': Row(
        '_START_ROLLING', 77, (Arg('board'), Arg('channel'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_START_ROLLING_MEASURE': Row(
        '_START_ROLLING_MEASURE', 78, (Arg('board'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_START_ROLLING_OHM': Row(
        '_START_ROLLING_OHM', 79, (Arg('board'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_START_ROLLING_V1V2': Row(
        '_START_ROLLING_V1V2', 80, (Arg('board'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_START_SCOPE_MEASURE': Row(
        '_START_SCOPE_MEASURE', 81, (Arg('board'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_START_TRANSPONDEUR': Row(
        '_START_TRANSPONDEUR', 82, (Arg('board'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_STOP_GENE_FONCTION': Row(
        '_STOP_GENE_FONCTION', 83, (Arg('board'),),
        (0,), '-'),
    '_STOP_MESURE_ALL': Row(
        '_STOP_MESURE_ALL', 84, (Arg('board'),),
        (0,), '-'),
    '_STOP_MESURE_DENT': Row(
        '_STOP_MESURE_DENT', 85, (Arg('board'),),
        (0,), '-'),
    '_STOP_MESURE_DIESEL': Row(
        '_STOP_MESURE_DIESEL', 86, (Arg('board'),),
        (0,), '-'),
    '_STOP_MULTIMETRE': Row(
        '_STOP_MULTIMETRE', 87, (Arg('board'), Arg('channel')),
        (0,), '-'),
    '_TEST_VBAT': Row(
        '_TEST_VBAT', 88, (Arg('board'), Arg('result_words', 1)),
        (0,), '1 result word'),
    '_THERMOCOUPLE_RESULTATS_V1': Row(
        '_THERMOCOUPLE_RESULTATS_V1', 89, (Arg('board'), Arg('result_words', 4)),
        (0,), '4 result words'),
    '_THERMOCOUPLE_RESULTATS_V2': Row(
        '_THERMOCOUPLE_RESULTATS_V2', 90, (Arg('board'), Arg('result_words', 4)),
        (0,), '4 result words'),
    '_THERMOCOUPLE_START_V1': Row(
        '_THERMOCOUPLE_START_V1', 91, (Arg('board'),),
        (0,), '-'),
    '_THERMOCOUPLE_START_V2': Row(
        '_THERMOCOUPLE_START_V2', 92, (Arg('board'),),
        (0,), '-'),
    '_TRANSDUCTEUR_RESULTATS': Row(
        '_TRANSDUCTEUR_RESULTATS', 93, (Arg('board'), Arg('block_record', 9)),
        (0,), 'block record: 9 header words, 2000 sample bytes'),
    '_TRANSDUCTEUR_START': Row(
        '_TRANSDUCTEUR_START', 94, (Arg('board'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_VDIODE_RESULTATS': Row(
        '_VDIODE_RESULTATS', 95, (Arg('board'), Arg('result_words', 5)),
        (0,), '5 result words'),
    '_VDIODE_START': Row(
        '_VDIODE_START', 96, (Arg('board'), Arg('word')),
        (0,), '-'),
    '_VOLTMETRE_RESULTATS': Row(
        '_VOLTMETRE_RESULTATS', 97, (Arg('board'), Arg('channel'), Arg('result_words', 9)),
        (0,), '9 result words'),
    '_VOLTMETRE_START': Row(
        '_VOLTMETRE_START', 98, (Arg('board'), Arg('channel'), Arg('word'), Arg('word'), Arg('word'), Arg('word'), Arg('word')),
        (0,), '-'),
    '_WAITBOARDINIT': Row(
        '_WAITBOARDINIT', 99, (Arg('uword'), Arg('uword'), Arg('driver_count')),
        (0,), 'the number of drivers found'),
    '_WRITE_EEPROM': Row(
        '_WRITE_EEPROM', 100, (Arg('board'), Arg('bytes_in'), Arg('byte_count')),
        (0,), '-'),
    '_WRITE_EEPROM_EXP': Row(
        '_WRITE_EEPROM_EXP', 101, (Arg('board'), Arg('bytes_in'), Arg('uword'), Arg('byte_count')),
        (0,), '-'),
    '_WRITE_PORT_MIC': Row(
        '_WRITE_PORT_MIC', 102, (Arg('board'), Arg('result_words', 1), Arg('word'), Arg('word')),
        (0,), '1 result word'),
    '_ZERO_RELATIF': Row(
        '_ZERO_RELATIF', 103, (Arg('board'), Arg('channel')),
        (0,), '-'),
}


class Exports:
    """One method per export; the host passes the board and the values it chooses,
    the binding allocates what the export fills and returns it in an Outcome."""

    def AMPEREMETRE_RESULTATS(self, board: int, channel: int) -> Outcome:
        """_AMPEREMETRE_RESULTATS (ordinal 1), multimeter export: sends measurement command 7 (channel 2: 8), timeout 10000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2 (250 otherwise, nothing sent).

        Fills 9 result words; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_AMPEREMETRE_RESULTATS'], board, channel)

    def AMPEREMETRE_RESULTATS_SHUNT(self, board: int) -> Outcome:
        """_AMPEREMETRE_RESULTATS_SHUNT (ordinal 2), multimeter export: sends measurement command 14, timeout 10000 ms.

        board: the board handle.

        Fills 9 result words; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_AMPEREMETRE_RESULTATS_SHUNT'], board)

    def AMPEREMETRE_START(self, board: int, channel: int, p1: int, p2: int, p3: int, p4: int, p5: int) -> Outcome:
        """_AMPEREMETRE_START (ordinal 3), multimeter export: sends measurement command 5 (channel 2: 6), timeout 10000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2 (250 otherwise, nothing sent).
        p1: parameter words, sent unchanged.
        p2: parameter words, sent unchanged.
        p3: parameter words, sent unchanged.
        p4: parameter words, sent unchanged.
        p5: parameter words, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_AMPEREMETRE_START'], board, channel, p1, p2, p3, p4, p5)

    def AMPEREMETRE_START_SHUNT(self, board: int, p1: int, p2: int, p3: int) -> Outcome:
        """_AMPEREMETRE_START_SHUNT (ordinal 4), multimeter export: sends measurement command 13, timeout 10000 ms.

        board: the board handle.
        p1: parameter words, sent unchanged.
        p2: parameter words, sent unchanged.
        p3: parameter words, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_AMPEREMETRE_START_SHUNT'], board, p1, p2, p3)

    def APPLI_START(self, board: int, text: str) -> Outcome:
        """_APPLI_START (ordinal 5), lifecycle export. Initialises the board; card_kind is "USB", "USB_JOV" or anything else (ISA).

        board: the board handle.
        text: card_kind in kalvesta.h: text, NUL-terminated.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_APPLI_START'], board, text)

    def AUTOTEST_RAM(self, board: int, text: Optional[str]) -> Outcome:
        """_AUTOTEST_RAM (ordinal 6), maintenance export: sends system command 0, timeout 400 ms. Returns 1 when the board's status is 1 and the reply was fetched.

        board: the board handle.
        text: parameter in kalvesta.h: may be NULL.

        Fills byte buffer: the board's whole report; returns 1 on success, else a result code.
        """
        return self._call(ROWS['_AUTOTEST_RAM'], board, text)

    def CALIBRAGE(self, board: int, channel: int, p1: int, p2: int) -> Outcome:
        """_CALIBRAGE (ordinal 7), calibration export: sends measurement command 40 (channel 2: 41), timeout 5000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.

        Fills 9 result words; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_CALIBRAGE'], board, channel, p1, p2)

    def CALIBRAGE_AMP(self, board: int, p1: int, p2: int) -> Outcome:
        """_CALIBRAGE_AMP (ordinal 8), calibration export: sends measurement command 43, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.

        Fills 9 result words; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_CALIBRAGE_AMP'], board, p1, p2)

    def CALIBRAGE_RT(self, board: int, channel: int, p1: int, p2: int) -> Outcome:
        """_CALIBRAGE_RT (ordinal 9), calibration export: sends measurement command 104 (channel 2: 105), timeout 5000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.

        Fills 9 result words; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_CALIBRAGE_RT'], board, channel, p1, p2)

    def CDE_LATCH(self, board: int, p1: int, p2: int, p3: int) -> Outcome:
        """_CDE_LATCH (ordinal 10), board control export: sends measurement command 50, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_CDE_LATCH'], board, p1, p2, p3)

    def CDE_MUX(self, board: int, p1: int, p2: int, p3: int, p4: int, p5: int) -> Outcome:
        """_CDE_MUX (ordinal 11), board control export: sends measurement command 50, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.
        p4: parameter word, sent unchanged.
        p5: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_CDE_MUX'], board, p1, p2, p3, p4, p5)

    def CDE_RELAIS(self, board: int, p1: int, p2: int, p3: int, p4: int, p5: int) -> Outcome:
        """_CDE_RELAIS (ordinal 12), board control export: sends measurement command 49, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.
        p4: parameter word, sent unchanged.
        p5: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_CDE_RELAIS'], board, p1, p2, p3, p4, p5)

    def CDE_SEL_FILLE(self, board: int, p1: int, p2: int) -> Outcome:
        """_CDE_SEL_FILLE (ordinal 13), board control export: sends measurement command 51, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_CDE_SEL_FILLE'], board, p1, p2)

    def CLEANUPMEAS(self) -> Outcome:
        """_CLEANUPMEAS (ordinal 14), lifecycle export. Returns what the driver's clean-up returned.


        Fills none of the caller's memory; returns 1 on success, else a result code.
        """
        return self._call(ROWS['_CLEANUPMEAS'])

    def CLEAR_CALIB(self, board: int, p1: int) -> Outcome:
        """_CLEAR_CALIB (ordinal 15), calibration export: sends measurement command 70, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_CLEAR_CALIB'], board, p1)

    def CLOSEBOARD(self) -> Outcome:
        """_CLOSEBOARD (ordinal 16), lifecycle export.


        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_CLOSEBOARD'])

    def CLOSE_UART_COM(self, board: int) -> Outcome:
        """_CLOSE_UART_COM (ordinal 17), serial export: sends system command 103, timeout 10000 ms.

        board: the board handle.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_CLOSE_UART_COM'], board)

    def CONTROL_SUPP_GND(self, board: int) -> Outcome:
        """_CONTROL_SUPP_GND (ordinal 18), board control export: sends measurement command 66, timeout 2000 ms.

        board: the board handle.

        Fills 1 result word; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_CONTROL_SUPP_GND'], board)

    def CTN_RESULTATS_V1(self, board: int) -> Outcome:
        """_CTN_RESULTATS_V1 (ordinal 19), multimeter export: sends measurement command 18, timeout 5000 ms.

        board: the board handle.

        Fills 4 result words; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_CTN_RESULTATS_V1'], board)

    def CTN_START_V1(self, board: int) -> Outcome:
        """_CTN_START_V1 (ordinal 20), multimeter export: sends measurement command 17, timeout 5000 ms.

        board: the board handle.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_CTN_START_V1'], board)

    def DOWNLOAD_APPLI(self) -> Outcome:
        """_DOWNLOAD_APPLI (ordinal 21), maintenance export.


        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_DOWNLOAD_APPLI'])

    def IDLE_80C166(self, board: int) -> Outcome:
        """_IDLE_80C166 (ordinal 22), board control export: sends measurement command 29, timeout 5000 ms.

        board: the board handle.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_IDLE_80C166'], board)

    def INFO_APPLI(self, board: int) -> Outcome:
        """_INFO_APPLI (ordinal 23), maintenance export: sends system command 250, timeout 2000 ms.

        board: the board handle.

        Fills text: the board's reply, NUL-terminated; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_INFO_APPLI'], board)

    def INFO_APPLI_ENCOURS(self, board: int) -> Outcome:
        """_INFO_APPLI_ENCOURS (ordinal 24), maintenance export: sends system command 255, timeout 2000 ms.

        board: the board handle.

        Fills text: the board's reply, NUL-terminated; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_INFO_APPLI_ENCOURS'], board)

    def INFO_BOOT(self, board: int) -> Outcome:
        """_INFO_BOOT (ordinal 25), maintenance export: sends system command 252, timeout 2000 ms.

        board: the board handle.

        Fills text: the board's reply, NUL-terminated; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_INFO_BOOT'], board)

    def IS_APPLI_DOWNLOADABLE(self) -> Outcome:
        """_IS_APPLI_DOWNLOADABLE (ordinal 26), maintenance export.


        Fills none of the caller's memory; returns 1 on success, else a result code.
        """
        return self._call(ROWS['_IS_APPLI_DOWNLOADABLE'])

    def IS_BOOT_DOWNLOADABLE(self) -> Outcome:
        """_IS_BOOT_DOWNLOADABLE (ordinal 27), maintenance export.


        Fills none of the caller's memory; returns 1 on success, else a result code.
        """
        return self._call(ROWS['_IS_BOOT_DOWNLOADABLE'])

    def MEMO_CALIBRAGE(self, board: int) -> Outcome:
        """_MEMO_CALIBRAGE (ordinal 28), calibration export: sends measurement command 42, timeout 5000 ms.

        board: the board handle.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_MEMO_CALIBRAGE'], board)

    def MESURE_ANAMIC(self, board: int, p1: int) -> Outcome:
        """_MESURE_ANAMIC (ordinal 29), auxiliary export: sends measurement command 48, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.

        Fills 1 result word; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_MESURE_ANAMIC'], board, p1)

    def MESURE_ANA_EXT(self, board: int, p1: int) -> Outcome:
        """_MESURE_ANA_EXT (ordinal 30), auxiliary export: sends measurement command 99, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.

        Fills 1 result word; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_MESURE_ANA_EXT'], board, p1)

    def MES_420MA(self, board: int) -> Outcome:
        """_MES_420MA (ordinal 31), auxiliary export: sends measurement command 52, timeout 5000 ms.

        board: the board handle.

        Fills 1 result word; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_MES_420MA'], board)

    def MES_DIFF_SO2(self, board: int) -> Outcome:
        """_MES_DIFF_SO2 (ordinal 32), auxiliary export: sends measurement command 55, timeout 2000 ms.

        board: the board handle.

        Fills 1 result word; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_MES_DIFF_SO2'], board)

    def MES_PONT_SO2(self, board: int) -> Outcome:
        """_MES_PONT_SO2 (ordinal 33), auxiliary export: sends measurement command 54, timeout 2000 ms.

        board: the board handle.

        Fills 1 result word; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_MES_PONT_SO2'], board)

    def MES_VBAT(self, board: int) -> Outcome:
        """_MES_VBAT (ordinal 34), auxiliary export: sends measurement command 53, timeout 2000 ms.

        board: the board handle.

        Fills 1 result word; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_MES_VBAT'], board)

    def OFFSET_CURRENT_PROBE(self, board: int, channel: int) -> Outcome:
        """_OFFSET_CURRENT_PROBE (ordinal 35), calibration export: sends measurement command 81 (channel 2: 82), timeout 5000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_OFFSET_CURRENT_PROBE'], board, channel)

    def OFFSET_OHM(self, board: int, p1: int) -> Outcome:
        """_OFFSET_OHM (ordinal 36), calibration export: sends measurement command 85, timeout 20000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.

        Fills block record: 1 header word, 2000 sample bytes; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_OFFSET_OHM'], board, p1)

    def OHMMETRE_RESULTATS(self, board: int) -> Outcome:
        """_OHMMETRE_RESULTATS (ordinal 37), multimeter export: sends measurement command 10, timeout 10000 ms.

        board: the board handle.

        Fills 6 result words; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_OHMMETRE_RESULTATS'], board)

    def OHMMETRE_START(self, board: int, p1: int, p2: int, p3: int) -> Outcome:
        """_OHMMETRE_START (ordinal 38), multimeter export: sends measurement command 9, timeout 10000 ms.

        board: the board handle.
        p1: parameter words, sent unchanged.
        p2: parameter words, sent unchanged.
        p3: parameter words, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_OHMMETRE_START'], board, p1, p2, p3)

    def OPEN_UART_COM(self, board: int, p1: int) -> Outcome:
        """_OPEN_UART_COM (ordinal 39), serial export: sends system command 100, timeout 10000 ms.

        board: the board handle.
        p1: setting in kalvesta.h: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_OPEN_UART_COM'], board, p1)

    def POWER_DOWN_80C166(self, board: int) -> Outcome:
        """_POWER_DOWN_80C166 (ordinal 40), board control export: sends measurement command 30, timeout 5000 ms.

        board: the board handle.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_POWER_DOWN_80C166'], board)

    def PROGRAM_EPLD(self) -> Outcome:
        """_PROGRAM_EPLD (ordinal 41), maintenance export.


        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_PROGRAM_EPLD'])

    def RAZ_MINMAX(self, board: int, channel: int) -> Outcome:
        """_RAZ_MINMAX (ordinal 42), multimeter export: sends measurement command 19 (channel 2: 20), timeout 5000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2 (250 otherwise, nothing sent).

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_RAZ_MINMAX'], board, channel)

    def READ_EEPROM(self, board: int, p1: int, p2: int) -> Outcome:
        """_READ_EEPROM (ordinal 43), maintenance export: sends system command 9, timeout 400 ms. Sends the low bytes of address and length: where the EEPROM read starts and how many bytes it takes.

        board: the board handle.
        p1: address in kalvesta.h: parameter word, sent unchanged.
        p2: length in kalvesta.h: parameter word, sent unchanged.

        Fills byte buffer: the EEPROM bytes the board sends; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_READ_EEPROM'], board, p1, p2)

    def READ_MESURE_ALL(self, board: int) -> Outcome:
        """_READ_MESURE_ALL (ordinal 44), auxiliary export: sends measurement command 78, timeout 5000 ms.

        board: the board handle.

        Fills block record: 2 header words, 2000 sample bytes; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_READ_MESURE_ALL'], board)

    def READ_MESURE_DENT(self, board: int) -> Outcome:
        """_READ_MESURE_DENT (ordinal 45), auxiliary export: sends measurement command 75, timeout 5000 ms.

        board: the board handle.

        Fills 1 result word; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_READ_MESURE_DENT'], board)

    def READ_MESURE_DIESEL(self, board: int) -> Outcome:
        """_READ_MESURE_DIESEL (ordinal 46), auxiliary export: sends measurement command 69, timeout 5000 ms.

        board: the board handle.

        Fills block record: 3 header words, 2000 sample bytes; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_READ_MESURE_DIESEL'], board)

    def READ_PORT_MIC(self, board: int, p1: int) -> Outcome:
        """_READ_PORT_MIC (ordinal 47), board control export: sends measurement command 96, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.

        Fills 1 result word; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_READ_PORT_MIC'], board, p1)

    def READ_ROLLING_OHM(self, board: int) -> Outcome:
        """_READ_ROLLING_OHM (ordinal 48), rolling export: sends measurement command 73, timeout 5000 ms.

        board: the board handle.

        Fills rolling record: 9 header words (10 on USB_JOV), 1000 samples; returns 0 or 44 on success, else a result code.
        """
        return self._call(ROWS['_READ_ROLLING_OHM'], board)

    def READ_TRANSPONDEUR(self, board: int, p1: int) -> Outcome:
        """_READ_TRANSPONDEUR (ordinal 49), auxiliary export: sends measurement command 84, timeout 60000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.

        Fills data record: 1 header word, 4000 sample bytes; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_READ_TRANSPONDEUR'], board, p1)

    def RECEIVE_UART_COM(self, board: int) -> Outcome:
        """_RECEIVE_UART_COM (ordinal 50), serial export: sends system command 102, timeout 10000 ms.

        board: the board handle.

        Fills reply pointer and size: a buffer the library owns until the next receive or close; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_RECEIVE_UART_COM'], board)

    def RECO_CABLES(self, board: int) -> Outcome:
        """_RECO_CABLES (ordinal 51), auxiliary export: sends measurement command 25, timeout 5000 ms.

        board: the board handle.

        Fills 4 result words (5 on USB); returns 0 on success, else a result code.
        """
        return self._call(ROWS['_RECO_CABLES'], board)

    def RESETBOARD(self, board: int) -> Outcome:
        """_RESETBOARD (ordinal 52), lifecycle export.

        board: the board handle.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_RESETBOARD'], board)

    def ROLLING_RESULTATS(self, board: int, channel: int) -> Outcome:
        """_ROLLING_RESULTATS (ordinal 53), rolling export: sends measurement command 62 (channel 2: 63), timeout 5000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2.

        Fills rolling record: 9 header words (10 on USB_JOV), 1000 samples; returns 0 or 44 on success, else a result code.
        """
        return self._call(ROWS['_ROLLING_RESULTATS'], board, channel)

    def ROLLING_RESULTATS_V1V2(self, board: int) -> Outcome:
        """_ROLLING_RESULTATS_V1V2 (ordinal 54), rolling export: sends measurement command 65, timeout 5000 ms.

        board: the board handle.

        Fills two-channel rolling record: 9 header words (10 on USB_JOV), 500 samples a channel; returns 0 or 44 on success, else a result code.
        """
        return self._call(ROWS['_ROLLING_RESULTATS_V1V2'], board)

    def ROLLING_RESULT_MEASURE(self, board: int) -> Outcome:
        """_ROLLING_RESULT_MEASURE (ordinal 55), rolling export: sends measurement command 113, timeout 10000 ms.

        board: the board handle.

        Fills two-channel rolling record: 9 header words (10 on USB_JOV), 500 samples a channel; returns 0 or 44 on success, else a result code.
        """
        return self._call(ROWS['_ROLLING_RESULT_MEASURE'], board)

    def SCOPE_AMP_INIT_ACQUIS(self, board: int, channel: int, p1: int, p2: int, p3: int, p4: int, p5: int) -> Outcome:
        """_SCOPE_AMP_INIT_ACQUIS (ordinal 56), oscilloscope export: sends measurement command 86 (channel 2: 87), timeout 10000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.
        p4: parameter word, sent unchanged.
        p5: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_AMP_INIT_ACQUIS'], board, channel, p1, p2, p3, p4, p5)

    def SCOPE_AMP_INIT_ACQUIS_V1V2(self, board: int, p1: int, p2: int, p3: int, p4: int, p5: int, p6: int, p7: int, p8: int) -> Outcome:
        """_SCOPE_AMP_INIT_ACQUIS_V1V2 (ordinal 57), oscilloscope export: sends measurement command 88, timeout 10000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.
        p4: parameter word, sent unchanged.
        p5: parameter word, sent unchanged.
        p6: parameter word, sent unchanged.
        p7: parameter word, sent unchanged.
        p8: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_AMP_INIT_ACQUIS_V1V2'], board, p1, p2, p3, p4, p5, p6, p7, p8)

    def SCOPE_AMP_OFFSET(self, board: int, channel: int) -> Outcome:
        """_SCOPE_AMP_OFFSET (ordinal 58), oscilloscope export: sends measurement command 94 (channel 2: 95), timeout 60000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2.

        Fills block record: 2 header words, 2000 sample bytes; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_AMP_OFFSET'], board, channel)

    def SCOPE_AMP_RESULTATS(self, board: int, channel: int) -> Outcome:
        """_SCOPE_AMP_RESULTATS (ordinal 59), oscilloscope export: sends measurement command 91 (channel 2: 92), timeout 10000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2.

        Fills block record: 2 header words, 2000 sample bytes; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_AMP_RESULTATS'], board, channel)

    def SCOPE_AMP_RESULTATS_V1V2(self, board: int) -> Outcome:
        """_SCOPE_AMP_RESULTATS_V1V2 (ordinal 60), oscilloscope export: sends measurement command 93, timeout 10000 ms.

        board: the board handle.

        Fills block record: 4 header words, channel 1 then channel 2 in the 2000 sample bytes; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_AMP_RESULTATS_V1V2'], board)

    def SCOPE_AMP_RUN(self, board: int, selector: int) -> Outcome:
        """_SCOPE_AMP_RUN (ordinal 61), oscilloscope export: sends measurement command 89, timeout 5000 ms.

        board: the board handle.
        selector: 0, 1 or 2, sent as the only parameter word (250 above 2).

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_AMP_RUN'], board, selector)

    def SCOPE_AMP_STOP(self, board: int, selector: int) -> Outcome:
        """_SCOPE_AMP_STOP (ordinal 62), oscilloscope export: sends measurement command 90, timeout 2000 ms.

        board: the board handle.
        selector: 0, 1 or 2, sent as the only parameter word (250 above 2).

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_AMP_STOP'], board, selector)

    def SCOPE_INIT_ACQUIS(self, board: int, channel: int, p1: int, p2: int, p3: int, p4: int, p5: int) -> Outcome:
        """_SCOPE_INIT_ACQUIS (ordinal 63), oscilloscope export: sends measurement command 32 (channel 2: 33), timeout 10000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.
        p4: parameter word, sent unchanged.
        p5: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_INIT_ACQUIS'], board, channel, p1, p2, p3, p4, p5)

    def SCOPE_INIT_ACQUIS_V1V2(self, board: int, p1: int, p2: int, p3: int, p4: int, p5: int, p6: int, p7: int, p8: int) -> Outcome:
        """_SCOPE_INIT_ACQUIS_V1V2 (ordinal 64), oscilloscope export: sends measurement command 34, timeout 10000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.
        p4: parameter word, sent unchanged.
        p5: parameter word, sent unchanged.
        p6: parameter word, sent unchanged.
        p7: parameter word, sent unchanged.
        p8: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_INIT_ACQUIS_V1V2'], board, p1, p2, p3, p4, p5, p6, p7, p8)

    def SCOPE_RESULTATS(self, board: int, channel: int) -> Outcome:
        """_SCOPE_RESULTATS (ordinal 65), oscilloscope export: sends measurement command 37 (channel 2: 38), timeout 10000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2.

        Fills block record: 2 header words (3 on USB), 2000 sample bytes; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_RESULTATS'], board, channel)

    def SCOPE_RESULTATS_V1V2(self, board: int) -> Outcome:
        """_SCOPE_RESULTATS_V1V2 (ordinal 66), oscilloscope export: sends measurement command 39, timeout 10000 ms.

        board: the board handle.

        Fills block record: 4 header words (6 on USB), channel 1 then channel 2 in the 2000 sample bytes; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_RESULTATS_V1V2'], board)

    def SCOPE_RESULT_MEASURE(self, board: int) -> Outcome:
        """_SCOPE_RESULT_MEASURE (ordinal 67), oscilloscope export: sends measurement command 129, timeout 10000 ms.

        board: the board handle.

        Fills block record: 7 header words, 2000 sample bytes; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_RESULT_MEASURE'], board)

    def SCOPE_RUN(self, board: int, selector: int) -> Outcome:
        """_SCOPE_RUN (ordinal 68), oscilloscope export: sends measurement command 35, timeout 5000 ms.

        board: the board handle.
        selector: 0, 1 or 2, sent as the only parameter word (250 above 2).

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_RUN'], board, selector)

    def SCOPE_STOP(self, board: int, selector: int) -> Outcome:
        """_SCOPE_STOP (ordinal 69), oscilloscope export: sends measurement command 36, timeout 2000 ms.

        board: the board handle.
        selector: 0, 1 or 2, sent as the only parameter word (250 above 2).

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_STOP'], board, selector)

    def SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2(self, board: int, p1: int, p2: int, p3: int, p4: int, p5: int, p6: int, p7: int, p8: int) -> Outcome:
        """_SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2 (ordinal 70), oscilloscope export: sends measurement command 96, timeout 10000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.
        p4: parameter word, sent unchanged.
        p5: parameter word, sent unchanged.
        p6: parameter word, sent unchanged.
        p7: parameter word, sent unchanged.
        p8: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2'], board, p1, p2, p3, p4, p5, p6, p7, p8)

    def SCOPE_VOLT_AMP_RESULTATS_V1V2(self, board: int) -> Outcome:
        """_SCOPE_VOLT_AMP_RESULTATS_V1V2 (ordinal 71), oscilloscope export: sends measurement command 97, timeout 10000 ms.

        board: the board handle.

        Fills block record: 4 header words, channel 1 then channel 2 in the 2000 sample bytes; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SCOPE_VOLT_AMP_RESULTATS_V1V2'], board)

    def SEND_UART_COM(self, board: int, data: bytes) -> Outcome:
        """_SEND_UART_COM (ordinal 72), serial export: sends system command 101, timeout 10000 ms.

        board: the board handle.
        data: bytes in kalvesta.h: the bytes to send.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_SEND_UART_COM'], board, data)

    def START_GENE_FONCTION(self, board: int, p1: int, p2: int, p3: int, p4: int) -> Outcome:
        """_START_GENE_FONCTION (ordinal 73), board control export: sends measurement command 56, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.
        p4: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_START_GENE_FONCTION'], board, p1, p2, p3, p4)

    def START_MESURE_ALL(self, board: int, p1: int, p2: int, p3: int) -> Outcome:
        """_START_MESURE_ALL (ordinal 74), auxiliary export: sends measurement command 77, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_START_MESURE_ALL'], board, p1, p2, p3)

    def START_MESURE_DENT(self, board: int, p1: int, p2: int, p3: int) -> Outcome:
        """_START_MESURE_DENT (ordinal 75), auxiliary export: sends measurement command 74, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_START_MESURE_DENT'], board, p1, p2, p3)

    def START_MESURE_DIESEL(self, board: int) -> Outcome:
        """_START_MESURE_DIESEL (ordinal 76), auxiliary export: sends measurement command 67, timeout 5000 ms.

        board: the board handle.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_START_MESURE_DIESEL'], board)

    def START_ROLLING(self, board: int, channel: int, p1: int, p2: int, p3: int) -> Outcome:
        """_START_ROLLING (ordinal 77), rolling export: sends measurement command 60 (channel 2: 61), timeout 5000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_START_ROLLING'], board, channel, p1, p2, p3)

    def START_ROLLING_MEASURE(self, board: int, p1: int, p2: int, p3: int, p4: int, p5: int) -> Outcome:
        """_START_ROLLING_MEASURE (ordinal 78), rolling export: sends measurement command 112, timeout 10000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.
        p4: parameter word, sent unchanged.
        p5: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_START_ROLLING_MEASURE'], board, p1, p2, p3, p4, p5)

    def START_ROLLING_OHM(self, board: int, p1: int, p2: int, p3: int) -> Outcome:
        """_START_ROLLING_OHM (ordinal 79), rolling export: sends measurement command 72, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_START_ROLLING_OHM'], board, p1, p2, p3)

    def START_ROLLING_V1V2(self, board: int, p1: int, p2: int, p3: int, p4: int, p5: int) -> Outcome:
        """_START_ROLLING_V1V2 (ordinal 80), rolling export: sends measurement command 64, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.
        p4: parameter word, sent unchanged.
        p5: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_START_ROLLING_V1V2'], board, p1, p2, p3, p4, p5)

    def START_SCOPE_MEASURE(self, board: int, p1: int, p2: int, p3: int, p4: int, p5: int, p6: int, p7: int, p8: int) -> Outcome:
        """_START_SCOPE_MEASURE (ordinal 81), oscilloscope export: sends measurement command 128, timeout 10000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.
        p4: parameter word, sent unchanged.
        p5: parameter word, sent unchanged.
        p6: parameter word, sent unchanged.
        p7: parameter word, sent unchanged.
        p8: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_START_SCOPE_MEASURE'], board, p1, p2, p3, p4, p5, p6, p7, p8)

    def START_TRANSPONDEUR(self, board: int, p1: int, p2: int, p3: int, p4: int, p5: int) -> Outcome:
        """_START_TRANSPONDEUR (ordinal 82), auxiliary export: sends measurement command 83, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.
        p3: parameter word, sent unchanged.
        p4: parameter word, sent unchanged.
        p5: parameter word, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_START_TRANSPONDEUR'], board, p1, p2, p3, p4, p5)

    def STOP_GENE_FONCTION(self, board: int) -> Outcome:
        """_STOP_GENE_FONCTION (ordinal 83), board control export: sends measurement command 57, timeout 2000 ms.

        board: the board handle.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_STOP_GENE_FONCTION'], board)

    def STOP_MESURE_ALL(self, board: int) -> Outcome:
        """_STOP_MESURE_ALL (ordinal 84), auxiliary export: sends measurement command 79, timeout 2000 ms.

        board: the board handle.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_STOP_MESURE_ALL'], board)

    def STOP_MESURE_DENT(self, board: int) -> Outcome:
        """_STOP_MESURE_DENT (ordinal 85), auxiliary export: sends measurement command 76, timeout 2000 ms.

        board: the board handle.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_STOP_MESURE_DENT'], board)

    def STOP_MESURE_DIESEL(self, board: int) -> Outcome:
        """_STOP_MESURE_DIESEL (ordinal 86), auxiliary export: sends measurement command 68, timeout 2000 ms.

        board: the board handle.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_STOP_MESURE_DIESEL'], board)

    def STOP_MULTIMETRE(self, board: int, channel: int) -> Outcome:
        """_STOP_MULTIMETRE (ordinal 87), multimeter export: sends measurement command 23 (channel 2: 24), timeout 2000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2 (250 otherwise, nothing sent).

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_STOP_MULTIMETRE'], board, channel)

    def TEST_VBAT(self, board: int) -> Outcome:
        """_TEST_VBAT (ordinal 88), auxiliary export: sends measurement command 53, timeout 2000 ms.

        board: the board handle.

        Fills 1 result word; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_TEST_VBAT'], board)

    def THERMOCOUPLE_RESULTATS_V1(self, board: int) -> Outcome:
        """_THERMOCOUPLE_RESULTATS_V1 (ordinal 89), multimeter export: sends measurement command 15, timeout 5000 ms.

        board: the board handle.

        Fills 4 result words; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_THERMOCOUPLE_RESULTATS_V1'], board)

    def THERMOCOUPLE_RESULTATS_V2(self, board: int) -> Outcome:
        """_THERMOCOUPLE_RESULTATS_V2 (ordinal 90), multimeter export: sends measurement command 16, timeout 5000 ms.

        board: the board handle.

        Fills 4 result words; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_THERMOCOUPLE_RESULTATS_V2'], board)

    def THERMOCOUPLE_START_V1(self, board: int) -> Outcome:
        """_THERMOCOUPLE_START_V1 (ordinal 91), multimeter export: sends measurement command 13, timeout 5000 ms.

        board: the board handle.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_THERMOCOUPLE_START_V1'], board)

    def THERMOCOUPLE_START_V2(self, board: int) -> Outcome:
        """_THERMOCOUPLE_START_V2 (ordinal 92), multimeter export: sends measurement command 14, timeout 5000 ms.

        board: the board handle.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_THERMOCOUPLE_START_V2'], board)

    def TRANSDUCTEUR_RESULTATS(self, board: int) -> Outcome:
        """_TRANSDUCTEUR_RESULTATS (ordinal 93), multimeter export: sends measurement command 83, timeout 10000 ms.

        board: the board handle.

        Fills block record: 9 header words, 2000 sample bytes; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_TRANSDUCTEUR_RESULTATS'], board)

    def TRANSDUCTEUR_START(self, board: int, p1: int, p2: int) -> Outcome:
        """_TRANSDUCTEUR_START (ordinal 94), multimeter export: sends measurement command 80, timeout 10000 ms.

        board: the board handle.
        p1: parameter words, sent unchanged.
        p2: parameter words, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_TRANSDUCTEUR_START'], board, p1, p2)

    def VDIODE_RESULTATS(self, board: int) -> Outcome:
        """_VDIODE_RESULTATS (ordinal 95), multimeter export: sends measurement command 12, timeout 5000 ms.

        board: the board handle.

        Fills 5 result words; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_VDIODE_RESULTATS'], board)

    def VDIODE_START(self, board: int, p1: int) -> Outcome:
        """_VDIODE_START (ordinal 96), multimeter export: sends measurement command 11, timeout 5000 ms.

        board: the board handle.
        p1: parameter words, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_VDIODE_START'], board, p1)

    def VOLTMETRE_RESULTATS(self, board: int, channel: int) -> Outcome:
        """_VOLTMETRE_RESULTATS (ordinal 97), multimeter export: sends measurement command 3 (channel 2: 4), timeout 10000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2 (250 otherwise, nothing sent).

        Fills 9 result words; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_VOLTMETRE_RESULTATS'], board, channel)

    def VOLTMETRE_START(self, board: int, channel: int, p1: int, p2: int, p3: int, p4: int, p5: int) -> Outcome:
        """_VOLTMETRE_START (ordinal 98), multimeter export: sends measurement command 1 (channel 2: 2), timeout 10000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2 (250 otherwise, nothing sent).
        p1: parameter words, sent unchanged.
        p2: parameter words, sent unchanged.
        p3: parameter words, sent unchanged.
        p4: parameter words, sent unchanged.
        p5: parameter words, sent unchanged.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_VOLTMETRE_START'], board, channel, p1, p2, p3, p4, p5)

    def WAITBOARDINIT(self, p1: int, p2: int) -> Outcome:
        """_WAITBOARDINIT (ordinal 99), lifecycle export. Reads KALVESTA.INI, loads and enumerates the board drivers. first and second go to the driver unchanged; driver_count receives the number of drivers found.

        p1: first in kalvesta.h: value.
        p2: second in kalvesta.h: value.

        Fills the number of drivers found; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_WAITBOARDINIT'], p1, p2)

    def WRITE_EEPROM(self, board: int, data: bytes) -> Outcome:
        """_WRITE_EEPROM (ordinal 100), maintenance export: sends system command 8, timeout 400 ms.

        board: the board handle.
        data: the bytes to send.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_WRITE_EEPROM'], board, data)

    def WRITE_EEPROM_EXP(self, board: int, data: bytes, p1: int) -> Outcome:
        """_WRITE_EEPROM_EXP (ordinal 101), maintenance export: sends system command 12, timeout 400 ms. Sends bits 16-23 of prefix, bits 0-7 of prefix, then length bytes of data.

        board: the board handle.
        data: the bytes to send.
        p1: prefix in kalvesta.h: value.

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_WRITE_EEPROM_EXP'], board, data, p1)

    def WRITE_PORT_MIC(self, board: int, p1: int, p2: int) -> Outcome:
        """_WRITE_PORT_MIC (ordinal 102), board control export: sends measurement command 97, timeout 5000 ms.

        board: the board handle.
        p1: parameter word, sent unchanged.
        p2: parameter word, sent unchanged.

        Fills 1 result word; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_WRITE_PORT_MIC'], board, p1, p2)

    def ZERO_RELATIF(self, board: int, channel: int) -> Outcome:
        """_ZERO_RELATIF (ordinal 103), multimeter export: sends measurement command 21 (channel 2: 22), timeout 5000 ms.

        board: the board handle.
        channel: voie in kalvesta.h: channel, 1 or 2 (250 otherwise, nothing sent).

        Fills none of the caller's memory; returns 0 on success, else a result code.
        """
        return self._call(ROWS['_ZERO_RELATIF'], board, channel)
