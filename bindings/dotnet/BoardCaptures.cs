// The board's scope captures, rolling acquisitions, EEPROM and serial port.
using System;
using System.Collections.Generic;
using System.Linq;

namespace Kalvesta
{

public sealed partial class Board
{
    delegate int BlockRead(uint board, int channel, ref KalvestaBlockRecord record);

    // One scope row: the exports of one signal on one channel or on both.
    sealed class ScopeRow
    {
        internal ScopeSignal Signal;
        internal bool Both;
        internal string SetUp, Run, Read, Stop;
        internal Func<uint, int, int[], int> SetUpCall; // board, channel, parameter words
        internal Func<uint, uint, int> RunCall, StopCall; // board, selector
        internal BlockRead ReadCall;
        internal int SetUpWords { get { return Both ? 8 : 5; } }
    }

    static readonly ScopeRow[] Scopes = {
        new ScopeRow { Signal = ScopeSignal.Voltage, Both = false, SetUp = "_SCOPE_INIT_ACQUIS", Run = "_SCOPE_RUN",
                       Read = "_SCOPE_RESULTATS", Stop = "_SCOPE_STOP",
                       SetUpCall = (b, c, w) => Native.SCOPE_INIT_ACQUIS(b, c, w[0], w[1], w[2], w[3], w[4]),
                       RunCall = Native.SCOPE_RUN, StopCall = Native.SCOPE_STOP,
                       ReadCall = (uint b, int c, ref KalvestaBlockRecord r) => Native.SCOPE_RESULTATS(b, c, ref r) },
        new ScopeRow { Signal = ScopeSignal.Voltage, Both = true, SetUp = "_SCOPE_INIT_ACQUIS_V1V2", Run = "_SCOPE_RUN",
                       Read = "_SCOPE_RESULTATS_V1V2", Stop = "_SCOPE_STOP",
                       SetUpCall = (b, c, w) => Native.SCOPE_INIT_ACQUIS_V1V2(b, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]),
                       RunCall = Native.SCOPE_RUN, StopCall = Native.SCOPE_STOP,
                       ReadCall = (uint b, int c, ref KalvestaBlockRecord r) => Native.SCOPE_RESULTATS_V1V2(b, ref r) },
        new ScopeRow { Signal = ScopeSignal.Current, Both = false, SetUp = "_SCOPE_AMP_INIT_ACQUIS", Run = "_SCOPE_AMP_RUN",
                       Read = "_SCOPE_AMP_RESULTATS", Stop = "_SCOPE_AMP_STOP",
                       SetUpCall = (b, c, w) => Native.SCOPE_AMP_INIT_ACQUIS(b, c, w[0], w[1], w[2], w[3], w[4]),
                       RunCall = Native.SCOPE_AMP_RUN, StopCall = Native.SCOPE_AMP_STOP,
                       ReadCall = (uint b, int c, ref KalvestaBlockRecord r) => Native.SCOPE_AMP_RESULTATS(b, c, ref r) },
        new ScopeRow { Signal = ScopeSignal.Current, Both = true, SetUp = "_SCOPE_AMP_INIT_ACQUIS_V1V2", Run = "_SCOPE_AMP_RUN",
                       Read = "_SCOPE_AMP_RESULTATS_V1V2", Stop = "_SCOPE_AMP_STOP",
                       SetUpCall = (b, c, w) => Native.SCOPE_AMP_INIT_ACQUIS_V1V2(b, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]),
                       RunCall = Native.SCOPE_AMP_RUN, StopCall = Native.SCOPE_AMP_STOP,
                       ReadCall = (uint b, int c, ref KalvestaBlockRecord r) => Native.SCOPE_AMP_RESULTATS_V1V2(b, ref r) },
    };

    /// <summary>A scope capture: set-up, run, read and stop. <paramref name="period"/> and
    /// <paramref name="samples"/> go in set-up words 0 and 1 as the virtual board reads them
    /// (the period in microseconds, the samples per channel), the other words are 0.</summary>
    /// <param name="channels">Channel 1, channel 2 or both.</param>
    /// <param name="period">The sample period in seconds (at least 1 µs); null leaves it to the board.</param>
    /// <param name="samples">The samples per channel (at least 1); null leaves them to the board.</param>
    /// <param name="signal">Voltage or current.</param>
    /// <returns>The capture: the samples its header announces, in the description's units.</returns>
    /// <exception cref="ArgumentOutOfRangeException">A period below 1 µs, or fewer than 1 sample.</exception>
    public Capture Scope(ScopeChannels channels = ScopeChannels.Both, double? period = null, int? samples = null,
                         ScopeSignal signal = ScopeSignal.Voltage)
    {
        return Scope(channels, TimingWords(period, samples), signal);
    }

    // Set-up and start words 0 and 1 as the virtual board reads them; 0 is the board's default.
    static int[] TimingWords(double? period, int? samples)
    {
        int periodUs = 0;
        if (period.HasValue)
        {
            double us = Math.Round(period.Value * 1e6);
            if (!(us >= 1) || us > int.MaxValue)
                throw new ArgumentOutOfRangeException(nameof(period), period, "a period in seconds, from 1 µs to what a word holds");
            periodUs = (int)us;
        }
        if (samples.HasValue && samples.Value < 1)
            throw new ArgumentOutOfRangeException(nameof(samples), samples, "a count above 0");
        return new[] { periodUs, samples ?? 0 };
    }

    /// <summary>A scope capture with the set-up's parameter words as the board takes them.</summary>
    /// <param name="channels">Channel 1, channel 2 or both.</param>
    /// <param name="setUp">Up to 5 words for one channel, 8 for both (the board's meaning); those not given are 0.</param>
    /// <param name="signal">Voltage or current.</param>
    /// <returns>The capture: the samples its header announces, in the description's units.</returns>
    public Capture Scope(ScopeChannels channels, int[] setUp, ScopeSignal signal = ScopeSignal.Voltage)
    {
        bool both = channels == ScopeChannels.Both;
        if (!both && channels != ScopeChannels.Channel1 && channels != ScopeChannels.Channel2)
            throw new ArgumentOutOfRangeException(nameof(channels), channels, "channel 1, channel 2 or both");
        ScopeRow row = Scopes.First(r => r.Signal == signal && r.Both == both);
        int channel = both ? 1 : (int)channels;
        // The run and stop selector: 0 on the panel and the examples of this repository.
        const uint selector = 0;
        lock (gate)
        {
            Live();
            Check(row.SetUp, row.SetUpCall(Handle, channel, StartWords(setUp, row.SetUpWords, row.SetUp)));
            Check(row.Run, row.RunCall(Handle, selector));
            var record = KalvestaBlockRecord.Create();
            int read = row.ReadCall(Handle, channel, ref record);
            CardKind card = Native.Card;
            // Stopped whatever the read gave; the read's failure is the one to tell.
            int stopped = row.StopCall(Handle, selector);
            Check(row.Read, read);
            Check(row.Stop, stopped);
            ExportRow facts = Native.Rows[row.Read];
            int headerWords = card == CardKind.Isa ? facts.HeaderWords : facts.HeaderWordsUsb;
            int[] header = record.Header.Take(headerWords).ToArray();
            RecordMeaning meaning = BoardDescription.Meaning(Description, RecordFamily.Block, card, header);
            int count = both ? 2 : 1;
            var shown = Enumerable.Range(1, count).Select(c =>
            {
                short[] all = record.Channel(c, count);
                return new CaptureChannel(both ? c : channel, all.Take(meaning.Shown(all.Length)).ToArray(),
                                          meaning.Units[c - 1]);
            });
            return new Capture(row.Read, card, header, meaning, Description, shown, meaning.FirstSampleS);
        }
    }

    // ---- Rolling ----------------------------------------------------------------------------

    /// <summary>A rolling acquisition, read chunk by chunk as it is enumerated: the start is
    /// sent at the first MoveNext, one read at each. <paramref name="period"/> and
    /// <paramref name="samples"/> go in start words 0 and 1 as the virtual board reads them (the
    /// period in microseconds, the samples per channel and read), the other words are 0.</summary>
    /// <remarks>Leaving the enumeration (the end of a foreach, a break, an exception, Ctrl-C
    /// handled by a break) disposes of its enumerator, which ends the acquisition's reads and
    /// frees the board for the next one; the board has no stop command for it. One acquisition
    /// at a time per board: a second enumeration while one runs throws InvalidOperationException.</remarks>
    /// <param name="channels">Channel 1, channel 2 or both.</param>
    /// <param name="period">The sample period in seconds (at least 1 µs); null leaves it to the board.</param>
    /// <param name="samples">The samples per channel and read (at least 1); null leaves them to the board.</param>
    /// <returns>The reads, without end: break out of the enumeration to stop.</returns>
    /// <exception cref="ArgumentOutOfRangeException">A period below 1 µs, or fewer than 1 sample.</exception>
    public IEnumerable<RollingChunk> Rolling(ScopeChannels channels = ScopeChannels.Both, double? period = null,
                                             int? samples = null)
    {
        return Rolling(channels, TimingWords(period, samples));
    }

    /// <summary>A rolling acquisition with the start's parameter words as the board takes them.</summary>
    /// <param name="channels">Channel 1, channel 2 or both.</param>
    /// <param name="start">Up to 3 words for one channel, 5 for both (the board's meaning); those not given are 0.</param>
    /// <returns>The reads, without end: break out of the enumeration to stop.</returns>
    public IEnumerable<RollingChunk> Rolling(ScopeChannels channels, int[] start)
    {
        if (channels != ScopeChannels.Both && channels != ScopeChannels.Channel1 && channels != ScopeChannels.Channel2)
            throw new ArgumentOutOfRangeException(nameof(channels), channels, "channel 1, channel 2 or both");
        Live();
        return RollingReads(channels, start);
    }

    /// <summary>Whether a rolling enumeration of this board is running.</summary>
    public bool RollingActive
    {
        get { lock (gate) return rolling; }
    }

    IEnumerable<RollingChunk> RollingReads(ScopeChannels channels, int[] start)
    {
        bool both = channels == ScopeChannels.Both;
        int channel = both ? 1 : (int)channels;
        string startExport = both ? "_START_ROLLING_V1V2" : "_START_ROLLING";
        string readExport = both ? "_ROLLING_RESULTATS_V1V2" : "_ROLLING_RESULTATS";
        lock (gate)
        {
            Live();
            if (rolling)
                throw new InvalidOperationException("a rolling acquisition of this board is running; leave its enumeration first");
            int[] words = StartWords(start, both ? 5 : 3, startExport);
            Check(startExport, both ? Native.START_ROLLING_V1V2(Handle, words[0], words[1], words[2], words[3], words[4])
                                    : Native.START_ROLLING(Handle, channel, words[0], words[1], words[2]));
            rolling = true;
        }
        try
        {
            long index = 0;
            for (int read = 1; ; ++read)
            {
                RollingChunk chunk = both ? ReadBoth(readExport, read, index) : ReadOne(readExport, channel, read, index);
                index += chunk.Channels.Max(c => (long)c.Raw.Length);
                yield return chunk;
            }
        }
        finally
        {
            lock (gate)
                rolling = false;
        }
    }

    // The header words a rolling read copies: 9, 10 on a USB_JOV card.
    static int[] RollingHeader(int[] header, CardKind card)
    {
        return header.Take(card == CardKind.UsbJov ? 10 : 9).ToArray();
    }

    RollingChunk ReadOne(string export, int channel, int read, long index)
    {
        lock (gate)
        {
            Live();
            var record = KalvestaRollRecord.Create();
            int code = Native.ROLLING_RESULTATS(Handle, channel, ref record);
            Check(export, code);
            CardKind card = Native.Card;
            int[] header = RollingHeader(record.Header, card);
            RecordMeaning meaning = BoardDescription.Meaning(Description, RecordFamily.Rolling, card, header);
            var shown = new[] { new CaptureChannel(channel, record.Delivered(), meaning.Units[0]) };
            return new RollingChunk(export, card, header, meaning, Description, shown, read, index, code);
        }
    }

    RollingChunk ReadBoth(string export, int read, long index)
    {
        lock (gate)
        {
            Live();
            var record = KalvestaRollRecordV1V2.Create();
            int code = Native.ROLLING_RESULTATS_V1V2(Handle, ref record);
            Check(export, code);
            CardKind card = Native.Card;
            int[] header = RollingHeader(record.Header, card);
            RecordMeaning meaning = BoardDescription.Meaning(Description, RecordFamily.Rolling, card, header);
            short[][] delivered = record.Delivered();
            var shown = new[] { new CaptureChannel(1, delivered[0], meaning.Units[0]),
                                new CaptureChannel(2, delivered[1], meaning.Units[1]) };
            return new RollingChunk(export, card, header, meaning, Description, shown, read, index, code);
        }
    }

    internal object Gate { get { return gate; } }
}

/// <summary>The board's EEPROM: <c>board.Eeprom</c>.</summary>
public sealed class BoardEeprom
{
    readonly Board board;

    internal BoardEeprom(Board board)
    {
        this.board = board;
    }

    /// <summary>Reads bytes of the EEPROM (_READ_EEPROM).</summary>
    /// <param name="address">The first byte's address, 0 to 255 (the export sends one address byte).</param>
    /// <param name="length">How many bytes, 0 to 255 (the export sends one length byte).</param>
    /// <returns>The bytes the board sent for the read: <paramref name="length"/> of them.</returns>
    /// <exception cref="ArgumentOutOfRangeException">The address or the length does not fit its byte.</exception>
    public byte[] Read(int address, int length)
    {
        if (address < 0 || address > 255)
            throw new ArgumentOutOfRangeException(nameof(address), address, "an address byte: 0 to 255");
        if (length < 0 || length > 255)
            throw new ArgumentOutOfRangeException(nameof(length), length, "a length byte: 0 to 255");
        lock (board.Gate)
        {
            board.Live();
            var bytes = new byte[length];
            Board.Check("_READ_EEPROM", Native.READ_EEPROM(board.Handle, bytes, address, length));
            return bytes;
        }
    }

    /// <summary>Writes bytes into the EEPROM (_WRITE_EEPROM_EXP, whose prefix word carries the
    /// address's two bytes).</summary>
    /// <param name="address">The first byte's address, 0 to 65535.</param>
    /// <param name="data">The bytes to write.</param>
    /// <exception cref="ArgumentOutOfRangeException">The address does not fit two bytes.</exception>
    /// <exception cref="ArgumentNullException">No data.</exception>
    public void Write(int address, byte[] data)
    {
        if (address < 0 || address > 0xFFFF)
            throw new ArgumentOutOfRangeException(nameof(address), address, "an address of two bytes: 0 to 65535");
        if (data == null)
            throw new ArgumentNullException(nameof(data));
        // The library sends bits 16-23 of the prefix first, then bits 0-7.
        uint prefix = (uint)(address >> 8) << 16 | (uint)(address & 0xFF);
        lock (board.Gate)
        {
            board.Live();
            Board.Check("_WRITE_EEPROM_EXP", Native.WriteEepromExp(board.Handle, data, prefix));
        }
    }
}

/// <summary>The board's serial port: <c>board.Serial</c>.</summary>
public sealed class BoardSerial
{
    readonly Board board;

    internal BoardSerial(Board board)
    {
        this.board = board;
    }

    /// <summary>Opens the port (_OPEN_UART_COM).</summary>
    /// <param name="setting">The setting word, sent unchanged (the board's meaning).</param>
    public void Open(int setting)
    {
        lock (board.Gate)
        {
            board.Live();
            Board.Check("_OPEN_UART_COM", Native.OPEN_UART_COM(board.Handle, setting));
        }
    }

    /// <summary>Sends bytes through the port (_SEND_UART_COM).</summary>
    /// <param name="data">The bytes, sent unchanged.</param>
    /// <exception cref="ArgumentNullException">No data.</exception>
    public void Send(byte[] data)
    {
        if (data == null)
            throw new ArgumentNullException(nameof(data));
        lock (board.Gate)
        {
            board.Live();
            Board.Check("_SEND_UART_COM", Native.SendUart(board.Handle, data));
        }
    }

    /// <summary>The bytes the board has received on the port since the last receive (_RECEIVE_UART_COM).</summary>
    /// <returns>The bytes; empty when none were waiting.</returns>
    /// <exception cref="ExchangeFailedException">The board announced bytes that could not be fetched
    /// (the code is then the board's status, which the library returns all the same).</exception>
    public byte[] Receive()
    {
        lock (board.Gate)
        {
            board.Live();
            IntPtr reply;
            uint size;
            int code = Native.RECEIVE_UART_COM(board.Handle, out reply, out size);
            Board.Check("_RECEIVE_UART_COM", code);
            if (reply == IntPtr.Zero && size != 0)
                throw new ExchangeFailedException("_RECEIVE_UART_COM", code,
                                                  "the board announced " + size + " bytes, but they could not be fetched");
            // Copied at once: the library's buffer ends at the next receive or close.
            return reply == IntPtr.Zero ? new byte[0] : Native.Copy(reply, size);
        }
    }

    /// <summary>Closes the port (_CLOSE_UART_COM).</summary>
    public void Close()
    {
        lock (board.Gate)
        {
            board.Live();
            Board.Check("_CLOSE_UART_COM", Native.CLOSE_UART_COM(board.Handle));
        }
    }
}

}
