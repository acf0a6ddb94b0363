// What a board's words mean, read from its board description file (docs/board-description.md):
// which header word of a record announces its samples, its sample period, its first sample's
// time and each channel's unit and scale, and what each result word of a meter read is. The
// meaning belongs to the board, not to the library: without a description values are raw and
// labelled "raw".
//
//   var d = BoardDescription.Read("drivers/sim/TARVION-SIM.board.json");
//   RecordMeaning m = BoardDescription.Meaning(d, RecordFamily.Block, CardKind.Usb, header);
//   ResultValue[] v = BoardDescription.Results(d, "_VOLTMETRE_RESULTATS", words);
//   BoardDescription.Choose(null, Native.Text(infoText))   // as a host finds it
//
// The C++ hosts and the Python binding (kalvesta.board) read the same files to the same
// answers; hosts/board_description_cases.json holds every reader to them. Compile with
// -r:System.Json (Debian: libmono-system-json4.0-cil).
using System;
using System.Collections.Generic;
using System.IO;
using System.Json;
using System.Linq;
using System.Text.RegularExpressions;

namespace Kalvesta
{

/// <summary>A file that is no board description; the message starts with its name.</summary>
public class DescriptionException : Exception
{
    /// <summary>A refusal whose message starts with the file's name.</summary>
    public DescriptionException(string message) : base(message) {}
}

/// <summary>A value shown is the raw word or sample times Scale, in Symbol.</summary>
public sealed class Unit
{
    /// <summary>What is measured, as "voltage".</summary>
    public string Quantity { get; private set; }
    /// <summary>The unit's symbol, as "mV".</summary>
    public string Symbol { get; private set; }
    /// <summary>What one raw count is worth in Symbol.</summary>
    public double Scale { get; private set; }

    /// <summary>A unit of the given quantity, symbol and scale.</summary>
    public Unit(string quantity, string symbol, double scale)
    {
        Quantity = quantity;
        Symbol = symbol;
        Scale = scale;
    }

    /// <summary>"voltage (mV)", or "raw" without a unit.</summary>
    public static string Label(Unit unit)
    {
        return unit == null ? "raw" : unit.Quantity + " (" + unit.Symbol + ")";
    }
}

/// <summary>The kinds of record the library fills.</summary>
public enum RecordFamily
{
    /// <summary>A block read's record (KalvestaBlockRecord).</summary>
    Block,
    /// <summary>A data read's record (KalvestaDataRecord).</summary>
    Data,
    /// <summary>A rolling read's record (KalvestaRollRecord, KalvestaRollRecordV1V2).</summary>
    Rolling,
}

/// <summary>What a record's header words say; null where the description says nothing.</summary>
public sealed class RecordMeaning
{
    /// <summary>The samples per channel the header announces (before any cap).</summary>
    public int? Samples;
    /// <summary>The sample period in seconds.</summary>
    public double? PeriodS;
    /// <summary>When the first sample was taken, in seconds.</summary>
    public double? FirstSampleS;
    /// <summary>The read's number.</summary>
    public int? Read;
    /// <summary>Each channel's unit; null for raw samples.</summary>
    public Unit[] Units = new Unit[2];

    /// <summary>The samples of a channel to show: those announced, at most those delivered.</summary>
    public int Shown(int delivered)
    {
        return Samples.HasValue ? Math.Min(Samples.Value, delivered) : delivered;
    }
}

/// <summary>One result word: Name is "raw" where the description says nothing of it.</summary>
public sealed class ResultValue
{
    /// <summary>The word's index in the result array.</summary>
    public int Word;
    /// <summary>What the word is, or "raw".</summary>
    public string Name;
    /// <summary>The word as the board sent it.</summary>
    public int Raw;
    /// <summary>Its unit; null for a raw word.</summary>
    public Unit Unit;
    /// <summary>Raw times the unit's scale (Raw without a unit).</summary>
    public double Value;
}

/// <summary>A board description: what the words and samples of one board mean.</summary>
public sealed class BoardDescription
{
    /// <summary>The environment variable that names a description file (or "none").</summary>
    public const string EnvironmentVariable = "KALVESTA_BOARD_DESCRIPTION";
    const string FormatName = "kalvesta-board-description";
    const int MaxWord = 1000; // far beyond any record or result array
    static readonly string[] CardKeys = { "ISA", "USB", "USB_JOV" };

    sealed class TimeWord
    {
        public int Word;
        public bool InPeriods;
        public double CountsPerSecond = 1; // divided by, as every reader does
    }

    sealed class HeaderWords
    {
        public int? Samples, Read;
        public TimeWord Period, FirstSample;
        public int? UnitWord;
        public Dictionary<int, Unit[]> UnitCodes = new Dictionary<int, Unit[]>();
    }

    /// <summary>The file the description was read from.</summary>
    public string Path { get; private set; }
    /// <summary>The name the board gives itself in its information texts.</summary>
    public string Board { get; private set; }

    HeaderWords block = new HeaderWords(), data = new HeaderWords();
    HeaderWords[] rolling = { new HeaderWords(), new HeaderWords(), new HeaderWords() };
    Dictionary<string, List<Tuple<int, string, Unit>>> results = new Dictionary<string, List<Tuple<int, string, Unit>>>();

    static JsonValue Member(JsonValue obj, string key, string where)
    {
        if (obj == null || obj.JsonType != JsonType.Object || !obj.ContainsKey(key))
            throw new DescriptionException(where + ": \"" + key + "\" is missing");
        return obj[key];
    }

    static bool IsObject(JsonValue value, string key)
    {
        return value.JsonType == JsonType.Object && value.ContainsKey(key);
    }

    static int WordIndex(JsonValue field, string where)
    {
        JsonValue word = Member(field, "word", where);
        double number = word.JsonType == JsonType.Number ? (double)word : -1;
        if (number < 0 || number >= MaxWord || number != Math.Floor(number) || word.ToString().Contains("."))
            throw new DescriptionException(where + ": \"word\" must be a word index (0 to 999)");
        return (int)number;
    }

    static Unit UnitOf(JsonValue units, JsonValue name, string where)
    {
        if (name == null || name.JsonType != JsonType.String || units == null || !units.ContainsKey((string)name))
            throw new DescriptionException(where + ": the unit " + (name == null ? "null" : name.ToString())
                                           + " is not among \"units\"");
        string key = (string)name, at = "units." + key;
        JsonValue entry = units[key];
        JsonValue quantity = Member(entry, "quantity", at), symbol = Member(entry, "symbol", at),
                  scale = Member(entry, "scale", at);
        if (quantity.JsonType != JsonType.String || symbol.JsonType != JsonType.String || scale.JsonType != JsonType.Number)
            throw new DescriptionException(at + ": \"quantity\" and \"symbol\" are texts, \"scale\" a number");
        return new Unit((string)quantity, (string)symbol, (double)scale);
    }

    static TimeWord Time(JsonValue field, string where)
    {
        var time = new TimeWord { Word = WordIndex(field, where) };
        JsonValue unit = Member(field, "unit", where);
        string name = unit.JsonType == JsonType.String ? (string)unit : "";
        switch (name)
        {
        case "periods": time.InPeriods = true; break;
        case "s": time.CountsPerSecond = 1; break;
        case "ms": time.CountsPerSecond = 1e3; break;
        case "us": time.CountsPerSecond = 1e6; break;
        default: throw new DescriptionException(where + ": \"unit\" is one of s, ms, us, periods");
        }
        return time;
    }

    static HeaderWords Words(JsonValue family, JsonValue units, string where)
    {
        if (family.JsonType != JsonType.Object)
            throw new DescriptionException(where + " must be an object");
        var words = new HeaderWords();
        if (family.ContainsKey("samples"))
            words.Samples = WordIndex(family["samples"], where + ".samples");
        if (family.ContainsKey("read"))
            words.Read = WordIndex(family["read"], where + ".read");
        if (family.ContainsKey("period"))
        {
            words.Period = Time(family["period"], where + ".period");
            if (words.Period.InPeriods)
                throw new DescriptionException(where + ".period: a period is not counted in periods");
        }
        if (family.ContainsKey("first_sample"))
            words.FirstSample = Time(family["first_sample"], where + ".first_sample");
        if (family.ContainsKey("channel_units"))
        {
            string at = where + ".channel_units";
            JsonValue field = family["channel_units"];
            words.UnitWord = WordIndex(field, at);
            JsonValue codes = Member(field, "codes", at);
            if (codes.JsonType != JsonType.Object)
                throw new DescriptionException(at + ".codes must be an object");
            foreach (KeyValuePair<string, JsonValue> code in (JsonObject)codes)
            {
                int value;
                if (!Regex.IsMatch(code.Key, "^[+-]?[0-9]+$") || !int.TryParse(code.Key, out value)
                    || code.Value == null || code.Value.JsonType != JsonType.Array || code.Value.Count != 2)
                    throw new DescriptionException(at + ".codes: \"" + code.Key + "\" must be a whole number giving two units");
                words.UnitCodes[value] = new[] { UnitOf(units, code.Value[0], at), UnitOf(units, code.Value[1], at) };
            }
        }
        return words;
    }

    BoardDescription(JsonValue root, string path)
    {
        Path = path;
        JsonValue format = Member(root, "format", "the file");
        if (format.JsonType != JsonType.String || (string)format != FormatName)
            throw new DescriptionException("\"format\" is not \"" + FormatName + "\"");
        JsonValue version = Member(root, "version", "the file");
        if (version.JsonType != JsonType.Number || (double)version != 1)
            throw new DescriptionException("\"version\" " + version + " is not 1, the one this reader knows");
        JsonValue board = Member(root, "board", "the file");
        if (board.JsonType != JsonType.String)
            throw new DescriptionException("\"board\" must be a text");
        Board = (string)board;
        JsonValue units = root.ContainsKey("units") ? root["units"] : new JsonObject();
        if (root.ContainsKey("block"))
            block = Words(root["block"], units, "block");
        if (root.ContainsKey("data"))
            data = Words(root["data"], units, "data");
        for (int card = 0; card < CardKeys.Length; ++card)
            if (root.ContainsKey("rolling") && IsObject(root["rolling"], CardKeys[card]))
                rolling[card] = Words(root["rolling"][CardKeys[card]], units, "rolling." + CardKeys[card]);
        if (root.ContainsKey("results"))
        {
            foreach (KeyValuePair<string, JsonValue> export in (JsonObject)root["results"])
            {
                string at = "results." + export.Key;
                if (export.Value == null || export.Value.JsonType != JsonType.Array)
                    throw new DescriptionException(at + " must be a list of words");
                var list = new List<Tuple<int, string, Unit>>();
                foreach (JsonValue entry in (JsonArray)export.Value)
                {
                    int word = WordIndex(entry, at);
                    JsonValue name = Member(entry, "name", at);
                    if (name.JsonType != JsonType.String)
                        throw new DescriptionException(at + ": \"name\" must be a text");
                    list.Add(Tuple.Create(word, (string)name, entry.ContainsKey("unit") ? UnitOf(units, entry["unit"], at) : null));
                }
                results[export.Key] = list;
            }
        }
    }

    /// <summary>The description in text; DescriptionException when it is none.</summary>
    public static BoardDescription Parse(string text, string path)
    {
        JsonValue root;
        try
        {
            root = JsonValue.Parse(text);
        }
        catch (Exception)
        {
            throw new DescriptionException(path + ": not JSON");
        }
        try
        {
            return new BoardDescription(root, path);
        }
        catch (DescriptionException error)
        {
            throw new DescriptionException(path + ": " + error.Message);
        }
        catch (Exception error) // a value of an unexpected type where the format has another
        {
            throw new DescriptionException(path + ": " + error.Message);
        }
    }

    /// <summary>Reads and checks a description file; a DescriptionException says what is wrong.</summary>
    public static BoardDescription Read(string path)
    {
        string text;
        try
        {
            text = File.ReadAllText(path);
        }
        catch (Exception)
        {
            throw new DescriptionException(path + ": cannot be read");
        }
        return Parse(text, path);
    }

    static int? At(int[] header, int word)
    {
        return word < header.Length ? header[word] : (int?)null;
    }

    /// <summary>What a record's header words say (header: the words the export filled);
    /// nothing without a description.</summary>
    public static RecordMeaning Meaning(BoardDescription description, RecordFamily family, CardKind card, int[] header)
    {
        var meaning = new RecordMeaning();
        if (description == null)
            return meaning;
        HeaderWords words = family == RecordFamily.Block ? description.block
                            : family == RecordFamily.Data ? description.data : description.rolling[(int)card];
        if (words.Samples.HasValue && At(header, words.Samples.Value).HasValue)
            meaning.Samples = Math.Max(At(header, words.Samples.Value).Value, 0);
        if (words.Read.HasValue)
            meaning.Read = At(header, words.Read.Value);
        if (words.Period != null)
        {
            int? period = At(header, words.Period.Word);
            if (period.HasValue && period.Value > 0)
                meaning.PeriodS = period.Value / words.Period.CountsPerSecond;
        }
        if (words.FirstSample != null)
        {
            int? first = At(header, words.FirstSample.Word);
            if (first.HasValue && words.FirstSample.InPeriods)
                meaning.FirstSampleS = meaning.PeriodS.HasValue ? first.Value * meaning.PeriodS.Value : (double?)null;
            else if (first.HasValue) // a board time: the word's bits, unsigned
                meaning.FirstSampleS = unchecked((uint)first.Value) / words.FirstSample.CountsPerSecond;
        }
        if (words.UnitWord.HasValue)
        {
            int? code = At(header, words.UnitWord.Value);
            Unit[] pair;
            if (code.HasValue && words.UnitCodes.TryGetValue(code.Value, out pair))
                meaning.Units = (Unit[])pair.Clone();
        }
        return meaning;
    }

    /// <summary>Every result word, with its meaning where the description gives one.</summary>
    public static ResultValue[] Results(BoardDescription description, string export, int[] words)
    {
        var values = words.Select((w, i) => new ResultValue { Word = i, Name = "raw", Raw = w, Value = w }).ToArray();
        List<Tuple<int, string, Unit>> described;
        if (description == null || !description.results.TryGetValue(export, out described))
            return values;
        foreach (var word in described.Where(d => d.Item1 < values.Length))
        {
            ResultValue value = values[word.Item1];
            value.Name = word.Item2;
            value.Unit = word.Item3;
            value.Value = word.Item3 != null ? value.Raw * word.Item3.Scale : value.Raw;
        }
        return values;
    }

    /// <summary>The name a board gives itself: its information text up to the first '/', when
    /// it is a plain name (letters, digits, '-', '_', '.', not starting with '.'); else "".</summary>
    public static string BoardNameOf(string informationText)
    {
        string name = (informationText ?? "").Split('/')[0];
        return Regex.IsMatch(name, "^[A-Za-z0-9_.-]{1,64}$") && !name.StartsWith(".") ? name : "";
    }

    /// <summary>The file name a board's description goes by: NAME.board.json.</summary>
    public static string FileName(string boardName)
    {
        return boardName + ".board.json";
    }

    /// <summary>Each directory of the loader's search path (LD_LIBRARY_PATH; PATH on
    /// Windows), beside the board's driver library, then programDir.</summary>
    public static List<string> Directories(string programDir)
    {
        bool windows = Environment.OSVersion.Platform == PlatformID.Win32NT;
        string search = Environment.GetEnvironmentVariable(windows ? "PATH" : "LD_LIBRARY_PATH") ?? "";
        var directories = search.Split(windows ? ';' : ':').Where(d => d.Length > 0).ToList();
        if (!string.IsNullOrEmpty(programDir))
            directories.Add(programDir);
        return directories;
    }

    /// <summary>named (a path, or "none" for raw values), else $KALVESTA_BOARD_DESCRIPTION, else
    /// the description of the board that informationText names, looked up in Directories().
    /// Null: no description. A named file that is no description throws DescriptionException;
    /// so does a found one that is broken.</summary>
    public static BoardDescription Choose(string named, string informationText, string programDir = null)
    {
        string path = !string.IsNullOrEmpty(named) ? named : Environment.GetEnvironmentVariable(EnvironmentVariable) ?? "";
        if (path == "none")
            return null;
        if (path.Length > 0)
            return Read(path);
        string board = BoardNameOf(informationText);
        if (board.Length == 0)
            return null;
        foreach (string directory in Directories(programDir))
        {
            string candidate = System.IO.Path.Combine(directory, FileName(board));
            if (!File.Exists(candidate))
                continue;
            BoardDescription found = Read(candidate);
            if (found.Board != board)
                throw new DescriptionException(candidate + ": describes board \"" + found.Board + "\", not \"" + board + "\"");
            return found;
        }
        return null;
    }

    /// <summary>As a host finds the description of the started board: named, else the
    /// environment's, else the one its _INFO_APPLI text names (one exchange with the board).</summary>
    public static BoardDescription ForBoard(uint board, string named = null)
    {
        string path = !string.IsNullOrEmpty(named) ? named : Environment.GetEnvironmentVariable(EnvironmentVariable) ?? "";
        if (path.Length > 0)
            return Choose(path, null);
        var text = new byte[Native.REPLY_BUFFER_BYTES];
        return Native.INFO_APPLI(board, text) == 0 ? Choose(null, Native.Text(text)) : null;
    }
}

}

namespace Kalvesta
{

/// <summary>A block record's samples as the board description announces them.</summary>
public static class DescribedRecords
{
    /// <summary>Channel channel (1 or 2) of a block record of channels channels, cut to the
    /// samples its header announces where the description says which word does (never more
    /// than the record holds); headerWords: how many header words the export filled.</summary>
    public static short[] Shown(this KalvestaBlockRecord record, int channel, int channels, BoardDescription description,
                                int headerWords)
    {
        short[] samples = record.Channel(channel, channels);
        var header = record.Header.Take(Math.Min(headerWords, record.Header.Length)).ToArray();
        RecordMeaning meaning = BoardDescription.Meaning(description, RecordFamily.Block, Native.Card, header);
        return samples.Take(meaning.Shown(samples.Length)).ToArray();
    }
}

}
