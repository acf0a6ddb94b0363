// .NET binding of the Kalvesta library: P/Invoke declarations of every export and the
// records they fill, laid out byte for byte as in kalvesta.h.
//
// Every export is cdecl and exported with a leading underscore; the managed names drop it
// (EntryPoint keeps the real one). A Windows host loads the Kalvesta.dll of its own
// width: the 32-bit one, or the 64-bit one with the driver bridge (see bindings/README.md). On Linux the
// name "kalvesta" resolves to libkalvesta.so.3, the runtime package's file, through the loader's
// search (LD_LIBRARY_PATH).
//
// None of the exports is told the size of the caller's memory: allocate result arrays by the
// *_WORDS constants, records with their Create() methods, and text and byte buffers with
// REPLY_BUFFER_BYTES (the EEPROM read's with the length asked for). Every export that writes into
// an array is a managed method that refuses a shorter one (ArgumentException) before the call.
// The library holds one context for the whole process and runs one call at a time (a second
// one at the same moment would answer 254): every method here makes its call under one lock,
// so that calls from several threads (a UI thread and a timer, Tasks) wait for each other.
//
// Texts go both ways as Latin-1, one byte a character, as in the Python binding; a character
// beyond it is refused (EncoderFallbackException, an ArgumentException). Every export is a
// managed method over a raw declaration (Native.Raw): a count beyond its array is refused
// (ArgumentOutOfRangeException), a null array too (ArgumentNullException).
using System;
using System.Collections.Generic;
using System.Linq;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace Kalvesta
{

/// <summary>The library's own result codes; any other value is the board's status.</summary>
public enum Result
{
    /// <summary>The call succeeded.</summary>
    Ok = 0,
    /// <summary>A bad channel or selector; nothing was sent.</summary>
    BadArgument = 250,
    /// <summary>A null pointer, or an element count out of range.</summary>
    NullOrCount = 253,
    /// <summary>A failed exchange or lifecycle step, or no board.</summary>
    ExchangeFailed = 254,
}

// The records: packed, of kalvesta.h's size, their fields one after another at kalvesta.h's
// offsets (the binding's test checks each with Marshal.OffsetOf). They are sequential rather
// than FieldOffset-explicit because mono copies a reply over the array references of an
// explicit-layout struct that holds arrays. Make them with Create(), which allocates the arrays
// the marshaller copies into.

/// <summary>A block read's record: header words, then a 2000-byte sample block from byte 40.</summary>
[StructLayout(LayoutKind.Sequential, Pack = 1, Size = 2040)]
public struct KalvestaBlockRecord
{
    /// <summary>The record\'s header words, as the board sent them.</summary>
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 10)] public int[] Header;
    /// <summary>The record\'s sample block, as the board sent it.</summary>
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 2000)] public byte[] Samples;

    /// <summary>A record with its arrays allocated, ready for the marshaller to fill.</summary>
    public static KalvestaBlockRecord Create()
    {
        return new KalvestaBlockRecord { Header = new int[10], Samples = new byte[2000] };
    }

    internal void Check()
    {
        Sizes.Hold(Header, 10, "Header");
        Sizes.Hold(Samples, 2000, "Samples");
    }

    /// <summary>The sample block as 16-bit samples: one channel of 1000, or two of 500.</summary>
    public short[] Channel(int channel, int channels)
    {
        if (channels < 1 || channels > 2 || channel < 1 || channel > channels)
            throw new ArgumentOutOfRangeException(nameof(channel));
        int perChannel = Samples.Length / 2 / channels;
        var samples = new short[perChannel];
        Buffer.BlockCopy(Samples, (channel - 1) * perChannel * 2, samples, 0, perChannel * 2);
        return samples;
    }
}

/// <summary>The transponder read's record: header words, then 4000 byte samples.</summary>
[StructLayout(LayoutKind.Sequential, Pack = 1, Size = 4040)]
public struct KalvestaDataRecord
{
    /// <summary>The record\'s header words, as the board sent them.</summary>
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 10)] public int[] Header;
    /// <summary>The record\'s sample block, as the board sent it.</summary>
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 4000)] public byte[] Samples;

    /// <summary>A record with its arrays allocated, ready for the marshaller to fill.</summary>
    public static KalvestaDataRecord Create()
    {
        return new KalvestaDataRecord { Header = new int[10], Samples = new byte[4000] };
    }

    internal void Check()
    {
        Sizes.Hold(Header, 10, "Header");
        Sizes.Hold(Samples, 4000, "Samples");
    }
}

/// <summary>One-channel rolling record: 9 header words (10 on a USB_JOV card), 1000 samples.</summary>
[StructLayout(LayoutKind.Sequential, Pack = 1, Size = 2040)]
public struct KalvestaRollRecord
{
    /// <summary>The record\'s header words, as the board sent them.</summary>
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 10)] public int[] Header;
    /// <summary>The record\'s sample block, as the board sent it.</summary>
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 1000)] public short[] Samples;

    /// <summary>A record with its arrays allocated, ready for the marshaller to fill.</summary>
    public static KalvestaRollRecord Create()
    {
        return new KalvestaRollRecord { Header = new int[10], Samples = new short[1000] };
    }

    internal void Check()
    {
        Sizes.Hold(Header, 10, "Header");
        Sizes.Hold(Samples, 1000, "Samples");
    }

    internal void Read()
    {
        CardOfRead.Remember(Header);
    }

    /// <summary>The samples this read delivered: the count is header word 3 on a USB card, else 2.
    /// A count the library refuses (negative, or more than the record holds) delivered none.</summary>
    public int Count(bool usbCard)
    {
        int count = Header[usbCard ? 3 : 2];
        return count >= 0 && count <= Samples.Length ? count : 0;
    }

    /// <summary>The samples this read delivered, for the card kind in force when the record was
    /// read (Native.Card for a record that no read of this binding filled).</summary>
    public short[] Delivered()
    {
        return Samples.Take(Count(CardOfRead.Of(Header) != CardKind.Isa)).ToArray();
    }
}

/// <summary>Two-channel rolling record: channel 1 from byte 40, channel 2 from byte 1040.</summary>
[StructLayout(LayoutKind.Sequential, Pack = 1, Size = 2040)]
public struct KalvestaRollRecordV1V2
{
    /// <summary>The record\'s header words, as the board sent them.</summary>
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 10)] public int[] Header;
    /// <summary>Channel 1\'s samples.</summary>
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 500)] public short[] Channel1;
    /// <summary>Channel 2\'s samples.</summary>
    [MarshalAs(UnmanagedType.ByValArray, SizeConst = 500)] public short[] Channel2;

    /// <summary>A record with its arrays allocated, ready for the marshaller to fill.</summary>
    public static KalvestaRollRecordV1V2 Create()
    {
        return new KalvestaRollRecordV1V2 { Header = new int[10], Channel1 = new short[500], Channel2 = new short[500] };
    }

    internal void Check()
    {
        Sizes.Hold(Header, 10, "Header");
        Sizes.Hold(Channel1, 500, "Channel1");
        Sizes.Hold(Channel2, 500, "Channel2");
    }

    internal void Read()
    {
        CardOfRead.Remember(Header);
    }

    /// <summary>Both channels' samples of this read, by the counts where the card kind puts them
    /// (header words 2 and 5; 3 and 7 on a USB card). Each channel stands in its half, except that
    /// a channel longer than its half takes the whole sample area from byte 40, and the other
    /// channel is then not delivered. Counts the library refuses delivered nothing.</summary>
    public short[][] Channels(bool usbCard)
    {
        int count1 = Header[usbCard ? 3 : 2], count2 = Header[usbCard ? 7 : 5];
        var area = Channel1.Concat(Channel2).ToArray();
        int half = Channel1.Length;
        int n1 = 0, n2 = 0, from2 = half;
        if (count1 >= 0 && count2 >= 0 && (long)count1 + count2 <= area.Length)
        {
            n1 = count2 <= half ? count1 : 0;
            n2 = count1 <= half ? count2 : 0;
            if (n2 > half)
                from2 = 0;
        }
        return new[] { area.Take(n1).ToArray(), area.Skip(from2).Take(n2).ToArray() };
    }

    /// <summary>Channels for the card kind in force when the record was read (Native.Card for a
    /// record that no read of this binding filled).</summary>
    public short[][] Delivered()
    {
        return Channels(CardOfRead.Of(Header) != CardKind.Isa);
    }
}

/// <summary>What the export table says of one export beyond its declaration.</summary>
sealed class ExportRow
{
    internal readonly int[] Success;           // the result codes that mean the call did what was asked
    internal readonly int HeaderWords;         // a block record's header words the export copies
    internal readonly int HeaderWordsUsb;      // the same on a USB card

    internal ExportRow(int[] success, int headerWords, int headerWordsUsb)
    {
        Success = success;
        HeaderWords = headerWords;
        HeaderWordsUsb = headerWordsUsb;
    }
}

/// <summary>The array sizes the library writes into, checked before a call.</summary>
static class Sizes
{
    // A null array is the marshaller's to allocate (records) or the library's to refuse with
    // 253; a short one would be written past.
    internal static void Hold(Array array, int length, string name)
    {
        if (array != null && array.Length < length)
            throw new ArgumentException($"{name} holds {array.Length} elements; the export writes {length}", name);
    }
}

/// <summary>The card kind in force at each rolling record's read. Every read gives the record
/// arrays of its own (the marshaller copies the reply into new ones), so the header array
/// stands for that read; the table forgets it with the array.</summary>
static class CardOfRead
{
    sealed class Kind
    {
        internal CardKind Value;
    }

    static readonly ConditionalWeakTable<int[], Kind> kinds =
        new ConditionalWeakTable<int[], Kind>();

    internal static void Remember(int[] header)
    {
        if (header != null)
            kinds.GetValue(header, _ => new Kind()).Value = Native.Card;
    }

    internal static CardKind Of(int[] header)
    {
        Kind kind;
        return header != null && kinds.TryGetValue(header, out kind) ? kind.Value : Native.Card;
    }
}

/// <summary>The card kind _APPLI_START takes its text for: exactly "USB" or "USB_JOV", any
/// other text ISA.</summary>
public enum CardKind
{
    /// <summary>An ISA card: any text but "USB" and "USB_JOV".</summary>
    Isa,
    /// <summary>A USB card: the text "USB".</summary>
    Usb,
    /// <summary>A USB_JOV card: the text "USB_JOV".</summary>
    UsbJov,
}

/// <summary>Why the library would not load, asked of the system's loader directly.</summary>
static class Loading
{
    const int RTLD_NOW = 2;
    const int ERROR_MOD_NOT_FOUND = 126;
    const uint LOAD_LIBRARY_AS_DATAFILE = 2;

    [DllImport("libdl.so.2")] static extern IntPtr dlopen(string file, int mode);
    [DllImport("libdl.so.2")] static extern IntPtr dlerror();
    [DllImport("kernel32", SetLastError = true)] static extern IntPtr LoadLibraryA(string file);
    [DllImport("kernel32", SetLastError = true)] static extern IntPtr LoadLibraryExA(string file, IntPtr reserved, uint flags);
    [DllImport("kernel32")] static extern bool FreeLibrary(IntPtr module);

    /// <summary>The library's file on Linux: the name its runtime package ships (its SONAME);
    /// libkalvesta.so, the name a link uses, comes only with the development files.</summary>
    public const string UnixFile = "libkalvesta.so.3";

    [DllImport("__Internal")]
    static extern void mono_dllmap_insert(IntPtr assembly, string dll, string func, string tdll, string tfunc);

    /// <summary>Mono resolves the name "kalvesta" to libkalvesta.so; the global map it keeps for
    /// every assembly sends it to the versioned file instead, before the first call resolves it.</summary>
    public static void MapLibraryName()
    {
        if (Environment.OSVersion.Platform != PlatformID.Win32NT && Type.GetType("Mono.Runtime") != null)
            mono_dllmap_insert(IntPtr.Zero, Native.Library, null, UnixFile, null);
    }

    /// <summary>Null when the library loads; else what is missing and where it was looked for.</summary>
    public static string Problem()
    {
        return Environment.OSVersion.Platform == PlatformID.Win32NT ? WindowsProblem() : UnixProblem();
    }

    static string UnixProblem()
    {
        // The runtime looks beside the program first, then where the system's loader looks.
        string beside = System.IO.Path.Combine(AppDomain.CurrentDomain.BaseDirectory, UnixFile);
        string error = null;
        foreach (string candidate in new[] { beside, UnixFile })
        {
            if (dlopen(candidate, RTLD_NOW) != IntPtr.Zero)
                return null;
            string reason = Marshal.PtrToStringAnsi(dlerror()) ?? "";
            if (error == null || !reason.StartsWith(candidate))
                error = reason; // the most telling: a file that was found but did not load
        }
        string path = Environment.GetEnvironmentVariable("LD_LIBRARY_PATH");
        string searched = (string.IsNullOrEmpty(path) ? "LD_LIBRARY_PATH (not set)" : "LD_LIBRARY_PATH=" + path) +
                          ", the loader's cache and the system's library directories";
        if (error.Contains("libtarvion.so: cannot open"))
            return "the Kalvesta library was found, but not the board driver libtarvion.so it needs (looked in " +
                   searched + "; the virtual board's directory there runs against it)";
        if (error.Contains(UnixFile + ": cannot open"))
            return UnixFile + ", the Kalvesta library, not found (looked in " + AppDomain.CurrentDomain.BaseDirectory +
                   ", " + searched + ")";
        return "the Kalvesta library does not load: " + error;
    }

    static string WindowsProblem()
    {
        IntPtr module = LoadLibraryA("Kalvesta.dll");
        if (module != IntPtr.Zero)
            return null;
        int error = Marshal.GetLastWin32Error();
        const string searched = "the program's directory, the system directories, the current directory and PATH";
        if (error != ERROR_MOD_NOT_FOUND)
            return "Kalvesta.dll does not load: Windows error " + error;
        IntPtr file = LoadLibraryExA("Kalvesta.dll", IntPtr.Zero, LOAD_LIBRARY_AS_DATAFILE);
        if (file == IntPtr.Zero)
            return "Kalvesta.dll not found (looked in " + searched + ")";
        FreeLibrary(file);
        return "Kalvesta.dll was found, but not the board driver Tarvion.dll it needs (looked in " + searched + ")";
    }
}

/// <summary>The exports of the library, one declaration each.</summary>
public static class Native
{
    /// <summary>Resolves to Kalvesta.dll on Windows and, under mono, to libkalvesta.so.3 on Linux.</summary>
    public const string Library = "kalvesta";

    // Every call into the library holds it: one call at a time, whichever thread makes it.
    static readonly object CallLock = new object();

    /// <summary>Latin-1, refusing a character beyond it rather than sending '?'.</summary>
    public static readonly Encoding TextEncoding =
        Encoding.GetEncoding(28591, EncoderFallback.ExceptionFallback, DecoderFallback.ExceptionFallback);

    static Native()
    {
        Loading.MapLibraryName();
        // The runtime's own error names only "kalvesta": find out which file is missing,
        // the library or the board driver it needs, and say where they were looked for.
        string problem = Loading.Problem();
        if (problem != null)
            throw new DllNotFoundException(problem);
    }

    /// <summary>The text a text buffer holds, up to its terminating NUL.</summary>
    public static string Text(byte[] buffer)
    {
        if (buffer == null)
            throw new ArgumentNullException(nameof(buffer));
        int end = Array.IndexOf(buffer, (byte)0);
        return TextEncoding.GetString(buffer, 0, end < 0 ? buffer.Length : end);
    }

    /// <summary>A text as the library takes it: Latin-1 bytes and a NUL (null stays null).</summary>
    public static byte[] TextBytes(string text)
    {
        if (text == null)
            return null;
        if (text.IndexOf('\0') >= 0)
            throw new ArgumentException("the text must not hold a NUL (the library would stop there)", nameof(text));
        var bytes = new byte[TextEncoding.GetByteCount(text) + 1];
        TextEncoding.GetBytes(text, 0, text.Length, bytes, 0);
        return bytes;
    }

    // The array a count belongs to, when the count is within it: the library reads as many bytes
    // as the count says.
    static byte[] Within(byte[] data, uint count)
    {
        if (data == null)
            throw new ArgumentNullException(nameof(data));
        if (count > data.Length)
            throw new ArgumentOutOfRangeException(nameof(count), count, $"beyond the array's {data.Length} bytes");
        return data;
    }

    // Arrays and buffers the library writes into without being told their size: too short a
    // one would be written past, so it is refused before the call.
    static int[] Words(int[] result, int words)
    {
        Sizes.Hold(result, words, nameof(result));
        return result;
    }

    static byte[] ReplyBuffer(byte[] buffer)
    {
        if (buffer != null && buffer.Length < REPLY_BUFFER_BYTES)
            throw new ArgumentException($"{buffer.Length} bytes: the export writes the board's whole reply, which " +
                                        $"may be as long as REPLY_BUFFER_BYTES ({REPLY_BUFFER_BYTES})", nameof(buffer));
        return buffer;
    }

    // The board sends the bytes asked for; the library copies whatever it sends. The reply goes
    // into a buffer as long as the longest the library accepts, prefilled with the caller's
    // bytes, and as much of it as the caller's buffer holds goes back: what the board sent, and
    // the caller's own bytes where it sent none.
    static byte[] eepromReply;

    static int EepromRead(uint board, byte[] buffer, int address, int length)
    {
        if (length < 0)
            throw new ArgumentOutOfRangeException(nameof(length), length, "a length is at least 0");
        if (buffer == null)
            return Late.READ_EEPROM(board, null, address, length);
        if (buffer.Length < length)
            throw new ArgumentException($"{buffer.Length} bytes: the read asks for {length}", nameof(buffer));
        // One reply buffer for every read, made at the first: the calls hold the lock.
        var reply = eepromReply ?? (eepromReply = new byte[REPLY_BUFFER_BYTES]);
        int kept = Math.Min(buffer.Length, reply.Length);
        Buffer.BlockCopy(buffer, 0, reply, 0, kept);
        int result = Late.READ_EEPROM(board, reply, address, length);
        Buffer.BlockCopy(reply, 0, buffer, 0, kept);
        return result;
    }

    static uint LengthOf(byte[] data)
    {
        if (data == null)
            throw new ArgumentNullException(nameof(data));
        return checked((uint)data.Length);
    }

    static int card = (int)CardKind.Isa;

    /// <summary>The card kind of the process's last successful APPLI_START: the library keeps it in
    /// its one context per process, and so does the binding. ISA until a start succeeds.</summary>
    public static CardKind Card
    {
        get { return (CardKind)System.Threading.Volatile.Read(ref card); }
    }

    /// <summary>Where the virtual board learns the card kind a host starts it as (the library
    /// does not tell it), so that it says when it answers as another.</summary>
    public const string StartedAsVariable = "KALVESTA_SIM_STARTED_AS";

    // The records keep their counts where the card kind puts them: kept once per process.
    static int AppliStart(uint board, string text)
    {
        byte[] sent = TextBytes(text);
        if (text != null)
            Environment.SetEnvironmentVariable(StartedAsVariable, text);
        int result = Late.APPLI_START(board, sent);
        if (result == (int)Result.Ok)
        {
            var kind = text == "USB" ? CardKind.Usb : text == "USB_JOV" ? CardKind.UsbJov : CardKind.Isa;
            System.Threading.Volatile.Write(ref card, (int)kind);
        }
        return result;
    }

    /// <summary>A copy of the serial reply, which the library owns until the next receive or close.</summary>
    public static byte[] Copy(IntPtr reply, uint size)
    {
        if (reply == IntPtr.Zero)
            return null;
        var bytes = new byte[size];
        Marshal.Copy(reply, bytes, 0, (int)size);
        return bytes;
    }

    // The exports that take a byte list and its length, with the length taken from the list:
    // a length beyond the array would have the library read past it.
    /// <summary>_SEND_UART_COM with the byte count taken from <paramref name="bytes"/>.</summary>
    /// <param name="board">The board handle.</param>
    /// <param name="bytes">The bytes to send on the board's serial port.</param>
    /// <returns>The library's result code or the board's status.</returns>
    public static int SendUart(uint board, byte[] bytes)
    {
        return SEND_UART_COM(board, bytes, LengthOf(bytes));
    }

    /// <summary>_WRITE_EEPROM with the byte count taken from <paramref name="data"/>.</summary>
    /// <param name="board">The board handle.</param>
    /// <param name="data">The EEPROM write's bytes as the export sends them.</param>
    /// <returns>The library's result code or the board's status.</returns>
    public static int WriteEeprom(uint board, byte[] data)
    {
        return WRITE_EEPROM(board, data, LengthOf(data));
    }

    /// <summary>_WRITE_EEPROM_EXP with the byte count taken from <paramref name="data"/>.</summary>
    /// <param name="board">The board handle.</param>
    /// <param name="data">The EEPROM write's bytes as the export sends them.</param>
    /// <param name="prefix">Its bits 16-23, then its bits 0-7, are sent before the data.</param>
    /// <returns>The library's result code or the board's status.</returns>
    public static int WriteEepromExp(uint board, byte[] data, uint prefix)
    {
        return WRITE_EEPROM_EXP(board, data, prefix, LengthOf(data));
    }

    // ---- generated from src/exports.tsv by scripts/gen-exports.py: do not edit ----

    // Numeric constants of kalvesta.h.
    /// <summary>The most result words _AMPEREMETRE_RESULTATS_SHUNT writes (KALVESTA_AMPEREMETRE_RESULTATS_SHUNT_WORDS).</summary>
    public const int AMPEREMETRE_RESULTATS_SHUNT_WORDS = 9;
    /// <summary>The most result words _AMPEREMETRE_RESULTATS writes (KALVESTA_AMPEREMETRE_RESULTATS_WORDS).</summary>
    public const int AMPEREMETRE_RESULTATS_WORDS = 9;
    /// <summary>A record's whole size in bytes (KALVESTA_BLOCK_RECORD_BYTES).</summary>
    public const int BLOCK_RECORD_BYTES = 2040;
    /// <summary>A size a host allocates by (KALVESTA_BLOCK_SAMPLE_BYTES).</summary>
    public const int BLOCK_SAMPLE_BYTES = 2000;
    /// <summary>The most result words _CALIBRAGE_AMP writes (KALVESTA_CALIBRAGE_AMP_WORDS).</summary>
    public const int CALIBRAGE_AMP_WORDS = 9;
    /// <summary>The most result words _CALIBRAGE_RT writes (KALVESTA_CALIBRAGE_RT_WORDS).</summary>
    public const int CALIBRAGE_RT_WORDS = 9;
    /// <summary>The most result words _CALIBRAGE writes (KALVESTA_CALIBRAGE_WORDS).</summary>
    public const int CALIBRAGE_WORDS = 9;
    /// <summary>The most result words _CONTROL_SUPP_GND writes (KALVESTA_CONTROL_SUPP_GND_WORDS).</summary>
    public const int CONTROL_SUPP_GND_WORDS = 1;
    /// <summary>The most result words _CTN_RESULTATS_V1 writes (KALVESTA_CTN_RESULTATS_V1_WORDS).</summary>
    public const int CTN_RESULTATS_V1_WORDS = 4;
    /// <summary>A record's whole size in bytes (KALVESTA_DATA_RECORD_BYTES).</summary>
    public const int DATA_RECORD_BYTES = 4040;
    /// <summary>A size a host allocates by (KALVESTA_DATA_SAMPLE_BYTES).</summary>
    public const int DATA_SAMPLE_BYTES = 4000;
    /// <summary>The most result words _MESURE_ANAMIC writes (KALVESTA_MESURE_ANAMIC_WORDS).</summary>
    public const int MESURE_ANAMIC_WORDS = 1;
    /// <summary>The most result words _MESURE_ANA_EXT writes (KALVESTA_MESURE_ANA_EXT_WORDS).</summary>
    public const int MESURE_ANA_EXT_WORDS = 1;
    /// <summary>The most result words _MES_420MA writes (KALVESTA_MES_420MA_WORDS).</summary>
    public const int MES_420MA_WORDS = 1;
    /// <summary>The most result words _MES_DIFF_SO2 writes (KALVESTA_MES_DIFF_SO2_WORDS).</summary>
    public const int MES_DIFF_SO2_WORDS = 1;
    /// <summary>The most result words _MES_PONT_SO2 writes (KALVESTA_MES_PONT_SO2_WORDS).</summary>
    public const int MES_PONT_SO2_WORDS = 1;
    /// <summary>The most result words _MES_VBAT writes (KALVESTA_MES_VBAT_WORDS).</summary>
    public const int MES_VBAT_WORDS = 1;
    /// <summary>The most result words _OHMMETRE_RESULTATS writes (KALVESTA_OHMMETRE_RESULTATS_WORDS).</summary>
    public const int OHMMETRE_RESULTATS_WORDS = 6;
    /// <summary>The most result words _READ_MESURE_DENT writes (KALVESTA_READ_MESURE_DENT_WORDS).</summary>
    public const int READ_MESURE_DENT_WORDS = 1;
    /// <summary>The most result words _READ_PORT_MIC writes (KALVESTA_READ_PORT_MIC_WORDS).</summary>
    public const int READ_PORT_MIC_WORDS = 1;
    /// <summary>The header words at the start of every record (KALVESTA_RECORD_HEADER_WORDS).</summary>
    public const int RECORD_HEADER_WORDS = 10;
    /// <summary>The most result words _RECO_CABLES writes (KALVESTA_RECO_CABLES_WORDS).</summary>
    public const int RECO_CABLES_WORDS = 5;
    /// <summary>A size a host allocates by (KALVESTA_REPLY_BUFFER_BYTES).</summary>
    public const int REPLY_BUFFER_BYTES = 1048576;
    /// <summary>A record's whole size in bytes (KALVESTA_ROLL_RECORD_BYTES).</summary>
    public const int ROLL_RECORD_BYTES = 2040;
    /// <summary>A record's whole size in bytes (KALVESTA_ROLL_RECORD_V1V2_BYTES).</summary>
    public const int ROLL_RECORD_V1V2_BYTES = 2040;
    /// <summary>A size a host allocates by (KALVESTA_ROLL_SAMPLES).</summary>
    public const int ROLL_SAMPLES = 1000;
    /// <summary>The most result words _TEST_VBAT writes (KALVESTA_TEST_VBAT_WORDS).</summary>
    public const int TEST_VBAT_WORDS = 1;
    /// <summary>The most result words _THERMOCOUPLE_RESULTATS_V1 writes (KALVESTA_THERMOCOUPLE_RESULTATS_V1_WORDS).</summary>
    public const int THERMOCOUPLE_RESULTATS_V1_WORDS = 4;
    /// <summary>The most result words _THERMOCOUPLE_RESULTATS_V2 writes (KALVESTA_THERMOCOUPLE_RESULTATS_V2_WORDS).</summary>
    public const int THERMOCOUPLE_RESULTATS_V2_WORDS = 4;
    /// <summary>The most result words _VDIODE_RESULTATS writes (KALVESTA_VDIODE_RESULTATS_WORDS).</summary>
    public const int VDIODE_RESULTATS_WORDS = 5;
    /// <summary>The most result words _VOLTMETRE_RESULTATS writes (KALVESTA_VOLTMETRE_RESULTATS_WORDS).</summary>
    public const int VOLTMETRE_RESULTATS_WORDS = 9;
    /// <summary>The most result words _WRITE_PORT_MIC writes (KALVESTA_WRITE_PORT_MIC_WORDS).</summary>
    public const int WRITE_PORT_MIC_WORDS = 1;

    // Per export: the codes that mean success and, for a block record, the header words it
    // copies (on a USB card).
    internal static readonly Dictionary<string, ExportRow> Rows = new Dictionary<string, ExportRow> {
        { "_AMPEREMETRE_RESULTATS", new ExportRow(new[] { 0 }, 0, 0) },
        { "_AMPEREMETRE_RESULTATS_SHUNT", new ExportRow(new[] { 0 }, 0, 0) },
        { "_AMPEREMETRE_START", new ExportRow(new[] { 0 }, 0, 0) },
        { "_AMPEREMETRE_START_SHUNT", new ExportRow(new[] { 0 }, 0, 0) },
        { "_APPLI_START", new ExportRow(new[] { 0 }, 0, 0) },
        { "_AUTOTEST_RAM", new ExportRow(new[] { 1 }, 0, 0) },
        { "_CALIBRAGE", new ExportRow(new[] { 0 }, 0, 0) },
        { "_CALIBRAGE_AMP", new ExportRow(new[] { 0 }, 0, 0) },
        { "_CALIBRAGE_RT", new ExportRow(new[] { 0 }, 0, 0) },
        { "_CDE_LATCH", new ExportRow(new[] { 0 }, 0, 0) },
        { "_CDE_MUX", new ExportRow(new[] { 0 }, 0, 0) },
        { "_CDE_RELAIS", new ExportRow(new[] { 0 }, 0, 0) },
        { "_CDE_SEL_FILLE", new ExportRow(new[] { 0 }, 0, 0) },
        { "_CLEANUPMEAS", new ExportRow(new[] { 1 }, 0, 0) },
        { "_CLEAR_CALIB", new ExportRow(new[] { 0 }, 0, 0) },
        { "_CLOSEBOARD", new ExportRow(new[] { 0 }, 0, 0) },
        { "_CLOSE_UART_COM", new ExportRow(new[] { 0 }, 0, 0) },
        { "_CONTROL_SUPP_GND", new ExportRow(new[] { 0 }, 0, 0) },
        { "_CTN_RESULTATS_V1", new ExportRow(new[] { 0 }, 0, 0) },
        { "_CTN_START_V1", new ExportRow(new[] { 0 }, 0, 0) },
        { "_DOWNLOAD_APPLI", new ExportRow(new[] { 0 }, 0, 0) },
        { "_IDLE_80C166", new ExportRow(new[] { 0 }, 0, 0) },
        { "_INFO_APPLI", new ExportRow(new[] { 0 }, 0, 0) },
        { "_INFO_APPLI_ENCOURS", new ExportRow(new[] { 0 }, 0, 0) },
        { "_INFO_BOOT", new ExportRow(new[] { 0 }, 0, 0) },
        { "_IS_APPLI_DOWNLOADABLE", new ExportRow(new[] { 1 }, 0, 0) },
        { "_IS_BOOT_DOWNLOADABLE", new ExportRow(new[] { 1 }, 0, 0) },
        { "_MEMO_CALIBRAGE", new ExportRow(new[] { 0 }, 0, 0) },
        { "_MESURE_ANAMIC", new ExportRow(new[] { 0 }, 0, 0) },
        { "_MESURE_ANA_EXT", new ExportRow(new[] { 0 }, 0, 0) },
        { "_MES_420MA", new ExportRow(new[] { 0 }, 0, 0) },
        { "_MES_DIFF_SO2", new ExportRow(new[] { 0 }, 0, 0) },
        { "_MES_PONT_SO2", new ExportRow(new[] { 0 }, 0, 0) },
        { "_MES_VBAT", new ExportRow(new[] { 0 }, 0, 0) },
        { "_OFFSET_CURRENT_PROBE", new ExportRow(new[] { 0 }, 0, 0) },
        { "_OFFSET_OHM", new ExportRow(new[] { 0 }, 1, 1) },
        { "_OHMMETRE_RESULTATS", new ExportRow(new[] { 0 }, 0, 0) },
        { "_OHMMETRE_START", new ExportRow(new[] { 0 }, 0, 0) },
        { "_OPEN_UART_COM", new ExportRow(new[] { 0 }, 0, 0) },
        { "_POWER_DOWN_80C166", new ExportRow(new[] { 0 }, 0, 0) },
        { "_PROGRAM_EPLD", new ExportRow(new[] { 0 }, 0, 0) },
        { "_RAZ_MINMAX", new ExportRow(new[] { 0 }, 0, 0) },
        { "_READ_EEPROM", new ExportRow(new[] { 0 }, 0, 0) },
        { "_READ_MESURE_ALL", new ExportRow(new[] { 0 }, 2, 2) },
        { "_READ_MESURE_DENT", new ExportRow(new[] { 0 }, 0, 0) },
        { "_READ_MESURE_DIESEL", new ExportRow(new[] { 0 }, 3, 3) },
        { "_READ_PORT_MIC", new ExportRow(new[] { 0 }, 0, 0) },
        { "_READ_ROLLING_OHM", new ExportRow(new[] { 0, 44 }, 0, 0) },
        { "_READ_TRANSPONDEUR", new ExportRow(new[] { 0 }, 0, 0) },
        { "_RECEIVE_UART_COM", new ExportRow(new[] { 0 }, 0, 0) },
        { "_RECO_CABLES", new ExportRow(new[] { 0 }, 0, 0) },
        { "_RESETBOARD", new ExportRow(new[] { 0 }, 0, 0) },
        { "_ROLLING_RESULTATS", new ExportRow(new[] { 0, 44 }, 0, 0) },
        { "_ROLLING_RESULTATS_V1V2", new ExportRow(new[] { 0, 44 }, 0, 0) },
        { "_ROLLING_RESULT_MEASURE", new ExportRow(new[] { 0, 44 }, 0, 0) },
        { "_SCOPE_AMP_INIT_ACQUIS", new ExportRow(new[] { 0 }, 0, 0) },
        { "_SCOPE_AMP_INIT_ACQUIS_V1V2", new ExportRow(new[] { 0 }, 0, 0) },
        { "_SCOPE_AMP_OFFSET", new ExportRow(new[] { 0 }, 2, 2) },
        { "_SCOPE_AMP_RESULTATS", new ExportRow(new[] { 0 }, 2, 2) },
        { "_SCOPE_AMP_RESULTATS_V1V2", new ExportRow(new[] { 0 }, 4, 4) },
        { "_SCOPE_AMP_RUN", new ExportRow(new[] { 0 }, 0, 0) },
        { "_SCOPE_AMP_STOP", new ExportRow(new[] { 0 }, 0, 0) },
        { "_SCOPE_INIT_ACQUIS", new ExportRow(new[] { 0 }, 0, 0) },
        { "_SCOPE_INIT_ACQUIS_V1V2", new ExportRow(new[] { 0 }, 0, 0) },
        { "_SCOPE_RESULTATS", new ExportRow(new[] { 0 }, 2, 3) },
        { "_SCOPE_RESULTATS_V1V2", new ExportRow(new[] { 0 }, 4, 6) },
        { "_SCOPE_RESULT_MEASURE", new ExportRow(new[] { 0 }, 7, 7) },
        { "_SCOPE_RUN", new ExportRow(new[] { 0 }, 0, 0) },
        { "_SCOPE_STOP", new ExportRow(new[] { 0 }, 0, 0) },
        { "_SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2", new ExportRow(new[] { 0 }, 0, 0) },
        { "_SCOPE_VOLT_AMP_RESULTATS_V1V2", new ExportRow(new[] { 0 }, 4, 4) },
        { "_SEND_UART_COM", new ExportRow(new[] { 0 }, 0, 0) },
        { "_START_GENE_FONCTION", new ExportRow(new[] { 0 }, 0, 0) },
        { "_START_MESURE_ALL", new ExportRow(new[] { 0 }, 0, 0) },
        { "_START_MESURE_DENT", new ExportRow(new[] { 0 }, 0, 0) },
        { "_START_MESURE_DIESEL", new ExportRow(new[] { 0 }, 0, 0) },
        { "_START_ROLLING", new ExportRow(new[] { 0 }, 0, 0) },
        { "_START_ROLLING_MEASURE", new ExportRow(new[] { 0 }, 0, 0) },
        { "_START_ROLLING_OHM", new ExportRow(new[] { 0 }, 0, 0) },
        { "_START_ROLLING_V1V2", new ExportRow(new[] { 0 }, 0, 0) },
        { "_START_SCOPE_MEASURE", new ExportRow(new[] { 0 }, 0, 0) },
        { "_START_TRANSPONDEUR", new ExportRow(new[] { 0 }, 0, 0) },
        { "_STOP_GENE_FONCTION", new ExportRow(new[] { 0 }, 0, 0) },
        { "_STOP_MESURE_ALL", new ExportRow(new[] { 0 }, 0, 0) },
        { "_STOP_MESURE_DENT", new ExportRow(new[] { 0 }, 0, 0) },
        { "_STOP_MESURE_DIESEL", new ExportRow(new[] { 0 }, 0, 0) },
        { "_STOP_MULTIMETRE", new ExportRow(new[] { 0 }, 0, 0) },
        { "_TEST_VBAT", new ExportRow(new[] { 0 }, 0, 0) },
        { "_THERMOCOUPLE_RESULTATS_V1", new ExportRow(new[] { 0 }, 0, 0) },
        { "_THERMOCOUPLE_RESULTATS_V2", new ExportRow(new[] { 0 }, 0, 0) },
        { "_THERMOCOUPLE_START_V1", new ExportRow(new[] { 0 }, 0, 0) },
        { "_THERMOCOUPLE_START_V2", new ExportRow(new[] { 0 }, 0, 0) },
        { "_TRANSDUCTEUR_RESULTATS", new ExportRow(new[] { 0 }, 9, 9) },
        { "_TRANSDUCTEUR_START", new ExportRow(new[] { 0 }, 0, 0) },
        { "_VDIODE_RESULTATS", new ExportRow(new[] { 0 }, 0, 0) },
        { "_VDIODE_START", new ExportRow(new[] { 0 }, 0, 0) },
        { "_VOLTMETRE_RESULTATS", new ExportRow(new[] { 0 }, 0, 0) },
        { "_VOLTMETRE_START", new ExportRow(new[] { 0 }, 0, 0) },
        { "_WAITBOARDINIT", new ExportRow(new[] { 0 }, 0, 0) },
        { "_WRITE_EEPROM", new ExportRow(new[] { 0 }, 0, 0) },
        { "_WRITE_EEPROM_EXP", new ExportRow(new[] { 0 }, 0, 0) },
        { "_WRITE_PORT_MIC", new ExportRow(new[] { 0 }, 0, 0) },
        { "_ZERO_RELATIF", new ExportRow(new[] { 0 }, 0, 0) },
    };

    // The library's own result codes and what each means, from kalvesta.h.
    internal static readonly Dictionary<int, string> ResultMeanings = new Dictionary<int, string> {
        { 250, "bad channel or selector; nothing was sent" },
        { 253, "null pointer, or an element count out of range" },
        { 254, "failed exchange or lifecycle step, or no board" },
    };

    /// <summary>_AMPEREMETRE_RESULTATS (ordinal 1), multimeter export: sends measurement command 7 (channel 2: 8), timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2 (250 otherwise, nothing sent)</param>
    /// <param name="result">the caller's array of at least the count given; 9 words</param>
    /// <returns>Fills 9 result words; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int AMPEREMETRE_RESULTATS(uint board, int channel, int[] result)
    {
        lock (CallLock)
        {
            return Late.AMPEREMETRE_RESULTATS(board, channel, Words(result, 9));
        }
    }

    /// <summary>_AMPEREMETRE_RESULTATS_SHUNT (ordinal 2), multimeter export: sends measurement command 14, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">the caller's array of at least the count given; 9 words</param>
    /// <returns>Fills 9 result words; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int AMPEREMETRE_RESULTATS_SHUNT(uint board, int[] result)
    {
        lock (CallLock)
        {
            return Late.AMPEREMETRE_RESULTATS_SHUNT(board, Words(result, 9));
        }
    }

    /// <summary>_AMPEREMETRE_START (ordinal 3), multimeter export: sends measurement command 5 (channel 2: 6), timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2 (250 otherwise, nothing sent)</param>
    /// <param name="p1">parameter words, sent unchanged</param>
    /// <param name="p2">parameter words, sent unchanged</param>
    /// <param name="p3">parameter words, sent unchanged</param>
    /// <param name="p4">parameter words, sent unchanged</param>
    /// <param name="p5">parameter words, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int AMPEREMETRE_START(uint board, int channel, int p1, int p2, int p3, int p4, int p5)
    {
        lock (CallLock)
        {
            return Late.AMPEREMETRE_START(board, channel, p1, p2, p3, p4, p5);
        }
    }

    /// <summary>_AMPEREMETRE_START_SHUNT (ordinal 4), multimeter export: sends measurement command 13, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter words, sent unchanged</param>
    /// <param name="p2">parameter words, sent unchanged</param>
    /// <param name="p3">parameter words, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int AMPEREMETRE_START_SHUNT(uint board, int p1, int p2, int p3)
    {
        lock (CallLock)
        {
            return Late.AMPEREMETRE_START_SHUNT(board, p1, p2, p3);
        }
    }

    /// <summary>_APPLI_START (ordinal 5), lifecycle export. Initialises the board; card_kind is "USB", "USB_JOV" or anything else (ISA).</summary>
    /// <param name="board">the board handle</param>
    /// <param name="text">card_kind in kalvesta.h: text, NUL-terminated</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code; the text goes as Latin-1.</returns>
    public static int APPLI_START(uint board, string text)
    {
        lock (CallLock)
        {
            return AppliStart(board, text);
        }
    }

    /// <summary>_AUTOTEST_RAM (ordinal 6), maintenance export: sends system command 0, timeout 400 ms. Returns 1 when the board's status is 1 and the reply was fetched.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="text">parameter in kalvesta.h: may be NULL</param>
    /// <param name="buffer">result in kalvesta.h: the caller's buffer for the board's whole reply</param>
    /// <returns>Fills byte buffer: the board's whole report; returns 1 on success, else a result code; the text goes as Latin-1; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int AUTOTEST_RAM(uint board, string text, byte[] buffer)
    {
        lock (CallLock)
        {
            return Late.AUTOTEST_RAM(board, TextBytes(text), ReplyBuffer(buffer));
        }
    }

    /// <summary>_CALIBRAGE (ordinal 7), calibration export: sends measurement command 40 (channel 2: 41), timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2</param>
    /// <param name="result">9 words</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <returns>Fills 9 result words; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int CALIBRAGE(uint board, int channel, int[] result, int p1, int p2)
    {
        lock (CallLock)
        {
            return Late.CALIBRAGE(board, channel, Words(result, 9), p1, p2);
        }
    }

    /// <summary>_CALIBRAGE_AMP (ordinal 8), calibration export: sends measurement command 43, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">9 words</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <returns>Fills 9 result words; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int CALIBRAGE_AMP(uint board, int[] result, int p1, int p2)
    {
        lock (CallLock)
        {
            return Late.CALIBRAGE_AMP(board, Words(result, 9), p1, p2);
        }
    }

    /// <summary>_CALIBRAGE_RT (ordinal 9), calibration export: sends measurement command 104 (channel 2: 105), timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2</param>
    /// <param name="result">9 words</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <returns>Fills 9 result words; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int CALIBRAGE_RT(uint board, int channel, int[] result, int p1, int p2)
    {
        lock (CallLock)
        {
            return Late.CALIBRAGE_RT(board, channel, Words(result, 9), p1, p2);
        }
    }

    /// <summary>_CDE_LATCH (ordinal 10), board control export: sends measurement command 50, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int CDE_LATCH(uint board, int p1, int p2, int p3)
    {
        lock (CallLock)
        {
            return Late.CDE_LATCH(board, p1, p2, p3);
        }
    }

    /// <summary>_CDE_MUX (ordinal 11), board control export: sends measurement command 50, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <param name="p4">parameter word, sent unchanged</param>
    /// <param name="p5">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int CDE_MUX(uint board, int p1, int p2, int p3, int p4, int p5)
    {
        lock (CallLock)
        {
            return Late.CDE_MUX(board, p1, p2, p3, p4, p5);
        }
    }

    /// <summary>_CDE_RELAIS (ordinal 12), board control export: sends measurement command 49, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <param name="p4">parameter word, sent unchanged</param>
    /// <param name="p5">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int CDE_RELAIS(uint board, int p1, int p2, int p3, int p4, int p5)
    {
        lock (CallLock)
        {
            return Late.CDE_RELAIS(board, p1, p2, p3, p4, p5);
        }
    }

    /// <summary>_CDE_SEL_FILLE (ordinal 13), board control export: sends measurement command 51, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int CDE_SEL_FILLE(uint board, int p1, int p2)
    {
        lock (CallLock)
        {
            return Late.CDE_SEL_FILLE(board, p1, p2);
        }
    }

    /// <summary>_CLEANUPMEAS (ordinal 14), lifecycle export. Returns what the driver's clean-up returned.</summary>
    /// <returns>Fills none of the caller's memory; returns 1 on success, else a result code.</returns>
    public static int CLEANUPMEAS()
    {
        lock (CallLock)
        {
            return Late.CLEANUPMEAS();
        }
    }

    /// <summary>_CLEAR_CALIB (ordinal 15), calibration export: sends measurement command 70, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int CLEAR_CALIB(uint board, int p1)
    {
        lock (CallLock)
        {
            return Late.CLEAR_CALIB(board, p1);
        }
    }

    /// <summary>_CLOSEBOARD (ordinal 16), lifecycle export.</summary>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int CLOSEBOARD()
    {
        lock (CallLock)
        {
            return Late.CLOSEBOARD();
        }
    }

    /// <summary>_CLOSE_UART_COM (ordinal 17), serial export: sends system command 103, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int CLOSE_UART_COM(uint board)
    {
        lock (CallLock)
        {
            return Late.CLOSE_UART_COM(board);
        }
    }

    /// <summary>_CONTROL_SUPP_GND (ordinal 18), board control export: sends measurement command 66, timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">1 word</param>
    /// <returns>Fills 1 result word; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int CONTROL_SUPP_GND(uint board, int[] result)
    {
        lock (CallLock)
        {
            return Late.CONTROL_SUPP_GND(board, Words(result, 1));
        }
    }

    /// <summary>_CTN_RESULTATS_V1 (ordinal 19), multimeter export: sends measurement command 18, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">the caller's array of at least the count given; 4 words</param>
    /// <returns>Fills 4 result words; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int CTN_RESULTATS_V1(uint board, int[] result)
    {
        lock (CallLock)
        {
            return Late.CTN_RESULTATS_V1(board, Words(result, 4));
        }
    }

    /// <summary>_CTN_START_V1 (ordinal 20), multimeter export: sends measurement command 17, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int CTN_START_V1(uint board)
    {
        lock (CallLock)
        {
            return Late.CTN_START_V1(board);
        }
    }

    /// <summary>_DOWNLOAD_APPLI (ordinal 21), maintenance export.</summary>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int DOWNLOAD_APPLI()
    {
        lock (CallLock)
        {
            return Late.DOWNLOAD_APPLI();
        }
    }

    /// <summary>_IDLE_80C166 (ordinal 22), board control export: sends measurement command 29, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int IDLE_80C166(uint board)
    {
        lock (CallLock)
        {
            return Late.IDLE_80C166(board);
        }
    }

    /// <summary>_INFO_APPLI (ordinal 23), maintenance export: sends system command 250, timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="text">the caller's buffer for the board's whole reply</param>
    /// <returns>Fills text: the board's reply, NUL-terminated; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int INFO_APPLI(uint board, byte[] text)
    {
        lock (CallLock)
        {
            return Late.INFO_APPLI(board, ReplyBuffer(text));
        }
    }

    /// <summary>_INFO_APPLI_ENCOURS (ordinal 24), maintenance export: sends system command 255, timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="text">the caller's buffer for the board's whole reply</param>
    /// <returns>Fills text: the board's reply, NUL-terminated; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int INFO_APPLI_ENCOURS(uint board, byte[] text)
    {
        lock (CallLock)
        {
            return Late.INFO_APPLI_ENCOURS(board, ReplyBuffer(text));
        }
    }

    /// <summary>_INFO_BOOT (ordinal 25), maintenance export: sends system command 252, timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="text">the caller's buffer for the board's whole reply</param>
    /// <returns>Fills text: the board's reply, NUL-terminated; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int INFO_BOOT(uint board, byte[] text)
    {
        lock (CallLock)
        {
            return Late.INFO_BOOT(board, ReplyBuffer(text));
        }
    }

    /// <summary>_IS_APPLI_DOWNLOADABLE (ordinal 26), maintenance export.</summary>
    /// <returns>Fills none of the caller's memory; returns 1 on success, else a result code.</returns>
    public static int IS_APPLI_DOWNLOADABLE()
    {
        lock (CallLock)
        {
            return Late.IS_APPLI_DOWNLOADABLE();
        }
    }

    /// <summary>_IS_BOOT_DOWNLOADABLE (ordinal 27), maintenance export.</summary>
    /// <returns>Fills none of the caller's memory; returns 1 on success, else a result code.</returns>
    public static int IS_BOOT_DOWNLOADABLE()
    {
        lock (CallLock)
        {
            return Late.IS_BOOT_DOWNLOADABLE();
        }
    }

    /// <summary>_MEMO_CALIBRAGE (ordinal 28), calibration export: sends measurement command 42, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int MEMO_CALIBRAGE(uint board)
    {
        lock (CallLock)
        {
            return Late.MEMO_CALIBRAGE(board);
        }
    }

    /// <summary>_MESURE_ANAMIC (ordinal 29), auxiliary export: sends measurement command 48, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">1 word</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <returns>Fills 1 result word; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int MESURE_ANAMIC(uint board, int[] result, int p1)
    {
        lock (CallLock)
        {
            return Late.MESURE_ANAMIC(board, Words(result, 1), p1);
        }
    }

    /// <summary>_MESURE_ANA_EXT (ordinal 30), auxiliary export: sends measurement command 99, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">1 word</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <returns>Fills 1 result word; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int MESURE_ANA_EXT(uint board, int[] result, int p1)
    {
        lock (CallLock)
        {
            return Late.MESURE_ANA_EXT(board, Words(result, 1), p1);
        }
    }

    /// <summary>_MES_420MA (ordinal 31), auxiliary export: sends measurement command 52, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">1 word</param>
    /// <returns>Fills 1 result word; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int MES_420MA(uint board, int[] result)
    {
        lock (CallLock)
        {
            return Late.MES_420MA(board, Words(result, 1));
        }
    }

    /// <summary>_MES_DIFF_SO2 (ordinal 32), auxiliary export: sends measurement command 55, timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">1 word</param>
    /// <returns>Fills 1 result word; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int MES_DIFF_SO2(uint board, int[] result)
    {
        lock (CallLock)
        {
            return Late.MES_DIFF_SO2(board, Words(result, 1));
        }
    }

    /// <summary>_MES_PONT_SO2 (ordinal 33), auxiliary export: sends measurement command 54, timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">1 word</param>
    /// <returns>Fills 1 result word; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int MES_PONT_SO2(uint board, int[] result)
    {
        lock (CallLock)
        {
            return Late.MES_PONT_SO2(board, Words(result, 1));
        }
    }

    /// <summary>_MES_VBAT (ordinal 34), auxiliary export: sends measurement command 53, timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">1 word</param>
    /// <returns>Fills 1 result word; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int MES_VBAT(uint board, int[] result)
    {
        lock (CallLock)
        {
            return Late.MES_VBAT(board, Words(result, 1));
        }
    }

    /// <summary>_OFFSET_CURRENT_PROBE (ordinal 35), calibration export: sends measurement command 81 (channel 2: 82), timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int OFFSET_CURRENT_PROBE(uint board, int channel)
    {
        lock (CallLock)
        {
            return Late.OFFSET_CURRENT_PROBE(board, channel);
        }
    }

    /// <summary>_OFFSET_OHM (ordinal 36), calibration export: sends measurement command 85, timeout 20000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="record">1 header word</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <returns>Fills block record: 1 header word, 2000 sample bytes; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int OFFSET_OHM(uint board, ref KalvestaBlockRecord record, int p1)
    {
        lock (CallLock)
        {
            record.Check();
            return Late.OFFSET_OHM(board, ref record, p1);
        }
    }

    /// <summary>_OHMMETRE_RESULTATS (ordinal 37), multimeter export: sends measurement command 10, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">the caller's array of at least the count given; 6 words</param>
    /// <returns>Fills 6 result words; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int OHMMETRE_RESULTATS(uint board, int[] result)
    {
        lock (CallLock)
        {
            return Late.OHMMETRE_RESULTATS(board, Words(result, 6));
        }
    }

    /// <summary>_OHMMETRE_START (ordinal 38), multimeter export: sends measurement command 9, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter words, sent unchanged</param>
    /// <param name="p2">parameter words, sent unchanged</param>
    /// <param name="p3">parameter words, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int OHMMETRE_START(uint board, int p1, int p2, int p3)
    {
        lock (CallLock)
        {
            return Late.OHMMETRE_START(board, p1, p2, p3);
        }
    }

    /// <summary>_OPEN_UART_COM (ordinal 39), serial export: sends system command 100, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">setting in kalvesta.h: parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int OPEN_UART_COM(uint board, int p1)
    {
        lock (CallLock)
        {
            return Late.OPEN_UART_COM(board, p1);
        }
    }

    /// <summary>_POWER_DOWN_80C166 (ordinal 40), board control export: sends measurement command 30, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int POWER_DOWN_80C166(uint board)
    {
        lock (CallLock)
        {
            return Late.POWER_DOWN_80C166(board);
        }
    }

    /// <summary>_PROGRAM_EPLD (ordinal 41), maintenance export.</summary>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int PROGRAM_EPLD()
    {
        lock (CallLock)
        {
            return Late.PROGRAM_EPLD();
        }
    }

    /// <summary>_RAZ_MINMAX (ordinal 42), multimeter export: sends measurement command 19 (channel 2: 20), timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2 (250 otherwise, nothing sent)</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int RAZ_MINMAX(uint board, int channel)
    {
        lock (CallLock)
        {
            return Late.RAZ_MINMAX(board, channel);
        }
    }

    /// <summary>_READ_EEPROM (ordinal 43), maintenance export: sends system command 9, timeout 400 ms. Sends the low bytes of address and length: where the EEPROM read starts and how many bytes it takes.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="buffer">destination in kalvesta.h: the caller's buffer for the board's whole reply</param>
    /// <param name="p1">address in kalvesta.h: parameter word, sent unchanged</param>
    /// <param name="p2">length in kalvesta.h: parameter word, sent unchanged</param>
    /// <returns>Fills byte buffer: the EEPROM bytes the board sends; returns 0 on success, else a result code; a buffer shorter than the length asked for is refused (ArgumentException).</returns>
    public static int READ_EEPROM(uint board, byte[] buffer, int p1, int p2)
    {
        lock (CallLock)
        {
            return EepromRead(board, buffer, p1, p2);
        }
    }

    /// <summary>_READ_MESURE_ALL (ordinal 44), auxiliary export: sends measurement command 78, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="record">2 header words</param>
    /// <returns>Fills block record: 2 header words, 2000 sample bytes; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int READ_MESURE_ALL(uint board, ref KalvestaBlockRecord record)
    {
        lock (CallLock)
        {
            record.Check();
            return Late.READ_MESURE_ALL(board, ref record);
        }
    }

    /// <summary>_READ_MESURE_DENT (ordinal 45), auxiliary export: sends measurement command 75, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">1 word</param>
    /// <returns>Fills 1 result word; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int READ_MESURE_DENT(uint board, int[] result)
    {
        lock (CallLock)
        {
            return Late.READ_MESURE_DENT(board, Words(result, 1));
        }
    }

    /// <summary>_READ_MESURE_DIESEL (ordinal 46), auxiliary export: sends measurement command 69, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="record">3 header words</param>
    /// <returns>Fills block record: 3 header words, 2000 sample bytes; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int READ_MESURE_DIESEL(uint board, ref KalvestaBlockRecord record)
    {
        lock (CallLock)
        {
            record.Check();
            return Late.READ_MESURE_DIESEL(board, ref record);
        }
    }

    /// <summary>_READ_PORT_MIC (ordinal 47), board control export: sends measurement command 96, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">1 word</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <returns>Fills 1 result word; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int READ_PORT_MIC(uint board, int[] result, int p1)
    {
        lock (CallLock)
        {
            return Late.READ_PORT_MIC(board, Words(result, 1), p1);
        }
    }

    /// <summary>_READ_ROLLING_OHM (ordinal 48), rolling export: sends measurement command 73, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="record">the caller's rolling record</param>
    /// <returns>Fills rolling record: 9 header words (10 on USB_JOV), 1000 samples; returns 0 or 44 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int READ_ROLLING_OHM(uint board, ref KalvestaRollRecord record)
    {
        lock (CallLock)
        {
            record.Check();
            int result = Late.READ_ROLLING_OHM(board, ref record);
            record.Read();
            return result;
        }
    }

    /// <summary>_READ_TRANSPONDEUR (ordinal 49), auxiliary export: sends measurement command 84, timeout 60000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="record">1 header word</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <returns>Fills data record: 1 header word, 4000 sample bytes; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int READ_TRANSPONDEUR(uint board, ref KalvestaDataRecord record, int p1)
    {
        lock (CallLock)
        {
            record.Check();
            return Late.READ_TRANSPONDEUR(board, ref record, p1);
        }
    }

    /// <summary>_RECEIVE_UART_COM (ordinal 50), serial export: sends system command 102, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="reply">receives the library's reply buffer</param>
    /// <param name="size">receives that buffer's size</param>
    /// <returns>Fills reply pointer and size: a buffer the library owns until the next receive or close; returns 0 on success, else a result code.</returns>
    public static int RECEIVE_UART_COM(uint board, out IntPtr reply, out uint size)
    {
        lock (CallLock)
        {
            return Late.RECEIVE_UART_COM(board, out reply, out size);
        }
    }

    /// <summary>_RECO_CABLES (ordinal 51), auxiliary export: sends measurement command 25, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">5 words on USB, else 4</param>
    /// <returns>Fills 4 result words (5 on USB); returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int RECO_CABLES(uint board, int[] result)
    {
        lock (CallLock)
        {
            return Late.RECO_CABLES(board, Words(result, 5));
        }
    }

    /// <summary>_RESETBOARD (ordinal 52), lifecycle export.</summary>
    /// <param name="board">the board handle</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int RESETBOARD(uint board)
    {
        lock (CallLock)
        {
            return Late.RESETBOARD(board);
        }
    }

    /// <summary>_ROLLING_RESULTATS (ordinal 53), rolling export: sends measurement command 62 (channel 2: 63), timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2</param>
    /// <param name="record">the caller's rolling record</param>
    /// <returns>Fills rolling record: 9 header words (10 on USB_JOV), 1000 samples; returns 0 or 44 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int ROLLING_RESULTATS(uint board, int channel, ref KalvestaRollRecord record)
    {
        lock (CallLock)
        {
            record.Check();
            int result = Late.ROLLING_RESULTATS(board, channel, ref record);
            record.Read();
            return result;
        }
    }

    /// <summary>_ROLLING_RESULTATS_V1V2 (ordinal 54), rolling export: sends measurement command 65, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="record">the caller's two-channel rolling record</param>
    /// <returns>Fills two-channel rolling record: 9 header words (10 on USB_JOV), 500 samples a channel; returns 0 or 44 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int ROLLING_RESULTATS_V1V2(uint board, ref KalvestaRollRecordV1V2 record)
    {
        lock (CallLock)
        {
            record.Check();
            int result = Late.ROLLING_RESULTATS_V1V2(board, ref record);
            record.Read();
            return result;
        }
    }

    /// <summary>_ROLLING_RESULT_MEASURE (ordinal 55), rolling export: sends measurement command 113, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="record">the caller's two-channel rolling record</param>
    /// <returns>Fills two-channel rolling record: 9 header words (10 on USB_JOV), 500 samples a channel; returns 0 or 44 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int ROLLING_RESULT_MEASURE(uint board, ref KalvestaRollRecordV1V2 record)
    {
        lock (CallLock)
        {
            record.Check();
            int result = Late.ROLLING_RESULT_MEASURE(board, ref record);
            record.Read();
            return result;
        }
    }

    /// <summary>_SCOPE_AMP_INIT_ACQUIS (ordinal 56), oscilloscope export: sends measurement command 86 (channel 2: 87), timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <param name="p4">parameter word, sent unchanged</param>
    /// <param name="p5">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int SCOPE_AMP_INIT_ACQUIS(uint board, int channel, int p1, int p2, int p3, int p4, int p5)
    {
        lock (CallLock)
        {
            return Late.SCOPE_AMP_INIT_ACQUIS(board, channel, p1, p2, p3, p4, p5);
        }
    }

    /// <summary>_SCOPE_AMP_INIT_ACQUIS_V1V2 (ordinal 57), oscilloscope export: sends measurement command 88, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <param name="p4">parameter word, sent unchanged</param>
    /// <param name="p5">parameter word, sent unchanged</param>
    /// <param name="p6">parameter word, sent unchanged</param>
    /// <param name="p7">parameter word, sent unchanged</param>
    /// <param name="p8">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int SCOPE_AMP_INIT_ACQUIS_V1V2(uint board, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8)
    {
        lock (CallLock)
        {
            return Late.SCOPE_AMP_INIT_ACQUIS_V1V2(board, p1, p2, p3, p4, p5, p6, p7, p8);
        }
    }

    /// <summary>_SCOPE_AMP_OFFSET (ordinal 58), oscilloscope export: sends measurement command 94 (channel 2: 95), timeout 60000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2</param>
    /// <param name="record">2 header words</param>
    /// <returns>Fills block record: 2 header words, 2000 sample bytes; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int SCOPE_AMP_OFFSET(uint board, int channel, ref KalvestaBlockRecord record)
    {
        lock (CallLock)
        {
            record.Check();
            return Late.SCOPE_AMP_OFFSET(board, channel, ref record);
        }
    }

    /// <summary>_SCOPE_AMP_RESULTATS (ordinal 59), oscilloscope export: sends measurement command 91 (channel 2: 92), timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2</param>
    /// <param name="record">2 header words</param>
    /// <returns>Fills block record: 2 header words, 2000 sample bytes; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int SCOPE_AMP_RESULTATS(uint board, int channel, ref KalvestaBlockRecord record)
    {
        lock (CallLock)
        {
            record.Check();
            return Late.SCOPE_AMP_RESULTATS(board, channel, ref record);
        }
    }

    /// <summary>_SCOPE_AMP_RESULTATS_V1V2 (ordinal 60), oscilloscope export: sends measurement command 93, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="record">4 header words</param>
    /// <returns>Fills block record: 4 header words, channel 1 then channel 2 in the 2000 sample bytes; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int SCOPE_AMP_RESULTATS_V1V2(uint board, ref KalvestaBlockRecord record)
    {
        lock (CallLock)
        {
            record.Check();
            return Late.SCOPE_AMP_RESULTATS_V1V2(board, ref record);
        }
    }

    /// <summary>_SCOPE_AMP_RUN (ordinal 61), oscilloscope export: sends measurement command 89, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="selector">0, 1 or 2, sent as the only parameter word (250 above 2)</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int SCOPE_AMP_RUN(uint board, uint selector)
    {
        lock (CallLock)
        {
            return Late.SCOPE_AMP_RUN(board, selector);
        }
    }

    /// <summary>_SCOPE_AMP_STOP (ordinal 62), oscilloscope export: sends measurement command 90, timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="selector">0, 1 or 2, sent as the only parameter word (250 above 2)</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int SCOPE_AMP_STOP(uint board, uint selector)
    {
        lock (CallLock)
        {
            return Late.SCOPE_AMP_STOP(board, selector);
        }
    }

    /// <summary>_SCOPE_INIT_ACQUIS (ordinal 63), oscilloscope export: sends measurement command 32 (channel 2: 33), timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <param name="p4">parameter word, sent unchanged</param>
    /// <param name="p5">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int SCOPE_INIT_ACQUIS(uint board, int channel, int p1, int p2, int p3, int p4, int p5)
    {
        lock (CallLock)
        {
            return Late.SCOPE_INIT_ACQUIS(board, channel, p1, p2, p3, p4, p5);
        }
    }

    /// <summary>_SCOPE_INIT_ACQUIS_V1V2 (ordinal 64), oscilloscope export: sends measurement command 34, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <param name="p4">parameter word, sent unchanged</param>
    /// <param name="p5">parameter word, sent unchanged</param>
    /// <param name="p6">parameter word, sent unchanged</param>
    /// <param name="p7">parameter word, sent unchanged</param>
    /// <param name="p8">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int SCOPE_INIT_ACQUIS_V1V2(uint board, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8)
    {
        lock (CallLock)
        {
            return Late.SCOPE_INIT_ACQUIS_V1V2(board, p1, p2, p3, p4, p5, p6, p7, p8);
        }
    }

    /// <summary>_SCOPE_RESULTATS (ordinal 65), oscilloscope export: sends measurement command 37 (channel 2: 38), timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2</param>
    /// <param name="record">3 header words on USB, else 2</param>
    /// <returns>Fills block record: 2 header words (3 on USB), 2000 sample bytes; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int SCOPE_RESULTATS(uint board, int channel, ref KalvestaBlockRecord record)
    {
        lock (CallLock)
        {
            record.Check();
            return Late.SCOPE_RESULTATS(board, channel, ref record);
        }
    }

    /// <summary>_SCOPE_RESULTATS_V1V2 (ordinal 66), oscilloscope export: sends measurement command 39, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="record">6 header words on USB, else 4</param>
    /// <returns>Fills block record: 4 header words (6 on USB), channel 1 then channel 2 in the 2000 sample bytes; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int SCOPE_RESULTATS_V1V2(uint board, ref KalvestaBlockRecord record)
    {
        lock (CallLock)
        {
            record.Check();
            return Late.SCOPE_RESULTATS_V1V2(board, ref record);
        }
    }

    /// <summary>_SCOPE_RESULT_MEASURE (ordinal 67), oscilloscope export: sends measurement command 129, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="record">7 header words</param>
    /// <returns>Fills block record: 7 header words, 2000 sample bytes; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int SCOPE_RESULT_MEASURE(uint board, ref KalvestaBlockRecord record)
    {
        lock (CallLock)
        {
            record.Check();
            return Late.SCOPE_RESULT_MEASURE(board, ref record);
        }
    }

    /// <summary>_SCOPE_RUN (ordinal 68), oscilloscope export: sends measurement command 35, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="selector">0, 1 or 2, sent as the only parameter word (250 above 2)</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int SCOPE_RUN(uint board, uint selector)
    {
        lock (CallLock)
        {
            return Late.SCOPE_RUN(board, selector);
        }
    }

    /// <summary>_SCOPE_STOP (ordinal 69), oscilloscope export: sends measurement command 36, timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="selector">0, 1 or 2, sent as the only parameter word (250 above 2)</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int SCOPE_STOP(uint board, uint selector)
    {
        lock (CallLock)
        {
            return Late.SCOPE_STOP(board, selector);
        }
    }

    /// <summary>_SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2 (ordinal 70), oscilloscope export: sends measurement command 96, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <param name="p4">parameter word, sent unchanged</param>
    /// <param name="p5">parameter word, sent unchanged</param>
    /// <param name="p6">parameter word, sent unchanged</param>
    /// <param name="p7">parameter word, sent unchanged</param>
    /// <param name="p8">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2(uint board, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8)
    {
        lock (CallLock)
        {
            return Late.SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2(board, p1, p2, p3, p4, p5, p6, p7, p8);
        }
    }

    /// <summary>_SCOPE_VOLT_AMP_RESULTATS_V1V2 (ordinal 71), oscilloscope export: sends measurement command 97, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="record">4 header words</param>
    /// <returns>Fills block record: 4 header words, channel 1 then channel 2 in the 2000 sample bytes; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int SCOPE_VOLT_AMP_RESULTATS_V1V2(uint board, ref KalvestaBlockRecord record)
    {
        lock (CallLock)
        {
            record.Check();
            return Late.SCOPE_VOLT_AMP_RESULTATS_V1V2(board, ref record);
        }
    }

    /// <summary>_SEND_UART_COM (ordinal 72), serial export: sends system command 101, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="data">bytes in kalvesta.h: the bytes to send</param>
    /// <param name="count">how many bytes of the byte list</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code; a count beyond the array's length is refused (ArgumentOutOfRangeException).</returns>
    public static int SEND_UART_COM(uint board, byte[] data, uint count)
    {
        lock (CallLock)
        {
            return Late.SEND_UART_COM(board, Within(data, count), count);
        }
    }

    /// <summary>_START_GENE_FONCTION (ordinal 73), board control export: sends measurement command 56, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <param name="p4">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int START_GENE_FONCTION(uint board, int p1, int p2, int p3, int p4)
    {
        lock (CallLock)
        {
            return Late.START_GENE_FONCTION(board, p1, p2, p3, p4);
        }
    }

    /// <summary>_START_MESURE_ALL (ordinal 74), auxiliary export: sends measurement command 77, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int START_MESURE_ALL(uint board, int p1, int p2, int p3)
    {
        lock (CallLock)
        {
            return Late.START_MESURE_ALL(board, p1, p2, p3);
        }
    }

    /// <summary>_START_MESURE_DENT (ordinal 75), auxiliary export: sends measurement command 74, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int START_MESURE_DENT(uint board, int p1, int p2, int p3)
    {
        lock (CallLock)
        {
            return Late.START_MESURE_DENT(board, p1, p2, p3);
        }
    }

    /// <summary>_START_MESURE_DIESEL (ordinal 76), auxiliary export: sends measurement command 67, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int START_MESURE_DIESEL(uint board)
    {
        lock (CallLock)
        {
            return Late.START_MESURE_DIESEL(board);
        }
    }

    /// <summary>_START_ROLLING (ordinal 77), rolling export: sends measurement command 60 (channel 2: 61), timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int START_ROLLING(uint board, int channel, int p1, int p2, int p3)
    {
        lock (CallLock)
        {
            return Late.START_ROLLING(board, channel, p1, p2, p3);
        }
    }

    /// <summary>_START_ROLLING_MEASURE (ordinal 78), rolling export: sends measurement command 112, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <param name="p4">parameter word, sent unchanged</param>
    /// <param name="p5">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int START_ROLLING_MEASURE(uint board, int p1, int p2, int p3, int p4, int p5)
    {
        lock (CallLock)
        {
            return Late.START_ROLLING_MEASURE(board, p1, p2, p3, p4, p5);
        }
    }

    /// <summary>_START_ROLLING_OHM (ordinal 79), rolling export: sends measurement command 72, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int START_ROLLING_OHM(uint board, int p1, int p2, int p3)
    {
        lock (CallLock)
        {
            return Late.START_ROLLING_OHM(board, p1, p2, p3);
        }
    }

    /// <summary>_START_ROLLING_V1V2 (ordinal 80), rolling export: sends measurement command 64, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <param name="p4">parameter word, sent unchanged</param>
    /// <param name="p5">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int START_ROLLING_V1V2(uint board, int p1, int p2, int p3, int p4, int p5)
    {
        lock (CallLock)
        {
            return Late.START_ROLLING_V1V2(board, p1, p2, p3, p4, p5);
        }
    }

    /// <summary>_START_SCOPE_MEASURE (ordinal 81), oscilloscope export: sends measurement command 128, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <param name="p4">parameter word, sent unchanged</param>
    /// <param name="p5">parameter word, sent unchanged</param>
    /// <param name="p6">parameter word, sent unchanged</param>
    /// <param name="p7">parameter word, sent unchanged</param>
    /// <param name="p8">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int START_SCOPE_MEASURE(uint board, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8)
    {
        lock (CallLock)
        {
            return Late.START_SCOPE_MEASURE(board, p1, p2, p3, p4, p5, p6, p7, p8);
        }
    }

    /// <summary>_START_TRANSPONDEUR (ordinal 82), auxiliary export: sends measurement command 83, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <param name="p3">parameter word, sent unchanged</param>
    /// <param name="p4">parameter word, sent unchanged</param>
    /// <param name="p5">parameter word, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int START_TRANSPONDEUR(uint board, int p1, int p2, int p3, int p4, int p5)
    {
        lock (CallLock)
        {
            return Late.START_TRANSPONDEUR(board, p1, p2, p3, p4, p5);
        }
    }

    /// <summary>_STOP_GENE_FONCTION (ordinal 83), board control export: sends measurement command 57, timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int STOP_GENE_FONCTION(uint board)
    {
        lock (CallLock)
        {
            return Late.STOP_GENE_FONCTION(board);
        }
    }

    /// <summary>_STOP_MESURE_ALL (ordinal 84), auxiliary export: sends measurement command 79, timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int STOP_MESURE_ALL(uint board)
    {
        lock (CallLock)
        {
            return Late.STOP_MESURE_ALL(board);
        }
    }

    /// <summary>_STOP_MESURE_DENT (ordinal 85), auxiliary export: sends measurement command 76, timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int STOP_MESURE_DENT(uint board)
    {
        lock (CallLock)
        {
            return Late.STOP_MESURE_DENT(board);
        }
    }

    /// <summary>_STOP_MESURE_DIESEL (ordinal 86), auxiliary export: sends measurement command 68, timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int STOP_MESURE_DIESEL(uint board)
    {
        lock (CallLock)
        {
            return Late.STOP_MESURE_DIESEL(board);
        }
    }

    /// <summary>_STOP_MULTIMETRE (ordinal 87), multimeter export: sends measurement command 23 (channel 2: 24), timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2 (250 otherwise, nothing sent)</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int STOP_MULTIMETRE(uint board, int channel)
    {
        lock (CallLock)
        {
            return Late.STOP_MULTIMETRE(board, channel);
        }
    }

    /// <summary>_TEST_VBAT (ordinal 88), auxiliary export: sends measurement command 53, timeout 2000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">1 word</param>
    /// <returns>Fills 1 result word; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int TEST_VBAT(uint board, int[] result)
    {
        lock (CallLock)
        {
            return Late.TEST_VBAT(board, Words(result, 1));
        }
    }

    /// <summary>_THERMOCOUPLE_RESULTATS_V1 (ordinal 89), multimeter export: sends measurement command 15, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">the caller's array of at least the count given; 4 words</param>
    /// <returns>Fills 4 result words; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int THERMOCOUPLE_RESULTATS_V1(uint board, int[] result)
    {
        lock (CallLock)
        {
            return Late.THERMOCOUPLE_RESULTATS_V1(board, Words(result, 4));
        }
    }

    /// <summary>_THERMOCOUPLE_RESULTATS_V2 (ordinal 90), multimeter export: sends measurement command 16, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">the caller's array of at least the count given; 4 words</param>
    /// <returns>Fills 4 result words; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int THERMOCOUPLE_RESULTATS_V2(uint board, int[] result)
    {
        lock (CallLock)
        {
            return Late.THERMOCOUPLE_RESULTATS_V2(board, Words(result, 4));
        }
    }

    /// <summary>_THERMOCOUPLE_START_V1 (ordinal 91), multimeter export: sends measurement command 13, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int THERMOCOUPLE_START_V1(uint board)
    {
        lock (CallLock)
        {
            return Late.THERMOCOUPLE_START_V1(board);
        }
    }

    /// <summary>_THERMOCOUPLE_START_V2 (ordinal 92), multimeter export: sends measurement command 14, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int THERMOCOUPLE_START_V2(uint board)
    {
        lock (CallLock)
        {
            return Late.THERMOCOUPLE_START_V2(board);
        }
    }

    /// <summary>_TRANSDUCTEUR_RESULTATS (ordinal 93), multimeter export: sends measurement command 83, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="record">9 header words</param>
    /// <returns>Fills block record: 9 header words, 2000 sample bytes; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int TRANSDUCTEUR_RESULTATS(uint board, ref KalvestaBlockRecord record)
    {
        lock (CallLock)
        {
            record.Check();
            return Late.TRANSDUCTEUR_RESULTATS(board, ref record);
        }
    }

    /// <summary>_TRANSDUCTEUR_START (ordinal 94), multimeter export: sends measurement command 80, timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter words, sent unchanged</param>
    /// <param name="p2">parameter words, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int TRANSDUCTEUR_START(uint board, int p1, int p2)
    {
        lock (CallLock)
        {
            return Late.TRANSDUCTEUR_START(board, p1, p2);
        }
    }

    /// <summary>_VDIODE_RESULTATS (ordinal 95), multimeter export: sends measurement command 12, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">the caller's array of at least the count given; 5 words</param>
    /// <returns>Fills 5 result words; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int VDIODE_RESULTATS(uint board, int[] result)
    {
        lock (CallLock)
        {
            return Late.VDIODE_RESULTATS(board, Words(result, 5));
        }
    }

    /// <summary>_VDIODE_START (ordinal 96), multimeter export: sends measurement command 11, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="p1">parameter words, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int VDIODE_START(uint board, int p1)
    {
        lock (CallLock)
        {
            return Late.VDIODE_START(board, p1);
        }
    }

    /// <summary>_VOLTMETRE_RESULTATS (ordinal 97), multimeter export: sends measurement command 3 (channel 2: 4), timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2 (250 otherwise, nothing sent)</param>
    /// <param name="result">the caller's array of at least the count given; 9 words</param>
    /// <returns>Fills 9 result words; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int VOLTMETRE_RESULTATS(uint board, int channel, int[] result)
    {
        lock (CallLock)
        {
            return Late.VOLTMETRE_RESULTATS(board, channel, Words(result, 9));
        }
    }

    /// <summary>_VOLTMETRE_START (ordinal 98), multimeter export: sends measurement command 1 (channel 2: 2), timeout 10000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2 (250 otherwise, nothing sent)</param>
    /// <param name="p1">parameter words, sent unchanged</param>
    /// <param name="p2">parameter words, sent unchanged</param>
    /// <param name="p3">parameter words, sent unchanged</param>
    /// <param name="p4">parameter words, sent unchanged</param>
    /// <param name="p5">parameter words, sent unchanged</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int VOLTMETRE_START(uint board, int channel, int p1, int p2, int p3, int p4, int p5)
    {
        lock (CallLock)
        {
            return Late.VOLTMETRE_START(board, channel, p1, p2, p3, p4, p5);
        }
    }

    /// <summary>_WAITBOARDINIT (ordinal 99), lifecycle export. Reads KALVESTA.INI, loads and enumerates the board drivers. first and second go to the driver unchanged; driver_count receives the number of drivers found.</summary>
    /// <param name="p1">first in kalvesta.h: value</param>
    /// <param name="p2">second in kalvesta.h: value</param>
    /// <param name="driverCount">driver_count in kalvesta.h: receives the number of drivers found</param>
    /// <returns>Fills the number of drivers found; returns 0 on success, else a result code.</returns>
    public static int WAITBOARDINIT(uint p1, uint p2, out uint driverCount)
    {
        lock (CallLock)
        {
            return Late.WAITBOARDINIT(p1, p2, out driverCount);
        }
    }

    /// <summary>_WRITE_EEPROM (ordinal 100), maintenance export: sends system command 8, timeout 400 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="data">the bytes to send</param>
    /// <param name="count">size in kalvesta.h: how many bytes of the byte list</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code; a count beyond the array's length is refused (ArgumentOutOfRangeException).</returns>
    public static int WRITE_EEPROM(uint board, byte[] data, uint count)
    {
        lock (CallLock)
        {
            return Late.WRITE_EEPROM(board, Within(data, count), count);
        }
    }

    /// <summary>_WRITE_EEPROM_EXP (ordinal 101), maintenance export: sends system command 12, timeout 400 ms. Sends bits 16-23 of prefix, bits 0-7 of prefix, then length bytes of data.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="data">the bytes to send</param>
    /// <param name="p1">prefix in kalvesta.h: value</param>
    /// <param name="count">length in kalvesta.h: how many bytes of the byte list</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code; a count beyond the array's length is refused (ArgumentOutOfRangeException).</returns>
    public static int WRITE_EEPROM_EXP(uint board, byte[] data, uint p1, uint count)
    {
        lock (CallLock)
        {
            return Late.WRITE_EEPROM_EXP(board, Within(data, count), p1, count);
        }
    }

    /// <summary>_WRITE_PORT_MIC (ordinal 102), board control export: sends measurement command 97, timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="result">1 word</param>
    /// <param name="p1">parameter word, sent unchanged</param>
    /// <param name="p2">parameter word, sent unchanged</param>
    /// <returns>Fills 1 result word; returns 0 on success, else a result code; an array shorter than what the export writes is refused (ArgumentException).</returns>
    public static int WRITE_PORT_MIC(uint board, int[] result, int p1, int p2)
    {
        lock (CallLock)
        {
            return Late.WRITE_PORT_MIC(board, Words(result, 1), p1, p2);
        }
    }

    /// <summary>_ZERO_RELATIF (ordinal 103), multimeter export: sends measurement command 21 (channel 2: 22), timeout 5000 ms.</summary>
    /// <param name="board">the board handle</param>
    /// <param name="channel">voie in kalvesta.h: channel, 1 or 2 (250 otherwise, nothing sent)</param>
    /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
    public static int ZERO_RELATIF(uint board, int channel)
    {
        lock (CallLock)
        {
            return Late.ZERO_RELATIF(board, channel);
        }
    }

    // Every call into the library is made from a method of its own, compiled at its first
    // call: by then the static constructor has mapped the library's name (Loading), which
    // mono reads when it compiles a method that calls a raw declaration.
    static class Late
    {
        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int AMPEREMETRE_RESULTATS(uint board, int channel, [Out] int[] result) { return Raw.AMPEREMETRE_RESULTATS(board, channel, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int AMPEREMETRE_RESULTATS_SHUNT(uint board, [Out] int[] result) { return Raw.AMPEREMETRE_RESULTATS_SHUNT(board, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int AMPEREMETRE_START(uint board, int channel, int p1, int p2, int p3, int p4, int p5) { return Raw.AMPEREMETRE_START(board, channel, p1, p2, p3, p4, p5); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int AMPEREMETRE_START_SHUNT(uint board, int p1, int p2, int p3) { return Raw.AMPEREMETRE_START_SHUNT(board, p1, p2, p3); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int APPLI_START(uint board, [In] byte[] text) { return Raw.APPLI_START(board, text); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int AUTOTEST_RAM(uint board, [In] byte[] text, [Out] byte[] buffer) { return Raw.AUTOTEST_RAM(board, text, buffer); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int CALIBRAGE(uint board, int channel, [Out] int[] result, int p1, int p2) { return Raw.CALIBRAGE(board, channel, result, p1, p2); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int CALIBRAGE_AMP(uint board, [Out] int[] result, int p1, int p2) { return Raw.CALIBRAGE_AMP(board, result, p1, p2); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int CALIBRAGE_RT(uint board, int channel, [Out] int[] result, int p1, int p2) { return Raw.CALIBRAGE_RT(board, channel, result, p1, p2); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int CDE_LATCH(uint board, int p1, int p2, int p3) { return Raw.CDE_LATCH(board, p1, p2, p3); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int CDE_MUX(uint board, int p1, int p2, int p3, int p4, int p5) { return Raw.CDE_MUX(board, p1, p2, p3, p4, p5); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int CDE_RELAIS(uint board, int p1, int p2, int p3, int p4, int p5) { return Raw.CDE_RELAIS(board, p1, p2, p3, p4, p5); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int CDE_SEL_FILLE(uint board, int p1, int p2) { return Raw.CDE_SEL_FILLE(board, p1, p2); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int CLEANUPMEAS() { return Raw.CLEANUPMEAS(); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int CLEAR_CALIB(uint board, int p1) { return Raw.CLEAR_CALIB(board, p1); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int CLOSEBOARD() { return Raw.CLOSEBOARD(); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int CLOSE_UART_COM(uint board) { return Raw.CLOSE_UART_COM(board); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int CONTROL_SUPP_GND(uint board, [Out] int[] result) { return Raw.CONTROL_SUPP_GND(board, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int CTN_RESULTATS_V1(uint board, [Out] int[] result) { return Raw.CTN_RESULTATS_V1(board, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int CTN_START_V1(uint board) { return Raw.CTN_START_V1(board); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int DOWNLOAD_APPLI() { return Raw.DOWNLOAD_APPLI(); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int IDLE_80C166(uint board) { return Raw.IDLE_80C166(board); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int INFO_APPLI(uint board, [Out] byte[] text) { return Raw.INFO_APPLI(board, text); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int INFO_APPLI_ENCOURS(uint board, [Out] byte[] text) { return Raw.INFO_APPLI_ENCOURS(board, text); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int INFO_BOOT(uint board, [Out] byte[] text) { return Raw.INFO_BOOT(board, text); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int IS_APPLI_DOWNLOADABLE() { return Raw.IS_APPLI_DOWNLOADABLE(); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int IS_BOOT_DOWNLOADABLE() { return Raw.IS_BOOT_DOWNLOADABLE(); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int MEMO_CALIBRAGE(uint board) { return Raw.MEMO_CALIBRAGE(board); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int MESURE_ANAMIC(uint board, [Out] int[] result, int p1) { return Raw.MESURE_ANAMIC(board, result, p1); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int MESURE_ANA_EXT(uint board, [Out] int[] result, int p1) { return Raw.MESURE_ANA_EXT(board, result, p1); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int MES_420MA(uint board, [Out] int[] result) { return Raw.MES_420MA(board, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int MES_DIFF_SO2(uint board, [Out] int[] result) { return Raw.MES_DIFF_SO2(board, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int MES_PONT_SO2(uint board, [Out] int[] result) { return Raw.MES_PONT_SO2(board, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int MES_VBAT(uint board, [Out] int[] result) { return Raw.MES_VBAT(board, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int OFFSET_CURRENT_PROBE(uint board, int channel) { return Raw.OFFSET_CURRENT_PROBE(board, channel); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int OFFSET_OHM(uint board, ref KalvestaBlockRecord record, int p1) { return Raw.OFFSET_OHM(board, ref record, p1); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int OHMMETRE_RESULTATS(uint board, [Out] int[] result) { return Raw.OHMMETRE_RESULTATS(board, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int OHMMETRE_START(uint board, int p1, int p2, int p3) { return Raw.OHMMETRE_START(board, p1, p2, p3); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int OPEN_UART_COM(uint board, int p1) { return Raw.OPEN_UART_COM(board, p1); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int POWER_DOWN_80C166(uint board) { return Raw.POWER_DOWN_80C166(board); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int PROGRAM_EPLD() { return Raw.PROGRAM_EPLD(); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int RAZ_MINMAX(uint board, int channel) { return Raw.RAZ_MINMAX(board, channel); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int READ_EEPROM(uint board, [Out] byte[] buffer, int p1, int p2) { return Raw.READ_EEPROM(board, buffer, p1, p2); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int READ_MESURE_ALL(uint board, ref KalvestaBlockRecord record) { return Raw.READ_MESURE_ALL(board, ref record); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int READ_MESURE_DENT(uint board, [Out] int[] result) { return Raw.READ_MESURE_DENT(board, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int READ_MESURE_DIESEL(uint board, ref KalvestaBlockRecord record) { return Raw.READ_MESURE_DIESEL(board, ref record); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int READ_PORT_MIC(uint board, [Out] int[] result, int p1) { return Raw.READ_PORT_MIC(board, result, p1); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int READ_ROLLING_OHM(uint board, ref KalvestaRollRecord record) { return Raw.READ_ROLLING_OHM(board, ref record); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int READ_TRANSPONDEUR(uint board, ref KalvestaDataRecord record, int p1) { return Raw.READ_TRANSPONDEUR(board, ref record, p1); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int RECEIVE_UART_COM(uint board, out IntPtr reply, out uint size) { return Raw.RECEIVE_UART_COM(board, out reply, out size); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int RECO_CABLES(uint board, [Out] int[] result) { return Raw.RECO_CABLES(board, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int RESETBOARD(uint board) { return Raw.RESETBOARD(board); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int ROLLING_RESULTATS(uint board, int channel, ref KalvestaRollRecord record) { return Raw.ROLLING_RESULTATS(board, channel, ref record); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int ROLLING_RESULTATS_V1V2(uint board, ref KalvestaRollRecordV1V2 record) { return Raw.ROLLING_RESULTATS_V1V2(board, ref record); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int ROLLING_RESULT_MEASURE(uint board, ref KalvestaRollRecordV1V2 record) { return Raw.ROLLING_RESULT_MEASURE(board, ref record); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_AMP_INIT_ACQUIS(uint board, int channel, int p1, int p2, int p3, int p4, int p5) { return Raw.SCOPE_AMP_INIT_ACQUIS(board, channel, p1, p2, p3, p4, p5); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_AMP_INIT_ACQUIS_V1V2(uint board, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8) { return Raw.SCOPE_AMP_INIT_ACQUIS_V1V2(board, p1, p2, p3, p4, p5, p6, p7, p8); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_AMP_OFFSET(uint board, int channel, ref KalvestaBlockRecord record) { return Raw.SCOPE_AMP_OFFSET(board, channel, ref record); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_AMP_RESULTATS(uint board, int channel, ref KalvestaBlockRecord record) { return Raw.SCOPE_AMP_RESULTATS(board, channel, ref record); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_AMP_RESULTATS_V1V2(uint board, ref KalvestaBlockRecord record) { return Raw.SCOPE_AMP_RESULTATS_V1V2(board, ref record); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_AMP_RUN(uint board, uint selector) { return Raw.SCOPE_AMP_RUN(board, selector); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_AMP_STOP(uint board, uint selector) { return Raw.SCOPE_AMP_STOP(board, selector); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_INIT_ACQUIS(uint board, int channel, int p1, int p2, int p3, int p4, int p5) { return Raw.SCOPE_INIT_ACQUIS(board, channel, p1, p2, p3, p4, p5); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_INIT_ACQUIS_V1V2(uint board, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8) { return Raw.SCOPE_INIT_ACQUIS_V1V2(board, p1, p2, p3, p4, p5, p6, p7, p8); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_RESULTATS(uint board, int channel, ref KalvestaBlockRecord record) { return Raw.SCOPE_RESULTATS(board, channel, ref record); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_RESULTATS_V1V2(uint board, ref KalvestaBlockRecord record) { return Raw.SCOPE_RESULTATS_V1V2(board, ref record); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_RESULT_MEASURE(uint board, ref KalvestaBlockRecord record) { return Raw.SCOPE_RESULT_MEASURE(board, ref record); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_RUN(uint board, uint selector) { return Raw.SCOPE_RUN(board, selector); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_STOP(uint board, uint selector) { return Raw.SCOPE_STOP(board, selector); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2(uint board, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8) { return Raw.SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2(board, p1, p2, p3, p4, p5, p6, p7, p8); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SCOPE_VOLT_AMP_RESULTATS_V1V2(uint board, ref KalvestaBlockRecord record) { return Raw.SCOPE_VOLT_AMP_RESULTATS_V1V2(board, ref record); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int SEND_UART_COM(uint board, [In] byte[] data, uint count) { return Raw.SEND_UART_COM(board, data, count); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int START_GENE_FONCTION(uint board, int p1, int p2, int p3, int p4) { return Raw.START_GENE_FONCTION(board, p1, p2, p3, p4); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int START_MESURE_ALL(uint board, int p1, int p2, int p3) { return Raw.START_MESURE_ALL(board, p1, p2, p3); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int START_MESURE_DENT(uint board, int p1, int p2, int p3) { return Raw.START_MESURE_DENT(board, p1, p2, p3); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int START_MESURE_DIESEL(uint board) { return Raw.START_MESURE_DIESEL(board); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int START_ROLLING(uint board, int channel, int p1, int p2, int p3) { return Raw.START_ROLLING(board, channel, p1, p2, p3); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int START_ROLLING_MEASURE(uint board, int p1, int p2, int p3, int p4, int p5) { return Raw.START_ROLLING_MEASURE(board, p1, p2, p3, p4, p5); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int START_ROLLING_OHM(uint board, int p1, int p2, int p3) { return Raw.START_ROLLING_OHM(board, p1, p2, p3); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int START_ROLLING_V1V2(uint board, int p1, int p2, int p3, int p4, int p5) { return Raw.START_ROLLING_V1V2(board, p1, p2, p3, p4, p5); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int START_SCOPE_MEASURE(uint board, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8) { return Raw.START_SCOPE_MEASURE(board, p1, p2, p3, p4, p5, p6, p7, p8); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int START_TRANSPONDEUR(uint board, int p1, int p2, int p3, int p4, int p5) { return Raw.START_TRANSPONDEUR(board, p1, p2, p3, p4, p5); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int STOP_GENE_FONCTION(uint board) { return Raw.STOP_GENE_FONCTION(board); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int STOP_MESURE_ALL(uint board) { return Raw.STOP_MESURE_ALL(board); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int STOP_MESURE_DENT(uint board) { return Raw.STOP_MESURE_DENT(board); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int STOP_MESURE_DIESEL(uint board) { return Raw.STOP_MESURE_DIESEL(board); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int STOP_MULTIMETRE(uint board, int channel) { return Raw.STOP_MULTIMETRE(board, channel); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int TEST_VBAT(uint board, [Out] int[] result) { return Raw.TEST_VBAT(board, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int THERMOCOUPLE_RESULTATS_V1(uint board, [Out] int[] result) { return Raw.THERMOCOUPLE_RESULTATS_V1(board, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int THERMOCOUPLE_RESULTATS_V2(uint board, [Out] int[] result) { return Raw.THERMOCOUPLE_RESULTATS_V2(board, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int THERMOCOUPLE_START_V1(uint board) { return Raw.THERMOCOUPLE_START_V1(board); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int THERMOCOUPLE_START_V2(uint board) { return Raw.THERMOCOUPLE_START_V2(board); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int TRANSDUCTEUR_RESULTATS(uint board, ref KalvestaBlockRecord record) { return Raw.TRANSDUCTEUR_RESULTATS(board, ref record); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int TRANSDUCTEUR_START(uint board, int p1, int p2) { return Raw.TRANSDUCTEUR_START(board, p1, p2); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int VDIODE_RESULTATS(uint board, [Out] int[] result) { return Raw.VDIODE_RESULTATS(board, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int VDIODE_START(uint board, int p1) { return Raw.VDIODE_START(board, p1); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int VOLTMETRE_RESULTATS(uint board, int channel, [Out] int[] result) { return Raw.VOLTMETRE_RESULTATS(board, channel, result); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int VOLTMETRE_START(uint board, int channel, int p1, int p2, int p3, int p4, int p5) { return Raw.VOLTMETRE_START(board, channel, p1, p2, p3, p4, p5); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int WAITBOARDINIT(uint p1, uint p2, out uint driverCount) { return Raw.WAITBOARDINIT(p1, p2, out driverCount); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int WRITE_EEPROM(uint board, [In] byte[] data, uint count) { return Raw.WRITE_EEPROM(board, data, count); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int WRITE_EEPROM_EXP(uint board, [In] byte[] data, uint p1, uint count) { return Raw.WRITE_EEPROM_EXP(board, data, p1, count); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int WRITE_PORT_MIC(uint board, [Out] int[] result, int p1, int p2) { return Raw.WRITE_PORT_MIC(board, result, p1, p2); }

        [MethodImpl(MethodImplOptions.NoInlining)]
        internal static int ZERO_RELATIF(uint board, int channel) { return Raw.ZERO_RELATIF(board, channel); }
    }

    // The raw declarations.
    static class Raw
    {
        /// <summary>_AMPEREMETRE_RESULTATS (ordinal 1), multimeter export: sends measurement command 7 (channel 2: 8), timeout 10000 ms.</summary>
        /// <returns>Fills 9 result words; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_AMPEREMETRE_RESULTATS", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int AMPEREMETRE_RESULTATS(uint board, int channel, [Out] int[] result);

        /// <summary>_AMPEREMETRE_RESULTATS_SHUNT (ordinal 2), multimeter export: sends measurement command 14, timeout 10000 ms.</summary>
        /// <returns>Fills 9 result words; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_AMPEREMETRE_RESULTATS_SHUNT", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int AMPEREMETRE_RESULTATS_SHUNT(uint board, [Out] int[] result);

        /// <summary>_AMPEREMETRE_START (ordinal 3), multimeter export: sends measurement command 5 (channel 2: 6), timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_AMPEREMETRE_START", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int AMPEREMETRE_START(uint board, int channel, int p1, int p2, int p3, int p4, int p5);

        /// <summary>_AMPEREMETRE_START_SHUNT (ordinal 4), multimeter export: sends measurement command 13, timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_AMPEREMETRE_START_SHUNT", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int AMPEREMETRE_START_SHUNT(uint board, int p1, int p2, int p3);

        /// <summary>_APPLI_START (ordinal 5), lifecycle export. Initialises the board; card_kind is "USB", "USB_JOV" or anything else (ISA).</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_APPLI_START", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int APPLI_START(uint board, [In] byte[] text);

        /// <summary>_AUTOTEST_RAM (ordinal 6), maintenance export: sends system command 0, timeout 400 ms. Returns 1 when the board's status is 1 and the reply was fetched.</summary>
        /// <returns>Fills byte buffer: the board's whole report; returns 1 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_AUTOTEST_RAM", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int AUTOTEST_RAM(uint board, [In] byte[] text, [Out] byte[] buffer);

        /// <summary>_CALIBRAGE (ordinal 7), calibration export: sends measurement command 40 (channel 2: 41), timeout 5000 ms.</summary>
        /// <returns>Fills 9 result words; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_CALIBRAGE", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int CALIBRAGE(uint board, int channel, [Out] int[] result, int p1, int p2);

        /// <summary>_CALIBRAGE_AMP (ordinal 8), calibration export: sends measurement command 43, timeout 5000 ms.</summary>
        /// <returns>Fills 9 result words; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_CALIBRAGE_AMP", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int CALIBRAGE_AMP(uint board, [Out] int[] result, int p1, int p2);

        /// <summary>_CALIBRAGE_RT (ordinal 9), calibration export: sends measurement command 104 (channel 2: 105), timeout 5000 ms.</summary>
        /// <returns>Fills 9 result words; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_CALIBRAGE_RT", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int CALIBRAGE_RT(uint board, int channel, [Out] int[] result, int p1, int p2);

        /// <summary>_CDE_LATCH (ordinal 10), board control export: sends measurement command 50, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_CDE_LATCH", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int CDE_LATCH(uint board, int p1, int p2, int p3);

        /// <summary>_CDE_MUX (ordinal 11), board control export: sends measurement command 50, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_CDE_MUX", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int CDE_MUX(uint board, int p1, int p2, int p3, int p4, int p5);

        /// <summary>_CDE_RELAIS (ordinal 12), board control export: sends measurement command 49, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_CDE_RELAIS", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int CDE_RELAIS(uint board, int p1, int p2, int p3, int p4, int p5);

        /// <summary>_CDE_SEL_FILLE (ordinal 13), board control export: sends measurement command 51, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_CDE_SEL_FILLE", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int CDE_SEL_FILLE(uint board, int p1, int p2);

        /// <summary>_CLEANUPMEAS (ordinal 14), lifecycle export. Returns what the driver's clean-up returned.</summary>
        /// <returns>Fills none of the caller's memory; returns 1 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_CLEANUPMEAS", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int CLEANUPMEAS();

        /// <summary>_CLEAR_CALIB (ordinal 15), calibration export: sends measurement command 70, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_CLEAR_CALIB", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int CLEAR_CALIB(uint board, int p1);

        /// <summary>_CLOSEBOARD (ordinal 16), lifecycle export.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_CLOSEBOARD", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int CLOSEBOARD();

        /// <summary>_CLOSE_UART_COM (ordinal 17), serial export: sends system command 103, timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_CLOSE_UART_COM", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int CLOSE_UART_COM(uint board);

        /// <summary>_CONTROL_SUPP_GND (ordinal 18), board control export: sends measurement command 66, timeout 2000 ms.</summary>
        /// <returns>Fills 1 result word; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_CONTROL_SUPP_GND", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int CONTROL_SUPP_GND(uint board, [Out] int[] result);

        /// <summary>_CTN_RESULTATS_V1 (ordinal 19), multimeter export: sends measurement command 18, timeout 5000 ms.</summary>
        /// <returns>Fills 4 result words; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_CTN_RESULTATS_V1", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int CTN_RESULTATS_V1(uint board, [Out] int[] result);

        /// <summary>_CTN_START_V1 (ordinal 20), multimeter export: sends measurement command 17, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_CTN_START_V1", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int CTN_START_V1(uint board);

        /// <summary>_DOWNLOAD_APPLI (ordinal 21), maintenance export.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_DOWNLOAD_APPLI", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int DOWNLOAD_APPLI();

        /// <summary>_IDLE_80C166 (ordinal 22), board control export: sends measurement command 29, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_IDLE_80C166", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int IDLE_80C166(uint board);

        /// <summary>_INFO_APPLI (ordinal 23), maintenance export: sends system command 250, timeout 2000 ms.</summary>
        /// <returns>Fills text: the board's reply, NUL-terminated; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_INFO_APPLI", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int INFO_APPLI(uint board, [Out] byte[] text);

        /// <summary>_INFO_APPLI_ENCOURS (ordinal 24), maintenance export: sends system command 255, timeout 2000 ms.</summary>
        /// <returns>Fills text: the board's reply, NUL-terminated; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_INFO_APPLI_ENCOURS", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int INFO_APPLI_ENCOURS(uint board, [Out] byte[] text);

        /// <summary>_INFO_BOOT (ordinal 25), maintenance export: sends system command 252, timeout 2000 ms.</summary>
        /// <returns>Fills text: the board's reply, NUL-terminated; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_INFO_BOOT", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int INFO_BOOT(uint board, [Out] byte[] text);

        /// <summary>_IS_APPLI_DOWNLOADABLE (ordinal 26), maintenance export.</summary>
        /// <returns>Fills none of the caller's memory; returns 1 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_IS_APPLI_DOWNLOADABLE", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int IS_APPLI_DOWNLOADABLE();

        /// <summary>_IS_BOOT_DOWNLOADABLE (ordinal 27), maintenance export.</summary>
        /// <returns>Fills none of the caller's memory; returns 1 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_IS_BOOT_DOWNLOADABLE", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int IS_BOOT_DOWNLOADABLE();

        /// <summary>_MEMO_CALIBRAGE (ordinal 28), calibration export: sends measurement command 42, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_MEMO_CALIBRAGE", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int MEMO_CALIBRAGE(uint board);

        /// <summary>_MESURE_ANAMIC (ordinal 29), auxiliary export: sends measurement command 48, timeout 5000 ms.</summary>
        /// <returns>Fills 1 result word; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_MESURE_ANAMIC", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int MESURE_ANAMIC(uint board, [Out] int[] result, int p1);

        /// <summary>_MESURE_ANA_EXT (ordinal 30), auxiliary export: sends measurement command 99, timeout 5000 ms.</summary>
        /// <returns>Fills 1 result word; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_MESURE_ANA_EXT", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int MESURE_ANA_EXT(uint board, [Out] int[] result, int p1);

        /// <summary>_MES_420MA (ordinal 31), auxiliary export: sends measurement command 52, timeout 5000 ms.</summary>
        /// <returns>Fills 1 result word; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_MES_420MA", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int MES_420MA(uint board, [Out] int[] result);

        /// <summary>_MES_DIFF_SO2 (ordinal 32), auxiliary export: sends measurement command 55, timeout 2000 ms.</summary>
        /// <returns>Fills 1 result word; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_MES_DIFF_SO2", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int MES_DIFF_SO2(uint board, [Out] int[] result);

        /// <summary>_MES_PONT_SO2 (ordinal 33), auxiliary export: sends measurement command 54, timeout 2000 ms.</summary>
        /// <returns>Fills 1 result word; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_MES_PONT_SO2", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int MES_PONT_SO2(uint board, [Out] int[] result);

        /// <summary>_MES_VBAT (ordinal 34), auxiliary export: sends measurement command 53, timeout 2000 ms.</summary>
        /// <returns>Fills 1 result word; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_MES_VBAT", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int MES_VBAT(uint board, [Out] int[] result);

        /// <summary>_OFFSET_CURRENT_PROBE (ordinal 35), calibration export: sends measurement command 81 (channel 2: 82), timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_OFFSET_CURRENT_PROBE", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int OFFSET_CURRENT_PROBE(uint board, int channel);

        /// <summary>_OFFSET_OHM (ordinal 36), calibration export: sends measurement command 85, timeout 20000 ms.</summary>
        /// <returns>Fills block record: 1 header word, 2000 sample bytes; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_OFFSET_OHM", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int OFFSET_OHM(uint board, ref KalvestaBlockRecord record, int p1);

        /// <summary>_OHMMETRE_RESULTATS (ordinal 37), multimeter export: sends measurement command 10, timeout 10000 ms.</summary>
        /// <returns>Fills 6 result words; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_OHMMETRE_RESULTATS", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int OHMMETRE_RESULTATS(uint board, [Out] int[] result);

        /// <summary>_OHMMETRE_START (ordinal 38), multimeter export: sends measurement command 9, timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_OHMMETRE_START", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int OHMMETRE_START(uint board, int p1, int p2, int p3);

        /// <summary>_OPEN_UART_COM (ordinal 39), serial export: sends system command 100, timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_OPEN_UART_COM", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int OPEN_UART_COM(uint board, int p1);

        /// <summary>_POWER_DOWN_80C166 (ordinal 40), board control export: sends measurement command 30, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_POWER_DOWN_80C166", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int POWER_DOWN_80C166(uint board);

        /// <summary>_PROGRAM_EPLD (ordinal 41), maintenance export.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_PROGRAM_EPLD", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int PROGRAM_EPLD();

        /// <summary>_RAZ_MINMAX (ordinal 42), multimeter export: sends measurement command 19 (channel 2: 20), timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_RAZ_MINMAX", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int RAZ_MINMAX(uint board, int channel);

        /// <summary>_READ_EEPROM (ordinal 43), maintenance export: sends system command 9, timeout 400 ms. Sends the low bytes of address and length: where the EEPROM read starts and how many bytes it takes.</summary>
        /// <returns>Fills byte buffer: the EEPROM bytes the board sends; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_READ_EEPROM", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int READ_EEPROM(uint board, [Out] byte[] buffer, int p1, int p2);

        /// <summary>_READ_MESURE_ALL (ordinal 44), auxiliary export: sends measurement command 78, timeout 5000 ms.</summary>
        /// <returns>Fills block record: 2 header words, 2000 sample bytes; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_READ_MESURE_ALL", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int READ_MESURE_ALL(uint board, ref KalvestaBlockRecord record);

        /// <summary>_READ_MESURE_DENT (ordinal 45), auxiliary export: sends measurement command 75, timeout 5000 ms.</summary>
        /// <returns>Fills 1 result word; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_READ_MESURE_DENT", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int READ_MESURE_DENT(uint board, [Out] int[] result);

        /// <summary>_READ_MESURE_DIESEL (ordinal 46), auxiliary export: sends measurement command 69, timeout 5000 ms.</summary>
        /// <returns>Fills block record: 3 header words, 2000 sample bytes; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_READ_MESURE_DIESEL", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int READ_MESURE_DIESEL(uint board, ref KalvestaBlockRecord record);

        /// <summary>_READ_PORT_MIC (ordinal 47), board control export: sends measurement command 96, timeout 5000 ms.</summary>
        /// <returns>Fills 1 result word; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_READ_PORT_MIC", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int READ_PORT_MIC(uint board, [Out] int[] result, int p1);

        /// <summary>_READ_ROLLING_OHM (ordinal 48), rolling export: sends measurement command 73, timeout 5000 ms.</summary>
        /// <returns>Fills rolling record: 9 header words (10 on USB_JOV), 1000 samples; returns 0 or 44 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_READ_ROLLING_OHM", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int READ_ROLLING_OHM(uint board, ref KalvestaRollRecord record);

        /// <summary>_READ_TRANSPONDEUR (ordinal 49), auxiliary export: sends measurement command 84, timeout 60000 ms.</summary>
        /// <returns>Fills data record: 1 header word, 4000 sample bytes; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_READ_TRANSPONDEUR", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int READ_TRANSPONDEUR(uint board, ref KalvestaDataRecord record, int p1);

        /// <summary>_RECEIVE_UART_COM (ordinal 50), serial export: sends system command 102, timeout 10000 ms.</summary>
        /// <returns>Fills reply pointer and size: a buffer the library owns until the next receive or close; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_RECEIVE_UART_COM", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int RECEIVE_UART_COM(uint board, out IntPtr reply, out uint size);

        /// <summary>_RECO_CABLES (ordinal 51), auxiliary export: sends measurement command 25, timeout 5000 ms.</summary>
        /// <returns>Fills 4 result words (5 on USB); returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_RECO_CABLES", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int RECO_CABLES(uint board, [Out] int[] result);

        /// <summary>_RESETBOARD (ordinal 52), lifecycle export.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_RESETBOARD", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int RESETBOARD(uint board);

        /// <summary>_ROLLING_RESULTATS (ordinal 53), rolling export: sends measurement command 62 (channel 2: 63), timeout 5000 ms.</summary>
        /// <returns>Fills rolling record: 9 header words (10 on USB_JOV), 1000 samples; returns 0 or 44 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_ROLLING_RESULTATS", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int ROLLING_RESULTATS(uint board, int channel, ref KalvestaRollRecord record);

        /// <summary>_ROLLING_RESULTATS_V1V2 (ordinal 54), rolling export: sends measurement command 65, timeout 5000 ms.</summary>
        /// <returns>Fills two-channel rolling record: 9 header words (10 on USB_JOV), 500 samples a channel; returns 0 or 44 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_ROLLING_RESULTATS_V1V2", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int ROLLING_RESULTATS_V1V2(uint board, ref KalvestaRollRecordV1V2 record);

        /// <summary>_ROLLING_RESULT_MEASURE (ordinal 55), rolling export: sends measurement command 113, timeout 10000 ms.</summary>
        /// <returns>Fills two-channel rolling record: 9 header words (10 on USB_JOV), 500 samples a channel; returns 0 or 44 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_ROLLING_RESULT_MEASURE", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int ROLLING_RESULT_MEASURE(uint board, ref KalvestaRollRecordV1V2 record);

        /// <summary>_SCOPE_AMP_INIT_ACQUIS (ordinal 56), oscilloscope export: sends measurement command 86 (channel 2: 87), timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_AMP_INIT_ACQUIS", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_AMP_INIT_ACQUIS(uint board, int channel, int p1, int p2, int p3, int p4, int p5);

        /// <summary>_SCOPE_AMP_INIT_ACQUIS_V1V2 (ordinal 57), oscilloscope export: sends measurement command 88, timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_AMP_INIT_ACQUIS_V1V2", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_AMP_INIT_ACQUIS_V1V2(uint board, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8);

        /// <summary>_SCOPE_AMP_OFFSET (ordinal 58), oscilloscope export: sends measurement command 94 (channel 2: 95), timeout 60000 ms.</summary>
        /// <returns>Fills block record: 2 header words, 2000 sample bytes; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_AMP_OFFSET", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_AMP_OFFSET(uint board, int channel, ref KalvestaBlockRecord record);

        /// <summary>_SCOPE_AMP_RESULTATS (ordinal 59), oscilloscope export: sends measurement command 91 (channel 2: 92), timeout 10000 ms.</summary>
        /// <returns>Fills block record: 2 header words, 2000 sample bytes; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_AMP_RESULTATS", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_AMP_RESULTATS(uint board, int channel, ref KalvestaBlockRecord record);

        /// <summary>_SCOPE_AMP_RESULTATS_V1V2 (ordinal 60), oscilloscope export: sends measurement command 93, timeout 10000 ms.</summary>
        /// <returns>Fills block record: 4 header words, channel 1 then channel 2 in the 2000 sample bytes; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_AMP_RESULTATS_V1V2", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_AMP_RESULTATS_V1V2(uint board, ref KalvestaBlockRecord record);

        /// <summary>_SCOPE_AMP_RUN (ordinal 61), oscilloscope export: sends measurement command 89, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_AMP_RUN", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_AMP_RUN(uint board, uint selector);

        /// <summary>_SCOPE_AMP_STOP (ordinal 62), oscilloscope export: sends measurement command 90, timeout 2000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_AMP_STOP", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_AMP_STOP(uint board, uint selector);

        /// <summary>_SCOPE_INIT_ACQUIS (ordinal 63), oscilloscope export: sends measurement command 32 (channel 2: 33), timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_INIT_ACQUIS", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_INIT_ACQUIS(uint board, int channel, int p1, int p2, int p3, int p4, int p5);

        /// <summary>_SCOPE_INIT_ACQUIS_V1V2 (ordinal 64), oscilloscope export: sends measurement command 34, timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_INIT_ACQUIS_V1V2", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_INIT_ACQUIS_V1V2(uint board, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8);

        /// <summary>_SCOPE_RESULTATS (ordinal 65), oscilloscope export: sends measurement command 37 (channel 2: 38), timeout 10000 ms.</summary>
        /// <returns>Fills block record: 2 header words (3 on USB), 2000 sample bytes; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_RESULTATS", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_RESULTATS(uint board, int channel, ref KalvestaBlockRecord record);

        /// <summary>_SCOPE_RESULTATS_V1V2 (ordinal 66), oscilloscope export: sends measurement command 39, timeout 10000 ms.</summary>
        /// <returns>Fills block record: 4 header words (6 on USB), channel 1 then channel 2 in the 2000 sample bytes; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_RESULTATS_V1V2", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_RESULTATS_V1V2(uint board, ref KalvestaBlockRecord record);

        /// <summary>_SCOPE_RESULT_MEASURE (ordinal 67), oscilloscope export: sends measurement command 129, timeout 10000 ms.</summary>
        /// <returns>Fills block record: 7 header words, 2000 sample bytes; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_RESULT_MEASURE", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_RESULT_MEASURE(uint board, ref KalvestaBlockRecord record);

        /// <summary>_SCOPE_RUN (ordinal 68), oscilloscope export: sends measurement command 35, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_RUN", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_RUN(uint board, uint selector);

        /// <summary>_SCOPE_STOP (ordinal 69), oscilloscope export: sends measurement command 36, timeout 2000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_STOP", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_STOP(uint board, uint selector);

        /// <summary>_SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2 (ordinal 70), oscilloscope export: sends measurement command 96, timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_VOLT_AMP_INIT_ACQUIS_V1V2(uint board, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8);

        /// <summary>_SCOPE_VOLT_AMP_RESULTATS_V1V2 (ordinal 71), oscilloscope export: sends measurement command 97, timeout 10000 ms.</summary>
        /// <returns>Fills block record: 4 header words, channel 1 then channel 2 in the 2000 sample bytes; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SCOPE_VOLT_AMP_RESULTATS_V1V2", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SCOPE_VOLT_AMP_RESULTATS_V1V2(uint board, ref KalvestaBlockRecord record);

        /// <summary>_SEND_UART_COM (ordinal 72), serial export: sends system command 101, timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_SEND_UART_COM", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int SEND_UART_COM(uint board, [In] byte[] data, uint count);

        /// <summary>_START_GENE_FONCTION (ordinal 73), board control export: sends measurement command 56, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_START_GENE_FONCTION", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int START_GENE_FONCTION(uint board, int p1, int p2, int p3, int p4);

        /// <summary>_START_MESURE_ALL (ordinal 74), auxiliary export: sends measurement command 77, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_START_MESURE_ALL", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int START_MESURE_ALL(uint board, int p1, int p2, int p3);

        /// <summary>_START_MESURE_DENT (ordinal 75), auxiliary export: sends measurement command 74, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_START_MESURE_DENT", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int START_MESURE_DENT(uint board, int p1, int p2, int p3);

        /// <summary>_START_MESURE_DIESEL (ordinal 76), auxiliary export: sends measurement command 67, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_START_MESURE_DIESEL", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int START_MESURE_DIESEL(uint board);

        /// <summary>_START_ROLLING (ordinal 77), rolling export: sends measurement command 60 (channel 2: 61), timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_START_ROLLING", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int START_ROLLING(uint board, int channel, int p1, int p2, int p3);

        /// <summary>_START_ROLLING_MEASURE (ordinal 78), rolling export: sends measurement command 112, timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_START_ROLLING_MEASURE", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int START_ROLLING_MEASURE(uint board, int p1, int p2, int p3, int p4, int p5);

        /// <summary>_START_ROLLING_OHM (ordinal 79), rolling export: sends measurement command 72, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_START_ROLLING_OHM", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int START_ROLLING_OHM(uint board, int p1, int p2, int p3);

        /// <summary>_START_ROLLING_V1V2 (ordinal 80), rolling export: sends measurement command 64, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_START_ROLLING_V1V2", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int START_ROLLING_V1V2(uint board, int p1, int p2, int p3, int p4, int p5);

        /// <summary>_START_SCOPE_MEASURE (ordinal 81), oscilloscope export: sends measurement command 128, timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_START_SCOPE_MEASURE", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int START_SCOPE_MEASURE(uint board, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8);

        /// <summary>_START_TRANSPONDEUR (ordinal 82), auxiliary export: sends measurement command 83, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_START_TRANSPONDEUR", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int START_TRANSPONDEUR(uint board, int p1, int p2, int p3, int p4, int p5);

        /// <summary>_STOP_GENE_FONCTION (ordinal 83), board control export: sends measurement command 57, timeout 2000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_STOP_GENE_FONCTION", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int STOP_GENE_FONCTION(uint board);

        /// <summary>_STOP_MESURE_ALL (ordinal 84), auxiliary export: sends measurement command 79, timeout 2000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_STOP_MESURE_ALL", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int STOP_MESURE_ALL(uint board);

        /// <summary>_STOP_MESURE_DENT (ordinal 85), auxiliary export: sends measurement command 76, timeout 2000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_STOP_MESURE_DENT", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int STOP_MESURE_DENT(uint board);

        /// <summary>_STOP_MESURE_DIESEL (ordinal 86), auxiliary export: sends measurement command 68, timeout 2000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_STOP_MESURE_DIESEL", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int STOP_MESURE_DIESEL(uint board);

        /// <summary>_STOP_MULTIMETRE (ordinal 87), multimeter export: sends measurement command 23 (channel 2: 24), timeout 2000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_STOP_MULTIMETRE", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int STOP_MULTIMETRE(uint board, int channel);

        /// <summary>_TEST_VBAT (ordinal 88), auxiliary export: sends measurement command 53, timeout 2000 ms.</summary>
        /// <returns>Fills 1 result word; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_TEST_VBAT", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int TEST_VBAT(uint board, [Out] int[] result);

        /// <summary>_THERMOCOUPLE_RESULTATS_V1 (ordinal 89), multimeter export: sends measurement command 15, timeout 5000 ms.</summary>
        /// <returns>Fills 4 result words; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_THERMOCOUPLE_RESULTATS_V1", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int THERMOCOUPLE_RESULTATS_V1(uint board, [Out] int[] result);

        /// <summary>_THERMOCOUPLE_RESULTATS_V2 (ordinal 90), multimeter export: sends measurement command 16, timeout 5000 ms.</summary>
        /// <returns>Fills 4 result words; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_THERMOCOUPLE_RESULTATS_V2", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int THERMOCOUPLE_RESULTATS_V2(uint board, [Out] int[] result);

        /// <summary>_THERMOCOUPLE_START_V1 (ordinal 91), multimeter export: sends measurement command 13, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_THERMOCOUPLE_START_V1", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int THERMOCOUPLE_START_V1(uint board);

        /// <summary>_THERMOCOUPLE_START_V2 (ordinal 92), multimeter export: sends measurement command 14, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_THERMOCOUPLE_START_V2", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int THERMOCOUPLE_START_V2(uint board);

        /// <summary>_TRANSDUCTEUR_RESULTATS (ordinal 93), multimeter export: sends measurement command 83, timeout 10000 ms.</summary>
        /// <returns>Fills block record: 9 header words, 2000 sample bytes; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_TRANSDUCTEUR_RESULTATS", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int TRANSDUCTEUR_RESULTATS(uint board, ref KalvestaBlockRecord record);

        /// <summary>_TRANSDUCTEUR_START (ordinal 94), multimeter export: sends measurement command 80, timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_TRANSDUCTEUR_START", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int TRANSDUCTEUR_START(uint board, int p1, int p2);

        /// <summary>_VDIODE_RESULTATS (ordinal 95), multimeter export: sends measurement command 12, timeout 5000 ms.</summary>
        /// <returns>Fills 5 result words; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_VDIODE_RESULTATS", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int VDIODE_RESULTATS(uint board, [Out] int[] result);

        /// <summary>_VDIODE_START (ordinal 96), multimeter export: sends measurement command 11, timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_VDIODE_START", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int VDIODE_START(uint board, int p1);

        /// <summary>_VOLTMETRE_RESULTATS (ordinal 97), multimeter export: sends measurement command 3 (channel 2: 4), timeout 10000 ms.</summary>
        /// <returns>Fills 9 result words; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_VOLTMETRE_RESULTATS", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int VOLTMETRE_RESULTATS(uint board, int channel, [Out] int[] result);

        /// <summary>_VOLTMETRE_START (ordinal 98), multimeter export: sends measurement command 1 (channel 2: 2), timeout 10000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_VOLTMETRE_START", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int VOLTMETRE_START(uint board, int channel, int p1, int p2, int p3, int p4, int p5);

        /// <summary>_WAITBOARDINIT (ordinal 99), lifecycle export. Reads KALVESTA.INI, loads and enumerates the board drivers. first and second go to the driver unchanged; driver_count receives the number of drivers found.</summary>
        /// <returns>Fills the number of drivers found; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_WAITBOARDINIT", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int WAITBOARDINIT(uint p1, uint p2, out uint driverCount);

        /// <summary>_WRITE_EEPROM (ordinal 100), maintenance export: sends system command 8, timeout 400 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_WRITE_EEPROM", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int WRITE_EEPROM(uint board, [In] byte[] data, uint count);

        /// <summary>_WRITE_EEPROM_EXP (ordinal 101), maintenance export: sends system command 12, timeout 400 ms. Sends bits 16-23 of prefix, bits 0-7 of prefix, then length bytes of data.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_WRITE_EEPROM_EXP", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int WRITE_EEPROM_EXP(uint board, [In] byte[] data, uint p1, uint count);

        /// <summary>_WRITE_PORT_MIC (ordinal 102), board control export: sends measurement command 97, timeout 5000 ms.</summary>
        /// <returns>Fills 1 result word; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_WRITE_PORT_MIC", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int WRITE_PORT_MIC(uint board, [Out] int[] result, int p1, int p2);

        /// <summary>_ZERO_RELATIF (ordinal 103), multimeter export: sends measurement command 21 (channel 2: 22), timeout 5000 ms.</summary>
        /// <returns>Fills none of the caller's memory; returns 0 on success, else a result code.</returns>
        [DllImport(Library, EntryPoint = "_ZERO_RELATIF", CallingConvention = CallingConvention.Cdecl)]
        internal static extern int ZERO_RELATIF(uint board, int channel);
    }

    // ---- end of generated declarations ----
}

}
