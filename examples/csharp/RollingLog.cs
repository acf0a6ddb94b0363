// A rolling acquisition of both channels logged to a CSV file until Ctrl-C, through the
// high-level API (Kalvesta.Board): one line per sample with the read's number, the sample's
// index in the acquisition, its time in seconds and each channel in its unit, as the board's
// description gives them. Leaving the foreach ends the acquisition; disposing of the board
// closes it.
//
// Linux (mono), against the virtual board of the default build tree, from the source tree
// (20 reads here; without the count it runs until Ctrl-C):
//   mcs -r:System.Json -out:build/rolling-log.exe bindings/dotnet/*.cs examples/csharp/RollingLog.cs
//   LD_LIBRARY_PATH=build/linux/sim:build/linux/lib mono build/rolling-log.exe build/rolling.csv 20
// Arguments: the CSV file (rolling.csv when none is given), then at most how many reads (0,
// the default: until Ctrl-C), then the card kind (ISA, USB or USB_JOV; ISA, the virtual
// board's default, when none is given). Mono passes a Ctrl-C on to the program when it is
// typed at a terminal; a program started without one (by a script, or a service) ends at the
// signal without closing the board.
using System;
using System.IO;
using System.Threading;
using Kalvesta;

static class RollingLog
{
    static int Main(string[] args)
    {
        string path = args.Length > 0 ? args[0] : "rolling.csv";
        int reads = args.Length > 1 ? int.Parse(args[1]) : 0;
        CardKind card = args.Length > 2 ? (args[2] == "USB" ? CardKind.Usb : args[2] == "USB_JOV" ? CardKind.UsbJov : CardKind.Isa)
                                        : CardKind.Isa;
        var interrupted = new ManualResetEventSlim();
        Console.CancelKeyPress += (sender, e) =>
        {
            e.Cancel = true; // the loop below ends the acquisition and closes the board
            interrupted.Set();
        };
        int done = 0;
        try
        {
            using (Board board = Board.Open(0, card))
            using (var csv = new StreamWriter(path))
            {
                if (reads == 0)
                    Console.WriteLine($"logging both channels to {path}; Ctrl-C stops");
                foreach (RollingChunk chunk in board.Rolling(ScopeChannels.Both, period: 1e-3, samples: 100))
                {
                    chunk.WriteCsv(csv, chunk.Read == 1);
                    done = chunk.Read;
                    if (done == reads)
                        break;
                    // Paced by the signal the read delivered, where its period is known.
                    double span = chunk.PeriodS.HasValue ? chunk.PeriodS.Value * chunk.Channel(1).Values.Length : 0;
                    if (interrupted.Wait(TimeSpan.FromSeconds(span)))
                        break;
                }
            }
        }
        catch (KalvestaException error)
        {
            Console.Error.WriteLine(error.Message);
            return 1;
        }
        Console.WriteLine($"{done} reads written to {path}" + (interrupted.IsSet ? " (interrupted)" : ""));
        return 0;
    }
}
