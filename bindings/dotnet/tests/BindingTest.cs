// The .NET binding checked against the export table and run against the virtual board.
// usage: mono kalvesta_binding_test.exe EXPORTS_TSV RECORD_LAYOUT_CASES_TSV SOURCE_DIR
// (KALVESTA_SIM_CONFIG names a USB card)
// Prints one line per failed check and "N passed, N failed".
using System;
using System.Collections.Generic;
using System.IO;
using System.Json;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;
using Kalvesta;

static class BindingTest
{
    static int passed, failed;
    const uint Board = 0;

    static void Expect(bool condition, string what)
    {
        if (condition) { passed++; return; }
        failed++;
        Console.WriteLine("FAILED: " + what);
    }

    static void Equal<T>(T expected, T actual, string what)
    {
        Expect(EqualityComparer<T>.Default.Equals(expected, actual), $"{what}: expected {expected}, got {actual}");
    }

    // Every record is kalvesta.h's size, its fields at kalvesta.h's offsets.
    static void Layout()
    {
        var cases = new (Type type, int size, string field, int offset)[] {
            (typeof(KalvestaBlockRecord), Native.BLOCK_RECORD_BYTES, "Samples", 40),
            (typeof(KalvestaDataRecord), Native.DATA_RECORD_BYTES, "Samples", 40),
            (typeof(KalvestaRollRecord), Native.ROLL_RECORD_BYTES, "Samples", 40),
            (typeof(KalvestaRollRecordV1V2), Native.ROLL_RECORD_V1V2_BYTES, "Channel1", 40),
            (typeof(KalvestaRollRecordV1V2), Native.ROLL_RECORD_V1V2_BYTES, "Channel2", 1040),
        };
        foreach (var c in cases)
        {
            Equal(c.size, Marshal.SizeOf(c.type), $"size of {c.type.Name}");
            Equal(c.offset, (int)Marshal.OffsetOf(c.type, c.field), $"offset of {c.type.Name}.{c.field}");
        }
    }

    // One raw declaration per row: cdecl, the real name as EntryPoint, one parameter per kind;
    // and a public managed method of the same name over it.
    static void Declarations(string table)
    {
        var rows = File.ReadAllLines(table).Where(l => l.Trim().Length > 0 && !l.StartsWith("#")).Skip(1)
                       .Select(l => l.Split('\t')).ToDictionary(cells => cells[0], cells => cells[7]);
        var raw = typeof(Native).GetNestedType("Raw", BindingFlags.NonPublic);
        var declared = typeof(Native).GetMethods(BindingFlags.Public | BindingFlags.Static)
                           .Concat(raw.GetMethods(BindingFlags.NonPublic | BindingFlags.Static))
                           .Where(m => m.GetCustomAttribute<DllImportAttribute>() != null).ToList();
        Equal(rows.Count, declared.Count, "declarations");
        Expect(declared.All(m => m.DeclaringType == raw), "every declaration is a raw one, behind a managed method");
        foreach (var method in declared)
        {
            Expect(typeof(Native).GetMethod(method.Name, BindingFlags.Public | BindingFlags.Static) != null,
                   "a managed method over the raw " + method.Name);
            var import = method.GetCustomAttribute<DllImportAttribute>();
            Equal("_" + method.Name, import.EntryPoint, "entry point of " + method.Name);
            Equal(CallingConvention.Cdecl, import.CallingConvention, "convention of " + method.Name);
            Equal(typeof(int), method.ReturnType, "result type of " + method.Name);
            string args;
            Expect(rows.TryGetValue(import.EntryPoint, out args), import.EntryPoint + " is a row of the table");
            if (args != null)
                Equal(args == "-" ? 0 : args.Split(' ').Length, method.GetParameters().Length, "parameters of " + method.Name);
        }
    }

    static void Throws<E>(Action action, string what) where E : Exception
    {
        try
        {
            action();
            Expect(false, what + ": no exception");
        }
        catch (E)
        {
            passed++;
        }
        catch (Exception other)
        {
            Expect(false, $"{what}: {other.GetType().Name}, not {typeof(E).Name}");
        }
    }

    // The hosts' layout table: where the library puts each rolling read's samples.
    static void RecordLayout(string table)
    {
        foreach (var line in File.ReadAllLines(table).Where(l => l.Length > 0 && !l.StartsWith("#")))
        {
            var f = line.Split('\t');
            bool usb = f[1] != "ISA";
            var header = new int[10];
            header[usb ? 3 : 2] = int.Parse(f[2]);
            var area = Enumerable.Range(0, 1000).Select(i => (short)i).ToArray();
            short[][] channels;
            if (f[0] == "roll")
            {
                var record = new KalvestaRollRecord { Header = header, Samples = area };
                channels = new[] { record.Samples.Take(record.Count(usb)).ToArray() };
            }
            else
            {
                header[usb ? 7 : 5] = int.Parse(f[3]);
                var record = new KalvestaRollRecordV1V2 {
                    Header = header, Channel1 = area.Take(500).ToArray(), Channel2 = area.Skip(500).ToArray() };
                channels = record.Channels(usb);
            }
            for (int c = 0; c < channels.Length; ++c)
            {
                int from = (int.Parse(f[4 + 2 * c]) - 40) / 2, count = int.Parse(f[5 + 2 * c]);
                Expect(channels[c].SequenceEqual(area.Skip(from).Take(count)), $"{line}: channel {c + 1}");
            }
        }
    }

    // Lengths within their arrays, no null arrays, texts as Latin-1 both ways.
    static void Arguments()
    {
        Throws<ArgumentOutOfRangeException>(() => Native.SEND_UART_COM(Board, new byte[4], 100), "a count beyond the array");
        Throws<ArgumentOutOfRangeException>(() => Native.WRITE_EEPROM_EXP(Board, new byte[1], 0, 2), "an EEPROM count");
        Throws<ArgumentNullException>(() => Native.SendUart(Board, null), "SendUart(null)");
        Throws<ArgumentNullException>(() => Native.WRITE_EEPROM(Board, null, 0), "a null array");
        Throws<ArgumentException>(() => Native.APPLI_START(Board, "\u20ac"), "a text beyond Latin-1");
        Throws<ArgumentException>(() => Native.APPLI_START(Board, "US\0B"), "a text with a NUL");
        Equal("caf\u00e9", Native.Text(new byte[] { 0x63, 0x61, 0x66, 0xE9, 0 }), "a reply text as Latin-1");
        Expect(Native.TextBytes("\u00e9").SequenceEqual(new byte[] { 0xE9, 0 }), "a text as Latin-1 bytes");
    }

    static double? Number(JsonValue value)
    {
        return value == null ? (double?)null : (double)value;
    }

    static bool Close(double? expected, double? got)
    {
        if (!expected.HasValue || !got.HasValue)
            return expected.HasValue == got.HasValue;
        return Math.Abs(expected.Value - got.Value) <= 1e-9 * Math.Max(1.0, Math.Abs(expected.Value));
    }

    static BoardDescription Described(JsonValue descriptions, JsonValue name, string source)
    {
        if (name == null)
            return null;
        JsonValue given = descriptions[(string)name];
        return given.JsonType == JsonType.String ? BoardDescription.Read(Path.Combine(source, (string)given))
                                                 : BoardDescription.Parse(given.ToString(), (string)name);
    }

    // The hosts' case table: every record form on every card kind, result words, board names,
    // refused files; the same answers as the C++ and Python readers.
    static void DescriptionCases(string source)
    {
        var table = JsonValue.Parse(File.ReadAllText(Path.Combine(source, "hosts", "board_description_cases.json")));
        var cards = new Dictionary<string, CardKind> { { "ISA", CardKind.Isa }, { "USB", CardKind.Usb }, { "USB_JOV", CardKind.UsbJov } };
        var families = new Dictionary<string, RecordFamily> {
            { "block", RecordFamily.Block }, { "data", RecordFamily.Data }, { "rolling", RecordFamily.Rolling } };
        foreach (JsonValue c in (JsonArray)table["records"])
        {
            string name = (string)c["name"];
            var header = ((JsonArray)c["header"]).Select(w => (int)w).ToArray();
            var meaning = BoardDescription.Meaning(Described(table["descriptions"], c["description"], source),
                                                   families[(string)c["family"]], cards[(string)c["card"]], header);
            JsonValue expect = c["expect"];
            Expect(((JsonArray)c["delivered"]).Select(n => meaning.Shown((int)n))
                       .SequenceEqual(((JsonArray)expect["samples"]).Select(n => (int)n)), name + ": samples");
            Expect(Close(Number(expect["period_s"]), meaning.PeriodS), name + ": period " + meaning.PeriodS);
            Expect(Close(Number(expect["first_sample_s"]), meaning.FirstSampleS), name + ": first sample " + meaning.FirstSampleS);
            Equal(expect["read"] == null ? (int?)null : (int)expect["read"], meaning.Read, name + ": read");
            Equal((string)expect["units"][0] + "|" + (string)expect["units"][1],
                  Unit.Label(meaning.Units[0]) + "|" + Unit.Label(meaning.Units[1]), name + ": units");
        }
        foreach (JsonValue c in (JsonArray)table["results"])
        {
            string name = (string)c["name"];
            var words = ((JsonArray)c["words"]).Select(w => (int)w).ToArray();
            var values = BoardDescription.Results(Described(table["descriptions"], c["description"], source),
                                                  (string)c["export"], words);
            var expected = (JsonArray)c["expect"];
            Equal(expected.Count, values.Length, name + ": words");
            for (int i = 0; i < Math.Min(expected.Count, values.Length); ++i)
            {
                Equal((string)expected[i]["name"], values[i].Name, $"{name}: word {i}'s name");
                Equal(expected[i]["symbol"] == null ? null : (string)expected[i]["symbol"],
                      values[i].Unit == null ? null : values[i].Unit.Symbol, $"{name}: word {i}'s unit");
                Expect(Close((double)expected[i]["value"], values[i].Value), $"{name}: word {i}'s value {values[i].Value}");
            }
        }
        foreach (JsonValue c in (JsonArray)table["board_names"])
            Equal((string)c["name"], BoardDescription.BoardNameOf((string)c["text"]), "board name of " + (string)c["text"]);
        foreach (JsonValue c in (JsonArray)table["refused"])
        {
            string message = null;
            try { BoardDescription.Parse((string)c["text"], "bad.json"); }
            catch (DescriptionException error) { message = error.Message; }
            Expect(message != null && message.StartsWith("bad.json: "), "refused: " + (string)c["name"] + " (" + message + ")");
        }
    }

    // Every array the library writes into is checked against what the export writes before the
    // call: a short one is refused, never written past (the process would die at the next
    // collection, or at once).
    static void ShortArrays()
    {
        var cases = new (string what, Action call)[] {
            ("result words", () => Native.VOLTMETRE_RESULTATS(Board, 1, new int[1])),
            ("RECO_CABLES's five words", () => Native.RECO_CABLES(Board, new int[4])),
            ("a text buffer", () => Native.INFO_BOOT(Board, new byte[4])),
            ("a report buffer", () => Native.AUTOTEST_RAM(Board, null, new byte[64])),
            ("EEPROM bytes", () => Native.READ_EEPROM(Board, new byte[4], 0, 60)),
            ("a block record", () => { var r = new KalvestaBlockRecord { Header = new int[2], Samples = new byte[2000] };
                                       Native.SCOPE_RESULTATS(Board, 1, ref r); }),
            ("a data record", () => { var r = new KalvestaDataRecord { Header = new int[10], Samples = new byte[2000] };
                                      Native.READ_TRANSPONDEUR(Board, ref r, 0); }),
            ("a rolling record", () => { var r = new KalvestaRollRecord { Header = new int[10], Samples = new short[100] };
                                         Native.ROLLING_RESULTATS(Board, 1, ref r); }),
            ("a two-channel record", () => { var r = new KalvestaRollRecordV1V2 { Header = new int[10], Channel1 = new short[500], Channel2 = new short[1] };
                                             Native.ROLLING_RESULTATS_V1V2(Board, ref r); }),
        };
        foreach (var c in cases)
            Throws<ArgumentException>(c.call, c.what);
        GC.Collect();
        GC.WaitForPendingFinalizers();
        Throws<ArgumentOutOfRangeException>(() => Native.READ_EEPROM(Board, new byte[4], 0, -1), "a negative EEPROM length");
    }

    // The EEPROM read writes what the board sent into the caller's buffer, as far as it holds,
    // even when the board sends more than asked (an oversized reply).
    static void EepromRead()
    {
        uint drivers;
        Equal(0, Native.WAITBOARDINIT(0, 0, out drivers), "_WAITBOARDINIT");
        Equal(0, Native.APPLI_START(Board, "USB"), "_APPLI_START");
        Equal(0, Native.WriteEeprom(Board, new byte[] { 40, 3, 1, 2, 3 }), "_WRITE_EEPROM");
        var bytes = new byte[] { 9, 9, 9, 9 };
        Equal(0, Native.READ_EEPROM(Board, bytes, 40, 2), "_READ_EEPROM of 2 bytes");
        Expect(bytes.SequenceEqual(new byte[] { 1, 2, 9, 9 }), "the bytes read, the rest as they were");
        var exact = new byte[3];
        Equal(0, Native.READ_EEPROM(Board, exact, 40, 3), "_READ_EEPROM into a buffer of its length");
        Expect(exact.SequenceEqual(new byte[] { 1, 2, 3 }), "the three bytes read");
        Native.CLOSEBOARD();
        Native.CLEANUPMEAS();
    }

    // A rolling record is read by the card kind of its read, whatever start came after.
    static void CardOfTheRead()
    {
        uint drivers;
        Equal(0, Native.WAITBOARDINIT(0, 0, out drivers), "_WAITBOARDINIT");
        Equal(0, Native.APPLI_START(Board, "USB"), "_APPLI_START USB");
        Native.START_ROLLING_V1V2(Board, 0, 0, 0, 0, 0);
        var roll = KalvestaRollRecordV1V2.Create();
        Equal(0, Native.ROLLING_RESULTATS_V1V2(Board, ref roll), "_ROLLING_RESULTATS_V1V2");
        var one = KalvestaRollRecord.Create();
        Native.START_ROLLING(Board, 1, 0, 0, 0);
        Equal(0, Native.ROLLING_RESULTATS(Board, 1, ref one), "_ROLLING_RESULTATS");
        Equal(0, Native.APPLI_START(Board, "ISA"), "_APPLI_START ISA");
        Equal(CardKind.Isa, Native.Card, "the card kind of the later start");
        var delivered = roll.Delivered();
        Expect(delivered[0].Length == 120 && delivered[1].Length == 120, "both channels by the USB card of the read");
        Equal(120, one.Delivered().Length, "one channel by the USB card of the read");
        Native.CLOSEBOARD();
        Native.CLEANUPMEAS();
    }

    static void Measurements()
    {
        uint drivers;
        Equal(0, Native.WAITBOARDINIT(0, 0, out drivers), "_WAITBOARDINIT");
        Equal(1u, drivers, "drivers found");
        Equal(0, Native.APPLI_START(Board, "USB"), "_APPLI_START");
        Equal(CardKind.Usb, Native.Card, "the card kind of the start");

        foreach (var reading in new[] { new[] { 1, 1500000 }, new[] { 2, -250000 } })
        {
            int channel = reading[0], microvolts = reading[1];
            Native.VOLTMETRE_START(Board, channel, 1, 0, 0, 0, 0);
            var words = new int[Native.VOLTMETRE_RESULTATS_WORDS];
            Equal(0, Native.VOLTMETRE_RESULTATS(Board, channel, words), "_VOLTMETRE_RESULTATS");
            Equal(microvolts, words[0], $"voltage of channel {channel}");
        }
        Equal((int)Result.BadArgument, Native.VOLTMETRE_RESULTATS(Board, 3, new int[9]), "channel 3");

        Native.SCOPE_INIT_ACQUIS_V1V2(Board, 0, 0, 0, 0, 0, 0, 0, 0);
        Native.SCOPE_RUN(Board, 2);
        var block = KalvestaBlockRecord.Create();
        Equal(0, Native.SCOPE_RESULTATS_V1V2(Board, ref block), "_SCOPE_RESULTATS_V1V2");
        Equal(3, block.Header[2], "channels of the capture");
        Expect(block.Channel(1, 2).All(s => s == 1500) && block.Channel(2, 2).All(s => s == -250),
               "channel 1 then channel 2 in the sample block");

        // The virtual board's own description, found through its information text: a scope
        // read shows the samples its header announces.
        var description = BoardDescription.ForBoard(Board);
        Expect(description != null && description.Board == "TARVION-SIM", "the virtual board's description");
        Native.SCOPE_INIT_ACQUIS(Board, 1, 0, 100, 0, 0, 0);
        var scope = KalvestaBlockRecord.Create();
        Equal(0, Native.SCOPE_RESULTATS(Board, 1, ref scope), "_SCOPE_RESULTATS");
        Equal(100, scope.Shown(1, 1, description, 3).Length, "samples the header announces");
        Equal(1000, scope.Shown(1, 1, null, 3).Length, "without a description, the whole block");
        var volts = new int[Native.VOLTMETRE_RESULTATS_WORDS];
        Native.VOLTMETRE_RESULTATS(Board, 1, volts);
        var value = BoardDescription.Results(description, "_VOLTMETRE_RESULTATS", volts)[0];
        Expect(value.Unit != null && value.Unit.Symbol == "V" && Close(1.5, value.Value), "the voltmeter's volts");

        Native.START_ROLLING_V1V2(Board, 0, 0, 0, 0, 0);
        var roll = KalvestaRollRecordV1V2.Create();
        Equal(0, Native.ROLLING_RESULTATS_V1V2(Board, ref roll), "_ROLLING_RESULTATS_V1V2");
        Equal(120, roll.Header[3], "channel 1 count where a USB card puts it");
        Equal(120, roll.Header[7], "channel 2 count where a USB card puts it");
        Expect(roll.Channel1.Take(120).All(s => s == 1500) && roll.Channel2.Take(120).All(s => s == -250),
               "rolling samples of both channels");
        var delivered = roll.Delivered();
        Expect(delivered[0].Length == 120 && delivered[1].Length == 120 && delivered[1].All(s => s == -250),
               "rolling samples by the card kind of the start");

        var text = new byte[Native.REPLY_BUFFER_BYTES];
        Equal(0, Native.INFO_APPLI(Board, text), "_INFO_APPLI");
        Equal("TARVION-SIM/APPLI/3.1/USB", Native.Text(text), "application text");
        var report = new byte[Native.REPLY_BUFFER_BYTES];
        Equal(1, Native.AUTOTEST_RAM(Board, null, report), "_AUTOTEST_RAM with a null parameter");
        Equal("RAM OK 65536", Native.Text(report), "RAM report");

        var written = new byte[] { 32, 3, 7, 8, 9 };
        Equal(0, Native.WriteEeprom(Board, written), "_WRITE_EEPROM");
        Equal(0, Native.WriteEepromExp(Board, new byte[] { 10 }, 35), "_WRITE_EEPROM_EXP at address 35");
        var eeprom = new byte[Native.REPLY_BUFFER_BYTES];
        Equal(0, Native.READ_EEPROM(Board, eeprom, 32, 4), "_READ_EEPROM");
        Expect(eeprom.Take(4).SequenceEqual(new byte[] { 7, 8, 9, 10 }), "EEPROM bytes read back");

        var sent = Encoding.ASCII.GetBytes("ping");
        Native.OPEN_UART_COM(Board, 9600);
        Equal(0, Native.SendUart(Board, sent), "_SEND_UART_COM");
        IntPtr reply;
        uint size;
        Equal(0, Native.RECEIVE_UART_COM(Board, out reply, out size), "_RECEIVE_UART_COM");
        var received = Native.Copy(reply, size);
        Expect(received != null && received.SequenceEqual(sent), "serial loopback");
        Equal(0, Native.CLOSE_UART_COM(Board), "_CLOSE_UART_COM");

        TwoThreads();
        Native.CLOSEBOARD();
        Native.CLEANUPMEAS();
    }

    // Two threads reading at once through the binding: its lock makes them take turns, so
    // neither meets the 254 the library gives a call made while another runs.
    static void TwoThreads()
    {
        const int Reads = 2000;
        var refused = new int[3];
        var wrong = new int[3];
        var threads = new[] { 1, 2 }.Select(channel => new System.Threading.Thread(() =>
        {
            var words = new int[Native.VOLTMETRE_RESULTATS_WORDS];
            for (int i = 0; i < Reads; i++)
            {
                int result = Native.VOLTMETRE_RESULTATS(Board, channel, words);
                if (result == (int)Result.ExchangeFailed)
                    refused[channel]++;
                else if (result != 0 || words[0] != (channel == 1 ? 1500000 : -250000))
                    wrong[channel]++;
            }
        })).ToList();
        threads.ForEach(t => t.Start());
        threads.ForEach(t => t.Join());
        Equal(0, refused[1] + refused[2], "calls refused while another thread's ran");
        Equal(0, wrong[1] + wrong[2], "readings of the other channel, or failed ones");
    }

    static int Main(string[] args)
    {
        Layout();
        Declarations(args[0]);
        RecordLayout(args[1]);
        DescriptionCases(args[2]);
        Arguments();
        ShortArrays();
        Measurements();
        EepromRead();
        CardOfTheRead();
        Console.WriteLine($"{passed} passed, {failed} failed");
        return failed == 0 ? 0 : 1;
    }
}
