// Captures: the samples of a block or rolling record as numbers in the description's units,
// with a time axis where it gives one, and as CSV.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Text;

namespace Kalvesta
{

/// <summary>One channel of a capture: only the samples its header announced and the library
/// delivered.</summary>
public sealed class CaptureChannel
{
    /// <summary>The board's channel: 1 or 2.</summary>
    public int Number { get; private set; }

    /// <summary>The samples as the board sent them.</summary>
    public short[] Raw { get; private set; }

    /// <summary>The samples times the unit's scale; the raw samples where no unit is known.</summary>
    public double[] Values { get; private set; }

    /// <summary>The unit of <see cref="Values"/>; null when the description gives none (raw samples).</summary>
    public Unit Unit { get; private set; }

    /// <summary>"voltage (mV)", or "raw".</summary>
    public string Label { get { return Unit.Label(Unit); } }

    internal CaptureChannel(int number, short[] raw, Unit unit)
    {
        Number = number;
        Raw = raw;
        Unit = unit;
        Values = raw.Select(s => unit != null ? s * unit.Scale : s).ToArray();
    }
}

/// <summary>A scope capture: its channels' samples, the time axis where the board description
/// gives a sample period, and the header words and card kind it was read with.</summary>
public class Capture
{
    /// <summary>The export that read the record ("_SCOPE_RESULTATS_V1V2").</summary>
    public string Export { get; private set; }

    /// <summary>The card kind the record was read by (it decides where the header's counts stand).</summary>
    public CardKind Card { get; private set; }

    /// <summary>The header words the export copied, as the board sent them.</summary>
    public int[] Header { get; private set; }

    /// <summary>What the description says of the header words (empty without a description).</summary>
    public RecordMeaning Meaning { get; private set; }

    /// <summary>The name of the board whose description was used; null for raw values.</summary>
    public string DescribedBy { get; private set; }

    /// <summary>The channels, in the order of the record.</summary>
    public IReadOnlyList<CaptureChannel> Channels { get; private set; }

    /// <summary>The time between two samples in seconds; null where the description gives none.</summary>
    public double? PeriodS { get { return Meaning.PeriodS; } }

    /// <summary>The time of each sample in seconds, from the first sample's time where the
    /// description gives it (else from 0); null where it gives no period (use the sample index).</summary>
    public double[] Time { get; private set; }

    internal Capture(string export, CardKind card, int[] header, RecordMeaning meaning, BoardDescription description,
                     IEnumerable<CaptureChannel> channels, double? start)
    {
        Export = export;
        Card = card;
        Header = header;
        Meaning = meaning;
        DescribedBy = description == null ? null : description.Board;
        Channels = channels.ToList();
        int longest = Channels.Count == 0 ? 0 : Channels.Max(c => c.Raw.Length);
        if (meaning.PeriodS.HasValue)
        {
            double period = meaning.PeriodS.Value, first = start ?? 0;
            Time = Enumerable.Range(0, longest).Select(i => first + i * period).ToArray();
        }
    }

    /// <summary>The channel of the board's number.</summary>
    /// <param name="number">1 or 2.</param>
    /// <returns>That channel.</returns>
    /// <exception cref="ArgumentOutOfRangeException">The capture does not hold that channel.</exception>
    public CaptureChannel Channel(int number)
    {
        CaptureChannel found = Channels.FirstOrDefault(c => c.Number == number);
        if (found == null)
            throw new ArgumentOutOfRangeException(nameof(number), number, "the capture holds channels " +
                                                  string.Join(", ", Channels.Select(c => c.Number)));
        return found;
    }

    /// <summary>The samples of the capture as CSV: a header line, then one line per sample.</summary>
    /// <returns>The CSV text, lines ending in "\n".</returns>
    public string ToCsv()
    {
        var text = new StringWriter(CultureInfo.InvariantCulture) { NewLine = "\n" };
        WriteCsv(text, true);
        return text.ToString();
    }

    /// <summary>The CSV's header line: "index", "time (s)" where there is a time axis, then each
    /// channel with its unit ("channel 1 voltage (mV)", or "channel 1 raw").</summary>
    /// <returns>The line, without its line end.</returns>
    public virtual string CsvHeader()
    {
        var columns = new List<string> { "index" };
        if (Time != null)
            columns.Add("time (s)");
        columns.AddRange(Channels.Select(c => "channel " + c.Number + " " + c.Label));
        return string.Join(",", columns);
    }

    /// <summary>Writes the capture as CSV: numbers in the invariant culture, an empty cell where
    /// a channel has fewer samples than another.</summary>
    /// <param name="writer">Where the lines go.</param>
    /// <param name="withHeader">Whether the header line goes first.</param>
    public void WriteCsv(TextWriter writer, bool withHeader)
    {
        if (withHeader)
            writer.Write(CsvHeader() + "\n");
        int longest = Channels.Count == 0 ? 0 : Channels.Max(c => c.Raw.Length);
        var line = new StringBuilder();
        for (int i = 0; i < longest; ++i)
        {
            line.Clear();
            line.Append(LeadingCells(i));
            if (Time != null)
                line.Append(',').Append(Time[i].ToString("R", CultureInfo.InvariantCulture));
            foreach (CaptureChannel channel in Channels)
            {
                line.Append(',');
                if (i < channel.Values.Length)
                    line.Append(channel.Values[i].ToString("R", CultureInfo.InvariantCulture));
            }
            writer.Write(line.Append('\n').ToString());
        }
    }

    /// <summary>The cells before the time of sample i: its index.</summary>
    /// <param name="i">The sample's index in this capture.</param>
    /// <returns>The cells, separated by commas.</returns>
    protected virtual string LeadingCells(int i)
    {
        return i.ToString(CultureInfo.InvariantCulture);
    }
}

/// <summary>One read of a rolling acquisition: its samples, their place in the acquisition and
/// a time axis that runs on from the previous read.</summary>
public sealed class RollingChunk : Capture
{
    /// <summary>The number of this read in the enumeration: 1 for the first.</summary>
    public int Read { get; private set; }

    /// <summary>The index, in the acquisition, of this read's first sample (per channel).</summary>
    public long FirstIndex { get; private set; }

    /// <summary>The read's result code: 0, or 44 where the board said so (both deliver samples).</summary>
    public int Code { get; private set; }

    internal RollingChunk(string export, CardKind card, int[] header, RecordMeaning meaning, BoardDescription description,
                          IEnumerable<CaptureChannel> channels, int read, long firstIndex, int code)
        : base(export, card, header, meaning, description, channels,
               meaning.FirstSampleS ?? (meaning.PeriodS.HasValue ? firstIndex * meaning.PeriodS.Value : (double?)null))
    {
        Read = read;
        FirstIndex = firstIndex;
        Code = code;
    }

    /// <summary>"read,index", then the columns of a capture; the index counts from the start of the acquisition.</summary>
    /// <returns>The line, without its line end.</returns>
    public override string CsvHeader()
    {
        return "read," + base.CsvHeader();
    }

    /// <summary>The read's number and the sample's index in the acquisition.</summary>
    /// <param name="i">The sample's index in this read.</param>
    /// <returns>The cells, separated by commas.</returns>
    protected override string LeadingCells(int i)
    {
        return Read.ToString(CultureInfo.InvariantCulture) + "," + (FirstIndex + i).ToString(CultureInfo.InvariantCulture);
    }
}

}
