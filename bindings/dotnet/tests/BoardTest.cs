// The .NET binding's high-level API (Board) run against the virtual board.
// usage: mono kalvesta_board_test.exe
// (KALVESTA_SIM_CONFIG names the steady two-channel USB board of sim.ini beside this file;
// cases that need another board write a configuration of their own and name it instead.)
// Prints one line per failed check and "N passed, N failed".
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text;
using Kalvesta;

static class BoardTest
{
    static int passed, failed;
    static readonly string BaseConfig = Environment.GetEnvironmentVariable("KALVESTA_SIM_CONFIG");
    static readonly string Scratch = Path.Combine(Path.GetTempPath(), "kalvesta-board-test-" + System.Diagnostics.Process.GetCurrentProcess().Id);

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

    static bool Close(double expected, double got)
    {
        return Math.Abs(expected - got) <= 1e-9 * Math.Max(1.0, Math.Abs(expected));
    }

    static E Throws<E>(Action action, string what) where E : Exception
    {
        try
        {
            action();
            Expect(false, what + ": no exception");
        }
        catch (E error)
        {
            passed++;
            return error;
        }
        catch (Exception other)
        {
            Expect(false, $"{what}: {other.GetType().Name} ({other.Message}), not {typeof(E).Name}");
        }
        return null;
    }

    // The board of sim.ini with the given lines after its own (a later line of a key wins).
    static Board Open(string extra = "", CardKind card = CardKind.Usb, string description = null)
    {
        string config = Path.Combine(Scratch, "sim-" + (++configs) + ".ini");
        File.WriteAllText(config, File.ReadAllText(BaseConfig) + "\n" + extra + "\n");
        Environment.SetEnvironmentVariable("KALVESTA_SIM_CONFIG", config);
        return Board.Open(0, card, description);
    }

    static int configs;

    // Every meter and sensor read in the description's units; the signals are steady.
    static void Meters()
    {
        using (var board = Open())
        {
            Equal("TARVION-SIM", board.Description == null ? null : board.Description.Board, "the virtual board's description");
            var cases = new (string what, Func<Reading> read, double value, string symbol, string name)[] {
                ("Voltage(1)", () => board.Voltage(1), 1.5, "V", "voltage"),
                ("Voltage(2)", () => board.Voltage(2, 1), -0.25, "V", "voltage"),
                ("Current(1)", () => board.Current(1), 1.5, "mA", "current"),
                ("ShuntCurrent", () => board.ShuntCurrent(), 1.5, "mA", "current"),
                ("Resistance", () => board.Resistance(), 1000, "\u03a9", "resistance"),
                ("DiodeVoltage", () => board.DiodeVoltage(), 0.65, "V", "forward voltage"),
                ("ThermistorTemperature", () => board.ThermistorTemperature(), 25, "\u00b0C", "temperature"),
                ("ThermocoupleTemperature(2)", () => board.ThermocoupleTemperature(2), 25, "\u00b0C", "temperature"),
                ("BatteryVoltage", () => board.BatteryVoltage(), 12, "V", "battery voltage"),
                ("LoopCurrent", () => board.LoopCurrent(), 12, "mA", "loop current"),
                ("So2BridgeVoltage", () => board.So2BridgeVoltage(), 1.25, "mV", "bridge voltage"),
                ("So2DifferentialVoltage", () => board.So2DifferentialVoltage(), 0.125, "mV", "differential voltage"),
                ("AnalogInput(1)", () => board.AnalogInput(1), 1.5, "V", "input voltage"),
                ("ExternalInput(2)", () => board.ExternalInput(2), -0.25, "V", "input voltage"),
                ("GroundCheck", () => board.GroundCheck(), 0, null, "raw"),
            };
            foreach (var c in cases)
            {
                Func<Reading> read = c.read; // mcs calls a delegate in a tuple only through a variable
                Reading reading = read();
                Expect(Close(c.value, reading.Value), $"{c.what}: {reading.Value}");
                Equal(c.symbol, reading.Unit == null ? null : reading.Unit.Symbol, c.what + "'s unit");
                Equal(c.name, reading.Name, c.what + "'s name");
            }
            Reading volts = board.Voltage(1);
            Equal(9, volts.Words.Count, "every result word of the voltmeter");
            Equal("reads since the start", volts.Words[4].Name, "word 4's meaning");
            Equal("1.5 V (voltage)", volts.ToString(), "a reading as text");
            Throws<ArgumentException>(() => board.Resistance(1, 2, 3, 4), "four words for a start of three");
        }
    }

    // A reply shorter than the export's words: only the words the board sent are shown.
    static void ShortReply()
    {
        using (var board = Open("fault.measure.3 = short"))
        {
            Reading volts = board.Voltage(1);
            Expect(volts.Words.Count == 4 && Close(1.5, volts.Value), "the four words of a cut reply: " + volts.Words.Count);
            Equal(9, board.Voltage(2).Words.Count, "the other channel's whole reply after it");
        }
    }

    // The calls of one Board from two threads take turns over its one result array.
    static void TwoThreads()
    {
        using (var board = Open())
        {
            var wrong = new int[3];
            var threads = new[] { 1, 2 }.Select(channel => new System.Threading.Thread(() =>
            {
                for (int i = 0; i < 300; i++)
                    if (!Close(channel == 1 ? 1.5 : -0.25, board.Voltage(channel).Value))
                        wrong[channel]++;
            })).ToList();
            threads.ForEach(t => t.Start());
            threads.ForEach(t => t.Join());
            Equal(0, wrong[1] + wrong[2], "readings of the other channel");
        }
    }

    // Without a description every value is raw and labelled so; with one, the units and the
    // samples the header announces. On an ISA card the two-channel scope read copies 4 header
    // words: the samples and the period are known, the units (word 4) are not.
    static void RawAndDescribed()
    {
        using (var board = Open(description: "none"))
        {
            Equal(null, board.Description, "no description");
            Reading raw = board.Voltage(1);
            Expect(raw.IsRaw && raw.Value == 1500000 && raw.Name == "raw", "a raw reading: " + raw);
            Equal("1500000 (raw)", raw.ToString(), "a raw reading as text");
            Capture scope = board.Scope(ScopeChannels.Both, samples: 100);
            Equal(500, scope.Channel(1).Values.Length, "raw: the whole half block");
            Expect(scope.Time == null && scope.PeriodS == null, "raw: no time axis");
            Equal("index,channel 1 raw,channel 2 raw", scope.CsvHeader(), "raw CSV columns");
        }
        using (var board = Open())
        {
            Capture scope = board.Scope(ScopeChannels.Both, samples: 100);
            Equal("_SCOPE_RESULTATS_V1V2", scope.Export, "the export read");
            Equal(CardKind.Usb, scope.Card, "the card of the read");
            Equal(6, scope.Header.Length, "header words copied on a USB card");
            Expect(scope.Channels.Select(c => c.Number).SequenceEqual(new[] { 1, 2 }), "both channels");
            Expect(scope.Channel(1).Values.Length == 100 && scope.Channel(1).Values.All(v => v == 1500), "channel 1 in mV");
            Expect(scope.Channel(2).Values.Length == 100 && scope.Channel(2).Values.All(v => v == -250), "channel 2 in mV");
            Equal("voltage (mV)", scope.Channel(2).Label, "channel 2's unit");
            Expect(scope.Time != null && scope.Time.Length == 100 && Close(1e-4, scope.Time[1] - scope.Time[0]),
                   "a time axis of 100 us steps");
            Expect(Close(scope.Meaning.FirstSampleS.Value, scope.Time[0]), "the axis starts at the first sample's time");
            string[] lines = scope.ToCsv().Split('\n');
            Equal("index,time (s),channel 1 voltage (mV),channel 2 voltage (mV)", lines[0], "CSV columns");
            Equal(102, lines.Length, "a line per sample, then the last line end");
            Equal("1,", lines[2].Substring(0, 2), "the second sample's index");
            Expect(lines[2].EndsWith(",1500,-250"), "the second sample's values: " + lines[2]);
            Capture one = board.Scope(ScopeChannels.Channel2, 200e-6, 10, ScopeSignal.Current);
            // The current scope copies 2 header words: the unit (word 4) is not among them.
            Expect(one.Channels.Count == 1 && one.Channel(2).Values.Length == 10 && one.Channel(2).Label == "raw" &&
                   one.Channel(2).Values.All(v => v == -250), "the current scope of channel 2, raw");
            Expect(Close(2e-4, one.PeriodS.Value), "the period in set-up word 0");
            var refused = new (string what, Action call)[] {
                ("a period of 0", () => board.Scope(period: 0)),
                ("a period below 1 us", () => board.Scope(period: 4e-7)),
                ("a negative period", () => board.Rolling(period: -1e-3)),
                ("no samples", () => board.Scope(samples: 0)),
            };
            foreach (var c in refused)
                Throws<ArgumentOutOfRangeException>(c.call, c.what);
            Throws<ArgumentOutOfRangeException>(() => one.Channel(1), "a channel the capture does not hold");
        }
        using (var board = Open("card = ISA", CardKind.Isa))
        {
            Capture scope = board.Scope(ScopeChannels.Both, samples: 100);
            Equal(4, scope.Header.Length, "header words copied on an ISA card");
            Equal(100, scope.Channel(1).Raw.Length, "the announced samples");
            Expect(scope.Channel(1).Unit == null && scope.Channel(1).Values.All(v => v == 1500), "raw samples: no unit word");
            Expect(scope.Time != null, "but a time axis");
        }
    }

    // Every high-level call throws on a failure code: the subclass of its group, the code, the
    // export and its meaning.
    static void Failures()
    {
        var cases = new (string config, Action<Board> call, Type type, int code, string export, string meaning)[] {
            ("", b => b.Voltage(3), typeof(BadArgumentException), 250, "_VOLTMETRE_START",
             "bad channel or selector; nothing was sent"),
            ("fault.measure.3 = status 7", b => b.Voltage(1), typeof(BoardStatusException), 7, "_VOLTMETRE_RESULTATS",
             "the board's status 7"),
            ("fault.system.9 = fetch", b => b.Eeprom.Read(0, 4), typeof(ExchangeFailedException), 254, "_READ_EEPROM",
             "failed exchange or lifecycle step, or no board"),
            ("", b => b.Eeprom.Write(8190, new byte[] { 1, 2, 3 }), typeof(ExchangeFailedException), 254, "_WRITE_EEPROM_EXP", null),
            ("fault.measure.39 = status 9", b => b.Scope(), typeof(BoardStatusException), 9, "_SCOPE_RESULTATS_V1V2", null),
            ("fault.measure.64 = general 1", b => b.Rolling().First(), typeof(ExchangeFailedException), 254, "_START_ROLLING_V1V2", null),
            ("fault.measure.65 = send", b => b.Rolling().First(), typeof(ExchangeFailedException), 254, "_ROLLING_RESULTATS_V1V2", null),
            ("fault.system.252 = general 1", b => b.BootInformation(), typeof(ExchangeFailedException), 254, "_INFO_BOOT", null),
            ("fault.system.0 = status 2", b => b.RamSelfTest(), typeof(BoardStatusException), 2, "_AUTOTEST_RAM", null),
            ("fault.system.101 = status 4", b => b.Serial.Send(new byte[] { 1 }), typeof(BoardStatusException), 4,
             "_SEND_UART_COM", null),
        };
        foreach (var c in cases)
        {
            using (var board = Open(c.config))
            {
                string what = c.export + " with \"" + c.config + "\"";
                Action<Board> call = c.call;
                KalvestaException error = Throws<KalvestaException>(() => call(board), what);
                if (error == null)
                    continue;
                Equal(c.type, error.GetType(), what + ": the exception's group");
                Equal(c.code, error.Code, what + ": code");
                Equal(c.export, error.Export, what + ": export");
                if (c.meaning != null)
                    Equal(c.meaning, error.Meaning, what + ": meaning");
                Expect(error.Message.StartsWith(c.export + " failed with " + c.code + ": "), what + ": message " + error.Message);
            }
        }
        // A rolling read with the board's status 44 delivers its samples.
        using (var board = Open("fault.measure.65 = status 44"))
        {
            RollingChunk chunk = board.Rolling().First();
            Expect(chunk.Code == 44 && chunk.Channel(1).Values.Length == 120, "status 44 delivers the chunk");
        }
    }

    // Opening: the start calls' failures close the board again; a named description is read
    // before the board is touched; a found broken one leaves the values raw and says why; one
    // board is open at a time.
    static void Opening()
    {
        var error = Throws<ExchangeFailedException>(() => Open("boards = 0"), "no board");
        if (error != null)
            Expect(error.Export == "_WAITBOARDINIT" && error.Meaning.EndsWith("(0 board drivers found)"), "no board: " + error.Message);
        Throws<DescriptionException>(() => Board.Open(0, CardKind.Usb, Path.Combine(Scratch, "missing.board.json")),
                                     "a named file that is not there");
        string named = Path.Combine(Scratch, "named.board.json");
        File.WriteAllText(named, "{\"format\": \"kalvesta-board-description\", \"version\": 1, \"board\": \"OTHER\"}");
        using (var board = Open(description: named))
        {
            Equal("OTHER", board.Description.Board, "the named description");
            Expect(board.Voltage(1).IsRaw, "raw where the named description says nothing");
        }
        Environment.SetEnvironmentVariable(BoardDescription.EnvironmentVariable, named);
        using (var board = Open())
            Equal("OTHER", board.Description.Board, "the environment's description");
        Environment.SetEnvironmentVariable(BoardDescription.EnvironmentVariable, null);

        // A broken TARVION-SIM.board.json first on the search path.
        string broken = Path.Combine(Scratch, "broken");
        Directory.CreateDirectory(broken);
        File.WriteAllText(Path.Combine(broken, "TARVION-SIM.board.json"), "{ not json");
        string path = Environment.GetEnvironmentVariable("LD_LIBRARY_PATH");
        Environment.SetEnvironmentVariable("LD_LIBRARY_PATH", broken + ":" + path);
        using (var board = Open())
        {
            Expect(board.Description == null && board.DescriptionProblem != null &&
                   board.DescriptionProblem.Contains("not JSON"), "a broken description found: " + board.DescriptionProblem);
            Expect(board.Voltage(1).IsRaw, "raw values beside it");
        }
        Environment.SetEnvironmentVariable("LD_LIBRARY_PATH", path);

        // One board at a time: a second Open while one is open is refused before any call, so
        // the first keeps its card kind (a USB scope read copies 6 header words, an ISA one 4)
        // and its drivers. Once the first is disposed, another opens.
        using (var first = Open())
        {
            var refused = Throws<InvalidOperationException>(() => Board.Open(0, CardKind.Isa), "a second board while one is open");
            if (refused != null)
                Expect(refused.Message.StartsWith("Board 0 (USB) is still open") && refused.Message.Contains("one context per process"),
                       "the refusal says why: " + refused.Message);
            Throws<InvalidOperationException>(() => Board.Open(0, CardKind.Usb, Path.Combine(Scratch, "missing.board.json")),
                                              "refused before a named description is read");
            Equal(6, first.Scope(ScopeChannels.Both, samples: 100).Header.Length, "the first board's card kind after the refusal");
            Expect(Close(1.5, first.Voltage(1).Value), "the first board reads after the refusal");
            first.Dispose();
            using (var second = Board.Open(0, CardKind.Usb))
                Expect(Close(1.5, second.Voltage(1).Value), "a board opened after the first is disposed");
        }
    }

    static void AfterDispose()
    {
        Board board = Open();
        IEnumerable<RollingChunk> later = board.Rolling();
        board.Dispose();
        board.Dispose();
        board.Close();
        var calls = new (string what, Action call)[] {
            ("Voltage", () => board.Voltage(1)),
            ("Scope", () => board.Scope()),
            ("Rolling", () => board.Rolling()),
            ("a rolling enumeration made before", () => later.First()),
            ("Eeprom.Read", () => board.Eeprom.Read(0, 1)),
            ("Eeprom.Write", () => board.Eeprom.Write(0, new byte[1])),
            ("Serial.Send", () => board.Serial.Send(new byte[1])),
            ("Serial.Receive", () => board.Serial.Receive()),
            ("ApplicationInformation", () => board.ApplicationInformation()),
        };
        foreach (var c in calls)
            Throws<ObjectDisposedException>(c.call, c.what + " after Dispose");
        // The clean-up was made: a new board starts.
        using (var again = Open())
            Expect(again.Voltage(1).Value > 0, "a board opened after another was disposed");
    }

    // Leaving a foreach ends the acquisition; the time axis runs on from read to read.
    static void Rolling()
    {
        using (var board = Open())
        {
            var chunks = new List<RollingChunk>();
            foreach (RollingChunk chunk in board.Rolling(ScopeChannels.Both, samples: 50))
            {
                Expect(board.RollingActive, "an acquisition runs inside the foreach");
                Throws<InvalidOperationException>(() => board.Rolling().First(), "a second acquisition at once");
                chunks.Add(chunk);
                if (chunks.Count == 3)
                    break;
            }
            Expect(!board.RollingActive, "break ends the acquisition");
            Expect(chunks.Select(c => c.Read).SequenceEqual(new[] { 1, 2, 3 }), "read numbers");
            Expect(chunks.Select(c => c.Meaning.Read).SequenceEqual(new int?[] { 1, 2, 3 }), "the board's read numbers");
            Expect(chunks.Select(c => c.FirstIndex).SequenceEqual(new long[] { 0, 50, 100 }), "first indices");
            Expect(chunks.All(c => c.Channel(1).Values.Length == 50 && c.Channel(2).Values.All(v => v == -250)), "both channels' samples");
            Expect(Close(chunks[0].Time.Last() + 1e-4, chunks[1].Time[0]) && Close(chunks[1].Time.Last() + 1e-4, chunks[2].Time[0]),
                   "the time axis runs on");
            Equal("read,index,time (s),channel 1 voltage (mV),channel 2 voltage (mV)", chunks[0].CsvHeader(), "rolling CSV columns");
            Expect(chunks[1].ToCsv().Split('\n')[1].StartsWith("2,50,"), "a rolling CSV line: read, index in the acquisition");

            // The next acquisition starts anew.
            RollingChunk next = board.Rolling(ScopeChannels.Channel2).First();
            Expect(next.Read == 1 && next.Meaning.Read == 1 && next.Channels.Single().Number == 2 &&
                   next.Channel(2).Values.Length == 120, "a new one-channel acquisition after the break");
            Expect(!board.RollingActive, "First() leaves the enumeration too");
        }
        // Without a description: raw samples, no time axis, the index still runs on.
        using (var board = Open(description: "none"))
        {
            var two = board.Rolling(ScopeChannels.Channel1, samples: 40).Take(2).ToList();
            Expect(two[1].FirstIndex == 40 && two[1].Time == null && two[1].Channel(1).Unit == null, "raw rolling reads");
        }
    }

    // The EEPROM as byte arrays of the length read; serial and texts.
    static void Maintenance()
    {
        using (var board = Open())
        {
            board.Eeprom.Write(40, new byte[] { 1, 2, 3 });
            board.Eeprom.Write(0xAB, new byte[] { 5, 6 });
            byte[] read = board.Eeprom.Read(40, 3);
            Expect(read.SequenceEqual(new byte[] { 1, 2, 3 }), "three bytes read: " + BitConverter.ToString(read));
            Expect(board.Eeprom.Read(0xAB, 2).SequenceEqual(new byte[] { 5, 6 }), "a write's two address bytes");
            Equal(0, board.Eeprom.Read(40, 0).Length, "a read of no bytes");
            Throws<ArgumentOutOfRangeException>(() => board.Eeprom.Read(256, 1), "an address beyond its byte");
            Throws<ArgumentOutOfRangeException>(() => board.Eeprom.Read(0, 256), "a length beyond its byte");
            Throws<ArgumentOutOfRangeException>(() => board.Eeprom.Write(0x10000, new byte[1]), "an address beyond two bytes");
            Throws<ArgumentNullException>(() => board.Eeprom.Write(0, null), "no data");

            board.Serial.Open(9600);
            board.Serial.Send(Encoding.ASCII.GetBytes("ping"));
            Equal("ping", Encoding.ASCII.GetString(board.Serial.Receive()), "serial loopback");
            Equal(0, board.Serial.Receive().Length, "nothing waiting");
            board.Serial.Close();

            // One text buffer for every text call: each gives its own text.
            Equal("TARVION-SIM/APPLI/3.1/USB", board.ApplicationInformation(), "application text");
            Equal("TARVION-SIM/BOOT/1.0", board.BootInformation(), "boot text");
            Equal("RAM OK 65536", board.RamSelfTest(), "RAM report");
            Equal("TARVION-SIM/RUNNING/3.1/USB", board.RunningApplicationInformation(), "running application text");
        }
    }

    // A board that sends more than the length asked: the bytes asked for, as the board sent them.
    static void OversizedEeprom()
    {
        using (var board = Open())
            board.Eeprom.Write(60, new byte[] { 7, 8, 9 });
        using (var board = Open("fault.system.9 = oversized"))
        {
            byte[] read = board.Eeprom.Read(60, 2);
            Expect(read.SequenceEqual(new byte[] { 7, 8 }), "two bytes of an oversized reply: " + BitConverter.ToString(read));
        }
    }

    static int Main()
    {
        Directory.CreateDirectory(Scratch);
        try
        {
            Meters();
            ShortReply();
            TwoThreads();
            RawAndDescribed();
            Failures();
            Opening();
            AfterDispose();
            Rolling();
            Maintenance();
            OversizedEeprom();
        }
        finally
        {
            Directory.Delete(Scratch, true);
        }
        Console.WriteLine($"{passed} passed, {failed} failed");
        return failed == 0 ? 0 : 1;
    }
}
