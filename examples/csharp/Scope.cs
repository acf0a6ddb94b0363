// Both oscilloscope channels in one capture through the high-level API (Kalvesta.Board),
// written to a CSV file: a time column in seconds and each channel in its unit, as the board's
// description gives them (raw samples, labelled raw, where it gives none).
//
// Linux (mono), against the virtual board of the default build tree, from the source tree:
//   mcs -r:System.Json -out:build/scope.exe bindings/dotnet/*.cs examples/csharp/Scope.cs
//   LD_LIBRARY_PATH=build/linux/sim:build/linux/lib mono build/scope.exe build/scope.csv
// Windows: the same files, built for the width of the Kalvesta.dll beside it.
// Arguments: the CSV file (scope.csv when none is given), then the card kind (ISA, USB or
// USB_JOV; ISA, the virtual board's default, when none is given).
using System;
using System.IO;
using System.Linq;
using Kalvesta;

static class ScopeExample
{
    static int Main(string[] args)
    {
        string path = args.Length > 0 ? args[0] : "scope.csv";
        CardKind card = args.Length > 1 ? Cards.Parse(args[1]) : CardKind.Isa;
        try
        {
            using (Board board = Board.Open(0, card))
            {
                Capture capture = board.Scope(ScopeChannels.Both, period: 100e-6, samples: 500);
                File.WriteAllText(path, capture.ToCsv());
                foreach (CaptureChannel channel in capture.Channels)
                    Console.WriteLine($"channel {channel.Number}: {channel.Values.Length} samples from " +
                                      $"{channel.Values.Min():G4} to {channel.Values.Max():G4}, {channel.Label}");
                Console.WriteLine(capture.PeriodS.HasValue ? $"every {capture.PeriodS.Value * 1e6:G4} us; written to {path}"
                                                           : $"no sample period known (raw); written to {path}");
            }
            return 0;
        }
        catch (KalvestaException error)
        {
            Console.Error.WriteLine(error.Message);
            return 1;
        }
    }
}

static class Cards
{
    public static CardKind Parse(string text)
    {
        return text == "USB" ? CardKind.Usb : text == "USB_JOV" ? CardKind.UsbJov : CardKind.Isa;
    }
}
