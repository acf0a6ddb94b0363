"""Reads and checks the export table: one row per export, its columns documented in the
table's own comment lines."""
import re
from pathlib import Path

COLUMNS = ["name", "ordinal", "family", "class", "code", "timeout_ms", "data_size", "args",
           "success", "same_entry_as", "fills", "banner", "reader", "reply_words", "parameters",
           "meanings", "note"]

# The C type of each argument kind, as kalvesta.h declares it.
KIND_TYPES = {
    "board": "uint32_t", "channel": "int32_t", "selector": "uint32_t", "word": "int32_t",
    "uword": "uint32_t", "text_in": "const char*", "text_in_or_null": "const char*",
    "bytes_in": "const uint8_t*", "byte_count": "uint32_t", "result_words": "int32_t*",
    "block_record": "KalvestaBlockRecord*", "block_record_v1v2": "KalvestaBlockRecord*",
    "data_record": "KalvestaDataRecord*", "roll_record": "KalvestaRollRecord*",
    "roll_record_v1v2": "KalvestaRollRecordV1V2*", "text_out": "char*", "bytes_out": "uint8_t*",
    "serial_reply": "uint8_t**", "serial_size": "uint32_t*", "driver_count": "uint32_t*",
}
# What a parameter of each kind is, where kalvesta.h says nothing of it.
KIND_MEANINGS = {
    "board": "the board handle", "channel": "channel, 1 or 2", "selector": "0, 1 or 2",
    "word": "parameter word, sent unchanged", "uword": "value", "text_in": "text, NUL-terminated",
    "text_in_or_null": "text, NUL-terminated, or null", "bytes_in": "the bytes to send",
    "byte_count": "how many bytes of the byte list", "result_words": "the caller's result array",
    "block_record": "the caller's block record", "block_record_v1v2": "the caller's block record",
    "data_record": "the caller's data record", "roll_record": "the caller's rolling record",
    "roll_record_v1v2": "the caller's two-channel rolling record",
    "text_out": "the caller's buffer for the board's whole reply", "bytes_out": "the caller's buffer for the board's whole reply",
    "serial_reply": "receives the library's reply buffer", "serial_size": "receives that buffer's size",
    "driver_count": "receives the number of drivers found",
}
# The kalvesta.h constant that sizes each record kind.
RECORD_CONSTANTS = {"block_record": "KALVESTA_BLOCK_RECORD_BYTES", "block_record_v1v2": "KALVESTA_BLOCK_RECORD_BYTES",
                    "data_record": "KALVESTA_DATA_RECORD_BYTES", "roll_record": "KALVESTA_ROLL_RECORD_BYTES",
                    "roll_record_v1v2": "KALVESTA_ROLL_RECORD_V1V2_BYTES"}
# How many numbers a kind takes after its name (at least, at most).
KIND_SIZES = {"result_words": (1, 1), "block_record": (1, 2), "block_record_v1v2": (1, 2),
              "data_record": (1, 1)}
FAMILIES = {
    "lifecycle": "Board lifecycle",
    "multimeter": "Multimeter, transducer, thermistor, thermocouple",
    "oscilloscope": "Oscilloscope",
    "rolling": "Rolling acquisition",
    "calibration": "Calibration and offsets",
    "board_control": "Board control",
    "auxiliary": "Auxiliary measurements",
    "maintenance": "Firmware information, EEPROM, RAM self-test, downloads",
    "serial": "Serial pass-through",
}
# The transport operation of a command row (commands/command_row.h's Reader).
READERS = ("write_command", "read_results", "read_scope", "read_buffer", "read_data", "read_diesel",
           "roll_vx", "roll_v1v2")
BANNER_STYLES = {"long": "long_form", "short": "short_form"}
# The words the caller passes that travel as parameter words.
SENT_KINDS = ("word", "selector")


class TableError(Exception):
    pass


def parse_kind(text):
    name, *sizes = text.split(":")
    if name not in KIND_TYPES:
        raise TableError(f"unknown argument kind '{text}'")
    low, high = KIND_SIZES.get(name, (0, 0))
    if not low <= len(sizes) <= high or not all(s.isdigit() and int(s) > 0 for s in sizes):
        raise TableError(f"argument kind '{text}' takes {low} to {high} sizes")
    return name, [int(s) for s in sizes]


def parse_banner(text):
    """('long_form' | 'short_form' | 'own_text', the own text or None)."""
    if text in BANNER_STYLES:
        return BANNER_STYLES[text], None
    if len(text) >= 2 and text[0] == text[-1] == '"':
        return "own_text", text[1:-1].replace("\\n", "\n").replace('\\"', '"').replace("\\\\", "\\")
    raise TableError(f"banner '{text}' is neither long, short nor a quoted text")


def parse_reply_words(text):
    """The reply words on an ISA, a USB and a USB_JOV card."""
    if text == "-":
        return (0, 0, 0)
    counts = [int(c) for c in text.split("/")]
    if len(counts) == 1:
        return (counts[0],) * 3
    if len(counts) != 3:
        raise TableError(f"reply_words '{text}': one count, or three (ISA/USB/USB_JOV)")
    return tuple(counts)


class Row(dict):
    """One export: the table's columns by name, and what is read from them."""

    @property
    def bare(self):
        return self["name"].lstrip("_")

    @property
    def is_command_row(self):
        return self["reader"] != "-"

    @property
    def codes(self):
        return [int(c) for c in self["code"].split("/")] if self["code"] != "-" else []

    @property
    def check(self):
        kinds = [k for k, _ in self["kinds"]]
        return "channel" if "channel" in kinds else "selector" if "selector" in kinds else "none"

    @property
    def words(self):
        return sum(1 for k, _ in self["kinds"] if k in SENT_KINDS)

    @property
    def zero_words(self):
        """Words of value 0 the command sends after the caller's: what the data size holds
        beyond them."""
        return int(self["data_size"]) // 4 - self.words

    def size_constant(self):
        """The kalvesta.h constant that sizes the row's result array, with its value."""
        for kind, sizes in self["kinds"]:
            if kind == "result_words":
                return f"KALVESTA_{self.bare}_WORDS", sizes[0]
        return None

    def parameters(self):
        """(name, kind, sizes, meaning or '') of each parameter, as kalvesta.h names them."""
        return [(name, kind, sizes, meaning)
                for name, (kind, sizes), meaning in zip(self["parameter_names"], self["kinds"], self["parameter_meanings"])]


def read_table(path):
    rows = []
    header = None
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if header is None:
            if fields != COLUMNS:
                raise TableError(f"{path}:{number}: the header must name {COLUMNS}")
            header = fields
            continue
        if len(fields) != len(COLUMNS):
            raise TableError(f"{path}:{number}: {len(fields)} fields, {len(COLUMNS)} expected")
        row = Row(zip(COLUMNS, fields))
        try:
            parse_row(row)
        except (TableError, ValueError) as error:
            raise TableError(f"{path}:{number}: {row['name']}: {error}") from None
        rows.append(row)
    check_table(rows)
    return rows


def parse_row(row):
    row["ordinal"] = int(row["ordinal"])
    row["kinds"] = [] if row["args"] == "-" else [parse_kind(k) for k in row["args"].split()]
    row["success_codes"] = [int(c) for c in row["success"].split()]
    if row["family"] not in FAMILIES:
        raise TableError(f"unknown family '{row['family']}'")
    row["parameter_names"] = [] if row["parameters"] == "-" else row["parameters"].split()
    row["parameter_meanings"] = ([] if row["meanings"] == "-" and not row["kinds"] else
                                 ["" if m.strip() == "-" else m.strip() for m in row["meanings"].split(" | ")])
    if not len(row["parameter_names"]) == len(row["parameter_meanings"]) == len(row["kinds"]):
        raise TableError("one parameter name and one meaning (or '-') per argument kind")
    if any(not re.fullmatch(r"[a-z_]\w*", n) for n in row["parameter_names"]):
        raise TableError("parameter names are C identifiers")
    row["reply"] = parse_reply_words(row["reply_words"])
    if row.is_command_row:
        if row["reader"] not in READERS:
            raise TableError(f"unknown reader '{row['reader']}'")
        row["banner_style"], row["banner_text"] = parse_banner(row["banner"])
        if row["class"] != "1" or not row["data_size"].isdigit() or row["timeout_ms"] == "-":
            raise TableError("a command row is a class 1 command of a fixed data size and a timeout")
        if row.zero_words < 0 or int(row["data_size"]) % 4:
            raise TableError("the data size holds the parameter words, 4 bytes each")
    elif row["banner"] != "-" or row["reply_words"] != "-":
        raise TableError("banner and reply_words are a command row's (one with a reader)")


def check_table(rows):
    names = [r["name"] for r in rows]
    if names != sorted(names) or len(set(names)) != len(names):
        raise TableError("rows must be unique and in the ASCII order of their names")
    if [r["ordinal"] for r in rows] != list(range(1, len(rows) + 1)):
        raise TableError("ordinals must run 1, 2, ... in the order of the rows")
    for r in rows:
        target = r["same_entry_as"]
        if target != "-" and (target not in names or target == r["name"]):
            raise TableError(f"{r['name']}: same_entry_as names no other export")
        channel = any(k == "channel" for k, _ in r["kinds"])
        if channel != ("/" in r["code"]):
            raise TableError(f"{r['name']}: two codes exactly when the export takes a channel")


def by_family(rows):
    """The rows family by family, in the reference's order; by ordinal within each."""
    return [r for family in FAMILIES for r in rows if r["family"] == family]


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'
