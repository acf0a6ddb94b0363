// A short measurement through the .NET binding: start the board, read the voltage of both
// channels, capture channel 1 with the oscilloscope, print the firmware text, close.
//
// Linux (mono), against the virtual board of the default build tree, from the source tree:
//   mcs -r:System.Json -out:build/measure.exe bindings/dotnet/Kalvesta.cs bindings/dotnet/BoardDescription.cs examples/csharp/Measure.cs
//   LD_LIBRARY_PATH=build/linux/sim:build/linux/lib mono build/measure.exe
// Windows: the same three files, built for x86 (Kalvesta.dll is 32-bit).
// Values carry the units the board's description gives (the virtual board ships its own),
// raw values labelled raw where there is none.
// The one argument is the card kind (ISA, USB or USB_JOV; ISA, the virtual board's default,
// when none is given).
using System;
using System.Linq;
using Kalvesta;

static class Measure
{
    const uint Board = 0;

    // A call that did not succeed: its export's name and its code.
    sealed class CallFailed : Exception
    {
        public CallFailed(string export, int code)
            : base($"{export} failed: " +
                   (Enum.IsDefined(typeof(Result), code) ? ((Result)code).ToString() : "board status") + $" ({code})")
        {
        }
    }

    // Ends the run by an exception, so that the board is still closed on the way out.
    static void Check(string export, int code, int success = 0)
    {
        if (code != success)
            throw new CallFailed(export, code);
    }

    static int Main(string[] args)
    {
        try
        {
            Run(args.Length > 0 ? args[0] : "ISA");
            return 0;
        }
        catch (CallFailed failure)
        {
            Console.Error.WriteLine(failure.Message);
            return 1;
        }
    }

    static void Run(string card)
    {
        uint drivers;
        try
        {
            Check("_WAITBOARDINIT", Native.WAITBOARDINIT(0, 0, out drivers));
            Console.WriteLine($"{drivers} board driver(s)");
            Check("_APPLI_START", Native.APPLI_START(Board, card));
            BoardDescription description = BoardDescription.ForBoard(Board);
            foreach (int channel in new[] { 1, 2 })
            {
                Check("_VOLTMETRE_START", Native.VOLTMETRE_START(Board, channel, 1, 0, 0, 0, 0));
                var words = new int[Native.VOLTMETRE_RESULTATS_WORDS];
                Check("_VOLTMETRE_RESULTATS", Native.VOLTMETRE_RESULTATS(Board, channel, words));
                ResultValue reading = BoardDescription.Results(description, "_VOLTMETRE_RESULTATS", words)[0];
                Console.WriteLine(reading.Unit != null ? $"channel {channel}: {reading.Value:F3} {reading.Unit.Symbol}"
                                                       : $"channel {channel}: {reading.Raw} (raw)");
            }

            Check("_SCOPE_INIT_ACQUIS", Native.SCOPE_INIT_ACQUIS(Board, 1, 0, 0, 0, 0, 0));
            Check("_SCOPE_RUN", Native.SCOPE_RUN(Board, 1));
            var capture = KalvestaBlockRecord.Create();
            Check("_SCOPE_RESULTATS", Native.SCOPE_RESULTATS(Board, 1, ref capture));
            int headerWords = card == "USB" || card == "USB_JOV" ? 3 : 2; // what _SCOPE_RESULTATS fills
            short[] samples = capture.Shown(1, 1, description, headerWords);
            RecordMeaning meaning = BoardDescription.Meaning(description, RecordFamily.Block, Native.Card,
                                                             capture.Header.Take(headerWords).ToArray());
            string every = meaning.PeriodS.HasValue ? $" every {meaning.PeriodS.Value * 1e6:G} us" : "";
            string unit = meaning.Units[0] != null ? meaning.Units[0].Symbol : "(raw)";
            Console.WriteLine($"scope: {samples.Length} samples{every}, from {samples.Min()} to {samples.Max()} {unit}");
            Check("_SCOPE_STOP", Native.SCOPE_STOP(Board, 1));

            var text = new byte[Native.REPLY_BUFFER_BYTES];
            Check("_INFO_APPLI", Native.INFO_APPLI(Board, text));
            Console.WriteLine($"firmware: {Native.Text(text)}");
        }
        finally
        {
            Native.CLOSEBOARD();
            Native.CLEANUPMEAS();
        }
    }
}
