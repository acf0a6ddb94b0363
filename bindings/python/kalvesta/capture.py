"""What the high-level reads return: a Reading, a scope Capture, a rolling Chunk.

Values carry the unit the board description gives; without one (or for a word or channel it
does not describe) they are the raw numbers the board sent, and their unit reads "raw".
Arrays hold only the samples the board announced and delivered.
"""
import csv
import io
from typing import NamedTuple, Tuple

RAW = "raw"


def numpy():
    """numpy, imported when a capture is first made (the low-level mirror works without it)."""
    try:
        import numpy as module
    except ImportError:
        raise ImportError("captures need numpy: install python3-numpy (Debian) or `pip install numpy`") from None
    return module


class Reading(NamedTuple):
    """One meter or sensor value: `value` in `unit` (a symbol such as "V"), or the raw word with
    unit "raw"; `name` as the board description calls it ("voltage"), else "raw"; `raw` the
    word the board sent; `export` the results export that read it."""

    value: float
    unit: str
    name: str
    raw: int
    export: str

    def __str__(self):
        return f"{self.value:g} {self.unit}" if self.unit != RAW else f"{self.raw} (raw)"


class Channel(NamedTuple):
    """One channel of a capture or chunk: `values` (numpy float64, in `unit`, or the raw samples
    with unit "raw"), `number` 1 or 2, `name` ("CH1"), `quantity` ("voltage"; "raw" without a
    description), `scale` (what a raw sample was multiplied by; 1 for raw)."""

    number: int
    name: str
    values: "object"
    unit: str
    quantity: str
    scale: float

    @property
    def label(self):
        """ "CH1 voltage (mV)", or "CH1 (raw)"."""
        return f"{self.name} {self.quantity} ({self.unit})" if self.unit != RAW else f"{self.name} (raw)"


def channel_of(number, samples, count, unit):
    """A Channel of the first `count` samples of a record's view (signed 16-bit), in the
    description's Unit (None: raw); a copy, so that the record can take the next read."""
    np = numpy()
    raw = np.frombuffer(samples, dtype=np.int16, count=count).astype(np.float64)
    if unit is None:
        return Channel(number, f"CH{number}", raw, RAW, RAW, 1.0)
    if unit.scale != 1.0:
        raw *= unit.scale
    return Channel(number, f"CH{number}", raw, unit.symbol, unit.quantity, unit.scale)


class _Samples:
    """What a Capture and a Chunk share: channels, an index and a time axis, CSV and plots."""

    channels: Tuple[Channel, ...] = ()
    time = None
    index = None

    def __getitem__(self, number):
        """The values of channel `number` (1 or 2)."""
        for channel in self.channels:
            if channel.number == number:
                return channel.values
        raise KeyError(f"no channel {number} in this {type(self).__name__.lower()}: "
                       f"it holds {', '.join(c.name for c in self.channels)}")

    def __len__(self):
        return max((len(c.values) for c in self.channels), default=0)

    def _rows(self):
        """(index, time or None, value of each channel or None) for every sample."""
        for i in range(len(self)):
            values = [c.values[i] if i < len(c.values) else None for c in self.channels]
            yield int(self.index[i]), (float(self.time[i]) if self.time is not None else None), values

    def _csv_header(self):
        return ["sample", "time (s)" if self.time is not None else "time (raw: no period)"] + \
               [c.label for c in self.channels]

    def _write_csv(self, writer, extra=()):
        for index, time, values in self._rows():
            writer.writerow(list(extra) + [index, "" if time is None else f"{time:.12g}"] +
                            ["" if v is None else f"{float(v):.12g}" for v in values])


class Capture(_Samples):
    """One scope capture.

    `channels`: a Channel per channel captured; `capture[1]` the values of channel 1.
    `time`: seconds from the first sample's time where the board description gives the period
    (else None; `index` counts the samples). `period_s`, `first_sample_s`: from the header,
    through the description (None where it says nothing). `header`: the header words the
    export filled; `card`: the card kind they were read for ("ISA", "USB", "USB_JOV");
    `export`: the results export; `description`: the board description in force (None: raw).
    """

    def __init__(self, export, header, card, meaning, channels, description):
        np = numpy()
        self.export = export
        self.header = tuple(header)
        self.card = card
        self.description = description
        self.period_s = meaning.period_s
        self.first_sample_s = meaning.first_sample_s
        self.announced = meaning.samples
        self.channels = tuple(channels)
        self.index = np.arange(len(self))
        self.time = None
        if self.period_s is not None:
            self.time = (self.first_sample_s or 0.0) + self.index * self.period_s

    @property
    def samplerate_hz(self):
        """Samples per second (None without a period from the description)."""
        return 1.0 / self.period_s if self.period_s else None

    def __repr__(self):
        every = f", every {self.period_s:g} s" if self.period_s else ", raw (no period)"
        return (f"Capture({self.export}, {len(self)} samples{every}, "
                f"{', '.join(c.label for c in self.channels)}, card {self.card})")

    def to_csv(self, path=None):
        """Writes one row per sample (index, time in seconds or empty, each channel's value) to
        `path`; returns the CSV text when `path` is None. The header row names each channel's
        quantity and unit, or "raw"."""
        if path is None:
            out = io.StringIO()
            self._csv_to(out)
            return out.getvalue()
        with open(path, "w", newline="", encoding="utf-8") as out:
            self._csv_to(out)
        return None

    def _csv_to(self, out):
        writer = csv.writer(out)
        writer.writerow(self._csv_header())
        self._write_csv(writer)

    def plot(self, path=None, ax=None, title=None):
        """Draws every channel against time (seconds) or sample index (raw), with matplotlib.

        Saves the figure to `path` (PNG, SVG, ... by its extension) when given; draws into
        `ax` when given, else into a new figure. Returns the matplotlib Axes. Raises
        ImportError with what to install when matplotlib is missing.
        """
        return plot_samples(self, path, ax, title or f"{self.export} ({self.card})")

    def to_sigrok(self, path):
        """Writes a sigrok session file (PulseView, sigrok-cli) of the analog channels with the
        sample rate and units of the board description; needs a period from it."""
        if not self.period_s:
            raise ValueError("a sigrok session needs a sample rate, and the board description gives no "
                             "period for this capture (raw values): name a description with board_file=")
        from . import sigrok  # written beside this module; absent in older trees
        channels = [(c.name, c.values, None if c.unit == RAW else c.unit) for c in self.channels]
        return sigrok.write_session(path, channels, self.samplerate_hz)


class Chunk(_Samples):
    """One read of a rolling acquisition.

    `read`: this chunk's number, 1 for the first read of the iterator; `channels` as in a
    Capture; `index`: the samples' numbers since the acquisition started, continuous from
    chunk to chunk; `time`: seconds since the start where the description gives the period
    (from the header's first-sample word where it gives one, else counted), else None;
    `header`: the header words of the read; `code`: 0, or 44 (the board's "data ready" that
    rolling reads also accept).
    """

    def __init__(self, read, code, header, first_index, meaning, channels):
        np = numpy()
        self.read = read
        self.code = code
        self.header = tuple(header)
        self.period_s = meaning.period_s
        self.channels = tuple(channels)
        self.index = first_index + np.arange(len(self))
        self.time = None
        if self.period_s is not None:
            start = meaning.first_sample_s if meaning.first_sample_s is not None else first_index * self.period_s
            self.time = start + np.arange(len(self)) * self.period_s

    def __repr__(self):
        return f"Chunk(read {self.read}, {len(self)} samples from {int(self.index[0]) if len(self) else '-'})"

    def csv_header(self):
        """The header row rolling CSV files start with: read, sample, time, each channel."""
        return ["read"] + self._csv_header()

    def write_csv(self, writer):
        """Appends this chunk's rows to a csv.writer (after csv_header())."""
        self._write_csv(writer, (self.read,))


def plot_samples(samples, path, ax, title):
    try:
        import matplotlib
        if ax is None and path is not None:
            matplotlib.use("Agg")  # a file needs no display
        import matplotlib.pyplot as pyplot
    except ImportError:
        raise ImportError("plot() needs matplotlib: install python3-matplotlib (Debian) or "
                          "`pip install matplotlib`") from None
    figure = None
    if ax is None:
        figure, ax = pyplot.subplots(figsize=(8, 4), dpi=100)
    x = samples.time if samples.time is not None else samples.index
    for channel in samples.channels:
        ax.plot(x[:len(channel.values)], channel.values, label=channel.label, linewidth=1)
    ax.set_xlabel("time (s)" if samples.time is not None else "sample (raw: no period)")
    units = {c.unit for c in samples.channels}
    ax.set_ylabel(units.pop() if len(units) == 1 else ", ".join(c.label for c in samples.channels))
    ax.set_title(title)
    ax.grid(True, alpha=0.3)
    ax.legend(loc="upper right")
    if path is not None:
        (figure or ax.figure).savefig(path, bbox_inches="tight")
        if figure is not None:
            pyplot.close(figure)
    return ax

