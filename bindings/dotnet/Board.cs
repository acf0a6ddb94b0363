// The high-level .NET API: a board opened and closed as one object, meter reads and captures
// in the units of the board's description, errors as exceptions.
//
//   using (var board = Board.Open(0, CardKind.Isa))
//   {
//       Reading volts = board.Voltage(1);               // volts.Value, volts.Unit, volts.Name
//       Capture scope = board.Scope(ScopeChannels.Both); // scope.Channel(1).Values, scope.Time
//       File.WriteAllText("scope.csv", scope.ToCsv());
//   }
//
// Every call goes through the low-level layer (Native) and throws a KalvestaException when
// its export answers a code the export table does not count as success. Compile it with
// Kalvesta.cs, BoardDescription.cs and KalvestaException.cs (-r:System.Json).
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;

namespace Kalvesta
{

/// <summary>The channels a scope capture or a rolling acquisition takes.</summary>
public enum ScopeChannels
{
    /// <summary>Channel 1 alone.</summary>
    Channel1 = 1,
    /// <summary>Channel 2 alone.</summary>
    Channel2 = 2,
    /// <summary>Both channels in one record.</summary>
    Both = 3,
}

/// <summary>What a scope capture measures.</summary>
public enum ScopeSignal
{
    /// <summary>The voltage scope (_SCOPE_INIT_ACQUIS, _SCOPE_RESULTATS and their two-channel forms).</summary>
    Voltage,
    /// <summary>The current scope (_SCOPE_AMP_INIT_ACQUIS, _SCOPE_AMP_RESULTATS and their two-channel forms).</summary>
    Current,
}

/// <summary>One value a meter or sensor read gave: word 0 of its result words, in the unit the
/// board description gives it, or the raw word, labelled raw, where it gives none.</summary>
public sealed class Reading
{
    /// <summary>The value: the raw word times the unit's scale, or the raw word without a unit.</summary>
    public double Value { get; private set; }

    /// <summary>The unit of <see cref="Value"/>; null when the description gives none (a raw value).</summary>
    public Unit Unit { get; private set; }

    /// <summary>What the description calls the word ("voltage"), or "raw".</summary>
    public string Name { get; private set; }

    /// <summary>The word as the board sent it.</summary>
    public int Raw { get; private set; }

    /// <summary>True when no unit is known, so that <see cref="Value"/> is the raw word.</summary>
    public bool IsRaw { get { return Unit == null; } }

    /// <summary>The export whose result words these are ("_VOLTMETRE_RESULTATS").</summary>
    public string Export { get; private set; }

    /// <summary>Every result word the board sent, each with its meaning where the description gives one.</summary>
    public IReadOnlyList<ResultValue> Words { get; private set; }

    internal Reading(string export, ResultValue[] words)
    {
        Export = export;
        Words = words;
        Value = words[0].Value;
        Unit = words[0].Unit;
        Name = words[0].Name;
        Raw = words[0].Raw;
    }

    /// <summary>"1.5 V (voltage)", or "1500000 (raw)".</summary>
    /// <returns>The value with its unit and name.</returns>
    public override string ToString()
    {
        return IsRaw ? Raw + " (raw)"
                     : Value.ToString("G6", System.Globalization.CultureInfo.InvariantCulture) + " " + Unit.Symbol + " (" + Name + ")";
    }
}

/// <summary>A board started for the lifetime of this object: <see cref="Open"/> makes the start
/// calls, <see cref="Dispose"/> the clean-up calls. Every method throws a
/// <see cref="KalvestaException"/> when its export fails, and <see cref="ObjectDisposedException"/>
/// after <see cref="Dispose"/>.</summary>
/// <remarks>The library keeps one context for the whole process: the card kind of the last start,
/// and the drivers, which _CLEANUPMEAS releases for every board. So one Board is open at a time:
/// <see cref="Open"/> refuses another until it is disposed. The methods of one Board may be
/// called from several threads; they take turns.</remarks>
public sealed partial class Board : IDisposable
{
    // Result words are preset to this, so that words the board did not send are not shown.
    const int UnwrittenWord = 0x7EADBEEF;
    const int ResultWordsMax = 9;

    // The Board open in this process, from the start calls to the clean-up calls: a second one
    // would overwrite its card kind, and its clean-up would release the first one's drivers.
    static readonly object OpenGate = new object();
    static Board openBoard;

    readonly object gate = new object();
    readonly int[] words = new int[ResultWordsMax];
    byte[] reply; // the text buffer every text call shares, made at the first
    bool disposed;
    bool rolling;

    /// <summary>The board handle the low-level calls take.</summary>
    public uint Handle { get; private set; }

    /// <summary>The card kind the board was started as.</summary>
    public CardKind Card { get; private set; }

    /// <summary>The board description in force; null when values are raw.</summary>
    public BoardDescription Description { get; private set; }

    /// <summary>Why a description that was found could not be read (the values are then raw);
    /// null when there was nothing to say.</summary>
    public string DescriptionProblem { get; private set; }

    /// <summary>The board's EEPROM.</summary>
    public BoardEeprom Eeprom { get; private set; }

    /// <summary>The board's serial port.</summary>
    public BoardSerial Serial { get; private set; }

    Board(uint handle, CardKind card)
    {
        Handle = handle;
        Card = card;
        Eeprom = new BoardEeprom(this);
        Serial = new BoardSerial(this);
    }

    /// <summary>The text _APPLI_START takes for a card kind.</summary>
    /// <param name="card">The card kind.</param>
    /// <returns>"ISA", "USB" or "USB_JOV".</returns>
    public static string CardText(CardKind card)
    {
        return card == CardKind.Usb ? "USB" : card == CardKind.UsbJov ? "USB_JOV" : "ISA";
    }

    /// <summary>Starts a board: _WAITBOARDINIT, then _APPLI_START with the card kind, then finds
    /// its description.</summary>
    /// <param name="board">The board handle (0 for the first board).</param>
    /// <param name="card">The card kind the board is (the virtual board answers as the "card" of its configuration).</param>
    /// <param name="description">A board description file to use, or "none" for raw values; null
    /// to take $KALVESTA_BOARD_DESCRIPTION, else the description of the board that names itself
    /// in its _INFO_APPLI text (NAME.board.json in a directory of the loader's search path, or
    /// beside the program).</param>
    /// <returns>The started board; dispose of it to close it.</returns>
    /// <exception cref="DescriptionException">The named description file is no description.</exception>
    /// <exception cref="KalvestaException">A start call failed; the board is closed and cleaned up again.</exception>
    /// <exception cref="InvalidOperationException">Another Board is open in this process (the
    /// library keeps one context per process); it is left as it was.</exception>
    public static Board Open(uint board = 0, CardKind card = CardKind.Isa, string description = null)
    {
        var opened = new Board(board, card);
        lock (OpenGate)
        {
            if (openBoard != null)
                throw new InvalidOperationException(
                    "Board " + openBoard.Handle + " (" + CardText(openBoard.Card) + ") is still open: the library keeps " +
                    "one context per process (one card kind, one start and clean-up), so dispose of it before opening another");
            openBoard = opened;
        }
        bool loaded = false;
        try
        {
            string named = !string.IsNullOrEmpty(description) ? description
                           : Environment.GetEnvironmentVariable(BoardDescription.EnvironmentVariable) ?? "";
            // A named file is read before the board is touched: a wrong one is wrong usage.
            if (named.Length > 0)
                opened.Description = BoardDescription.Choose(named, null);
            uint drivers;
            int found = Native.WAITBOARDINIT(0, 0, out drivers);
            loaded = true;
            if (found != (int)Result.Ok)
                throw KalvestaException.For("_WAITBOARDINIT", found,
                                            KalvestaException.MeaningOf(found) + " (" + drivers + " board drivers found)");
            Check("_APPLI_START", Native.APPLI_START(board, CardText(card)));
            if (named.Length == 0)
                opened.FindDescription();
            return opened;
        }
        catch
        {
            // A library that did not load takes no clean-up calls (they would only fail again).
            if (loaded)
                opened.Dispose();
            else
                opened.Forget();
            throw;
        }
    }

    // The board names itself in its information text; a description found broken is said once
    // and the values stay raw.
    void FindDescription()
    {
        string text;
        if (!TryText(Native.INFO_APPLI, out text))
            return;
        try
        {
            Description = BoardDescription.Choose(null, text, AppDomain.CurrentDomain.BaseDirectory);
        }
        catch (DescriptionException error)
        {
            DescriptionProblem = error.Message;
            Console.Error.WriteLine("kalvesta: " + error.Message + "; values are raw");
        }
    }

    /// <summary>Closes the board: _CLOSEBOARD, then _CLEANUPMEAS; throws nothing. A second call
    /// does nothing. Another Board may be opened after it.</summary>
    public void Dispose()
    {
        Release();
    }

    /// <summary>As <see cref="Dispose"/>, but throws when _CLEANUPMEAS fails.</summary>
    /// <exception cref="KalvestaException">_CLEANUPMEAS answered another code than 1.</exception>
    public void Close()
    {
        int? cleaned = Release();
        if (cleaned.HasValue)
            Check("_CLEANUPMEAS", cleaned.Value);
    }

    // The clean-up calls' result, or null when there were none to make.
    int? Release()
    {
        lock (gate)
        {
            if (disposed)
                return null;
            disposed = true;
        }
        lock (OpenGate)
        {
            try
            {
                Native.CLOSEBOARD();
                return Native.CLEANUPMEAS();
            }
            finally
            {
                openBoard = null;
            }
        }
    }

    // A board whose start never reached the library: nothing to clean up.
    void Forget()
    {
        disposed = true;
        lock (OpenGate)
            openBoard = null;
    }

    internal void Live()
    {
        if (disposed)
            throw new ObjectDisposedException("Board", "the board was closed");
    }

    // Throws unless the code is one of the export's success codes.
    internal static void Check(string export, int code)
    {
        if (!Native.Rows[export].Success.Contains(code))
            throw KalvestaException.For(export, code);
    }

    // A text call into the shared buffer, its first byte cleared: a call that succeeds without
    // writing the text gives "" rather than the text of an earlier call.
    bool TryText(Func<uint, byte[], int> call, out string text)
    {
        lock (gate)
        {
            Live();
            if (reply == null)
                reply = new byte[Native.REPLY_BUFFER_BYTES];
            reply[0] = 0;
            int code = call(Handle, reply);
            text = code == (int)Result.Ok ? Native.Text(reply) : null;
            return text != null;
        }
    }

    string Text(string export, Func<uint, byte[], int> call)
    {
        lock (gate)
        {
            Live();
            if (reply == null)
                reply = new byte[Native.REPLY_BUFFER_BYTES];
            reply[0] = 0;
            Check(export, call(Handle, reply));
            return Native.Text(reply);
        }
    }

    /// <summary>The boot firmware's information text (_INFO_BOOT).</summary>
    /// <returns>The text; fields the board separates arrive separated by '/'.</returns>
    public string BootInformation()
    {
        return Text("_INFO_BOOT", Native.INFO_BOOT);
    }

    /// <summary>The application firmware's information text (_INFO_APPLI), such as "TARVION-SIM/APPLI/3.1/ISA".</summary>
    /// <returns>The text; fields the board separates arrive separated by '/'.</returns>
    public string ApplicationInformation()
    {
        return Text("_INFO_APPLI", Native.INFO_APPLI);
    }

    /// <summary>The running application's information text (_INFO_APPLI_ENCOURS).</summary>
    /// <returns>The text; fields the board separates arrive separated by '/'.</returns>
    public string RunningApplicationInformation()
    {
        return Text("_INFO_APPLI_ENCOURS", Native.INFO_APPLI_ENCOURS);
    }

    /// <summary>The board's RAM self-test (_AUTOTEST_RAM) and its report.</summary>
    /// <param name="parameter">The text sent with the test (Latin-1), or null to send none.</param>
    /// <returns>The board's report, up to its first NUL.</returns>
    public string RamSelfTest(string parameter = null)
    {
        lock (gate)
        {
            Live();
            if (reply == null)
                reply = new byte[Native.REPLY_BUFFER_BYTES];
            // The report is copied as the board sent it, NUL or not: nothing of an earlier reply may follow it.
            Array.Clear(reply, 0, reply.Length);
            Check("_AUTOTEST_RAM", Native.AUTOTEST_RAM(Handle, parameter, reply));
            return Native.Text(reply);
        }
    }

    // ---- Meters ---------------------------------------------------------------------------

    // The start's parameter words: those given, then 0 up to the start's count.
    static int[] StartWords(int[] given, int count, string export)
    {
        given = given ?? new int[0];
        if (given.Length > count)
            throw new ArgumentException($"{export} takes {count} parameter words, not {given.Length}", "start");
        var all = new int[count];
        Array.Copy(given, all, given.Length);
        return all;
    }

    // One meter row: the start (null: none), the read, and how many result words the read fills.
    sealed class MeterRow
    {
        internal string Start, Read;
        internal int StartWords, ResultWords;
        internal Func<uint, int, int[], int> StartCall; // board, channel, parameter words
        internal Func<uint, int, int[], int> ReadCall;  // board, channel or input, result words
    }

    static readonly Dictionary<string, MeterRow> Meters = new[] {
        new MeterRow { Start = "_VOLTMETRE_START", Read = "_VOLTMETRE_RESULTATS", StartWords = 5, ResultWords = 9,
                       StartCall = (b, c, w) => Native.VOLTMETRE_START(b, c, w[0], w[1], w[2], w[3], w[4]),
                       ReadCall = (b, c, r) => Native.VOLTMETRE_RESULTATS(b, c, r) },
        new MeterRow { Start = "_AMPEREMETRE_START", Read = "_AMPEREMETRE_RESULTATS", StartWords = 5, ResultWords = 9,
                       StartCall = (b, c, w) => Native.AMPEREMETRE_START(b, c, w[0], w[1], w[2], w[3], w[4]),
                       ReadCall = (b, c, r) => Native.AMPEREMETRE_RESULTATS(b, c, r) },
        new MeterRow { Start = "_AMPEREMETRE_START_SHUNT", Read = "_AMPEREMETRE_RESULTATS_SHUNT", StartWords = 3, ResultWords = 9,
                       StartCall = (b, c, w) => Native.AMPEREMETRE_START_SHUNT(b, w[0], w[1], w[2]),
                       ReadCall = (b, c, r) => Native.AMPEREMETRE_RESULTATS_SHUNT(b, r) },
        new MeterRow { Start = "_OHMMETRE_START", Read = "_OHMMETRE_RESULTATS", StartWords = 3, ResultWords = 6,
                       StartCall = (b, c, w) => Native.OHMMETRE_START(b, w[0], w[1], w[2]),
                       ReadCall = (b, c, r) => Native.OHMMETRE_RESULTATS(b, r) },
        new MeterRow { Start = "_VDIODE_START", Read = "_VDIODE_RESULTATS", StartWords = 1, ResultWords = 5,
                       StartCall = (b, c, w) => Native.VDIODE_START(b, w[0]),
                       ReadCall = (b, c, r) => Native.VDIODE_RESULTATS(b, r) },
        new MeterRow { Start = "_CTN_START_V1", Read = "_CTN_RESULTATS_V1", StartWords = 0, ResultWords = 4,
                       StartCall = (b, c, w) => Native.CTN_START_V1(b),
                       ReadCall = (b, c, r) => Native.CTN_RESULTATS_V1(b, r) },
        new MeterRow { Start = "_THERMOCOUPLE_START_V1", Read = "_THERMOCOUPLE_RESULTATS_V1", StartWords = 0, ResultWords = 4,
                       StartCall = (b, c, w) => Native.THERMOCOUPLE_START_V1(b),
                       ReadCall = (b, c, r) => Native.THERMOCOUPLE_RESULTATS_V1(b, r) },
        new MeterRow { Start = "_THERMOCOUPLE_START_V2", Read = "_THERMOCOUPLE_RESULTATS_V2", StartWords = 0, ResultWords = 4,
                       StartCall = (b, c, w) => Native.THERMOCOUPLE_START_V2(b),
                       ReadCall = (b, c, r) => Native.THERMOCOUPLE_RESULTATS_V2(b, r) },
        // The one-shot sensor reads: no start; an input number where the export takes one.
        new MeterRow { Read = "_MES_VBAT", ResultWords = 1, ReadCall = (b, c, r) => Native.MES_VBAT(b, r) },
        new MeterRow { Read = "_MES_420MA", ResultWords = 1, ReadCall = (b, c, r) => Native.MES_420MA(b, r) },
        new MeterRow { Read = "_MES_PONT_SO2", ResultWords = 1, ReadCall = (b, c, r) => Native.MES_PONT_SO2(b, r) },
        new MeterRow { Read = "_MES_DIFF_SO2", ResultWords = 1, ReadCall = (b, c, r) => Native.MES_DIFF_SO2(b, r) },
        new MeterRow { Read = "_MESURE_ANAMIC", ResultWords = 1, ReadCall = (b, c, r) => Native.MESURE_ANAMIC(b, r, c) },
        new MeterRow { Read = "_MESURE_ANA_EXT", ResultWords = 1, ReadCall = (b, c, r) => Native.MESURE_ANA_EXT(b, r, c) },
        new MeterRow { Read = "_CONTROL_SUPP_GND", ResultWords = 1, ReadCall = (b, c, r) => Native.CONTROL_SUPP_GND(b, r) },
    }.ToDictionary(row => row.Read);

    // The word's high bytes still hold the preset's: the library copied only its low bytes.
    static bool CutWord(int word)
    {
        for (int bytes = 1; bytes <= 3; ++bytes)
            if ((uint)word >> (8 * bytes) == (uint)UnwrittenWord >> (8 * bytes))
                return true;
        return false;
    }

    Reading Meter(string read, int channel, int[] start)
    {
        MeterRow row = Meters[read];
        lock (gate)
        {
            Live();
            if (row.Start != null)
                Check(row.Start, row.StartCall(Handle, channel, StartWords(start, row.StartWords, row.Start)));
            for (int i = 0; i < words.Length; ++i)
                words[i] = UnwrittenWord;
            Check(row.Read, row.ReadCall(Handle, channel, words));
            // The words the board sent: a short reply leaves the rest as they were preset.
            int sent = 0;
            while (sent < row.ResultWords && words[sent] != UnwrittenWord)
                ++sent;
            // A reply cut inside a word fills its low bytes only: that word was not received.
            if (sent > 0 && sent < row.ResultWords && CutWord(words[sent - 1]))
                --sent;
            if (sent == 0)
                throw new ExchangeFailedException(row.Read, Native.Rows[row.Read].Success[0],
                                                  "the call succeeded, but the board sent no result word");
            return new Reading(row.Read, BoardDescription.Results(Description, row.Read, words.Take(sent).ToArray()));
        }
    }

    /// <summary>A voltmeter reading of a channel: _VOLTMETRE_START, then _VOLTMETRE_RESULTATS.</summary>
    /// <param name="channel">1 or 2.</param>
    /// <param name="start">The start's five parameter words (the board's meaning; those not given are 0).</param>
    /// <returns>Result word 0 in the description's unit (volts on the virtual board), with every word read.</returns>
    public Reading Voltage(int channel, params int[] start) { return Meter("_VOLTMETRE_RESULTATS", channel, start); }

    /// <summary>An ammeter reading of a channel: _AMPEREMETRE_START, then _AMPEREMETRE_RESULTATS.</summary>
    /// <param name="channel">1 or 2.</param>
    /// <param name="start">The start's five parameter words (those not given are 0).</param>
    /// <returns>Result word 0 in the description's unit, with every word read.</returns>
    public Reading Current(int channel, params int[] start) { return Meter("_AMPEREMETRE_RESULTATS", channel, start); }

    /// <summary>The shunt ammeter's reading: _AMPEREMETRE_START_SHUNT, then _AMPEREMETRE_RESULTATS_SHUNT.</summary>
    /// <param name="start">The start's three parameter words (those not given are 0).</param>
    /// <returns>Result word 0 in the description's unit, with every word read.</returns>
    public Reading ShuntCurrent(params int[] start) { return Meter("_AMPEREMETRE_RESULTATS_SHUNT", 0, start); }

    /// <summary>The ohmmeter's reading: _OHMMETRE_START, then _OHMMETRE_RESULTATS.</summary>
    /// <param name="start">The start's three parameter words (those not given are 0).</param>
    /// <returns>Result word 0 in the description's unit, with every word read.</returns>
    public Reading Resistance(params int[] start) { return Meter("_OHMMETRE_RESULTATS", 0, start); }

    /// <summary>A diode's forward voltage: _VDIODE_START, then _VDIODE_RESULTATS.</summary>
    /// <param name="start">The start's parameter word (0 when not given).</param>
    /// <returns>Result word 0 in the description's unit, with every word read.</returns>
    public Reading DiodeVoltage(params int[] start) { return Meter("_VDIODE_RESULTATS", 0, start); }

    /// <summary>The thermistor's temperature: _CTN_START_V1, then _CTN_RESULTATS_V1.</summary>
    /// <returns>Result word 0 in the description's unit, with every word read.</returns>
    public Reading ThermistorTemperature() { return Meter("_CTN_RESULTATS_V1", 0, null); }

    /// <summary>A thermocouple's temperature: _THERMOCOUPLE_START_V1 or _V2, then its results.</summary>
    /// <param name="channel">The thermocouple: 1 or 2.</param>
    /// <returns>Result word 0 in the description's unit, with every word read.</returns>
    /// <exception cref="ArgumentOutOfRangeException">The thermocouple is neither 1 nor 2.</exception>
    public Reading ThermocoupleTemperature(int channel)
    {
        if (channel != 1 && channel != 2)
            throw new ArgumentOutOfRangeException(nameof(channel), channel, "thermocouple 1 or 2");
        return Meter(channel == 1 ? "_THERMOCOUPLE_RESULTATS_V1" : "_THERMOCOUPLE_RESULTATS_V2", 0, null);
    }

    /// <summary>The battery voltage (_MES_VBAT).</summary>
    /// <returns>The word in the description's unit.</returns>
    public Reading BatteryVoltage() { return Meter("_MES_VBAT", 0, null); }

    /// <summary>The 4-20 mA loop current (_MES_420MA).</summary>
    /// <returns>The word in the description's unit.</returns>
    public Reading LoopCurrent() { return Meter("_MES_420MA", 0, null); }

    /// <summary>The SO2 bridge voltage (_MES_PONT_SO2).</summary>
    /// <returns>The word in the description's unit.</returns>
    public Reading So2BridgeVoltage() { return Meter("_MES_PONT_SO2", 0, null); }

    /// <summary>The SO2 differential voltage (_MES_DIFF_SO2).</summary>
    /// <returns>The word in the description's unit.</returns>
    public Reading So2DifferentialVoltage() { return Meter("_MES_DIFF_SO2", 0, null); }

    /// <summary>An analogue input of the board's microcontroller (_MESURE_ANAMIC).</summary>
    /// <param name="input">The input, sent as the parameter word (the board's meaning).</param>
    /// <returns>The word in the description's unit.</returns>
    public Reading AnalogInput(int input) { return Meter("_MESURE_ANAMIC", input, null); }

    /// <summary>An external analogue input (_MESURE_ANA_EXT).</summary>
    /// <param name="input">The input, sent as the parameter word (the board's meaning).</param>
    /// <returns>The word in the description's unit.</returns>
    public Reading ExternalInput(int input) { return Meter("_MESURE_ANA_EXT", input, null); }

    /// <summary>The ground check (_CONTROL_SUPP_GND).</summary>
    /// <returns>The word as the board sent it, or in the description's unit.</returns>
    public Reading GroundCheck() { return Meter("_CONTROL_SUPP_GND", 0, null); }
}

}
