// The high-level layer's errors: a call whose result code is not one of its export's success
// codes throws one of these, chosen by the group the code belongs to, as kalvesta.h groups them.
using System;

namespace Kalvesta
{

/// <summary>An export answered a code that is not one of its success codes.</summary>
/// <remarks>Catch a subclass for one group of codes: <see cref="BadArgumentException"/> (250),
/// <see cref="NullOrCountException"/> (253), <see cref="ExchangeFailedException"/> (254) and
/// <see cref="BoardStatusException"/> (any other code: the board's own status).</remarks>
public class KalvestaException : Exception
{
    /// <summary>The result code the export returned.</summary>
    public int Code { get; private set; }

    /// <summary>The export that returned it, with its leading underscore ("_VOLTMETRE_RESULTATS").</summary>
    public string Export { get; private set; }

    /// <summary>What the code means: the library's own meaning for its codes, else "the board's status N".</summary>
    public string Meaning { get; private set; }

    /// <summary>An error of <paramref name="export"/> answering <paramref name="code"/>.</summary>
    /// <param name="export">The export's name, with its leading underscore.</param>
    /// <param name="code">The result code it returned.</param>
    /// <param name="meaning">What the code means.</param>
    protected KalvestaException(string export, int code, string meaning)
        : base(export + " failed with " + code + ": " + meaning)
    {
        Export = export;
        Code = code;
        Meaning = meaning;
    }

    /// <summary>The error for <paramref name="code"/>, of the subclass of its group.</summary>
    /// <param name="export">The export's name, with its leading underscore.</param>
    /// <param name="code">The result code it returned (not one of its success codes).</param>
    /// <returns>The exception to throw.</returns>
    public static KalvestaException For(string export, int code)
    {
        return For(export, code, null);
    }

    /// <summary>What a result code means: kalvesta.h's meaning for the library's own codes, else
    /// "the board's status N".</summary>
    /// <param name="code">The result code.</param>
    /// <returns>The meaning.</returns>
    public static string MeaningOf(int code)
    {
        string known;
        return Native.ResultMeanings.TryGetValue(code, out known) ? known : "the board's status " + code;
    }

    /// <summary>As <see cref="For(string, int)"/>, with a meaning of the caller's (null: the code's own).</summary>
    /// <param name="export">The export's name, with its leading underscore.</param>
    /// <param name="code">The result code it returned.</param>
    /// <param name="meaning">What went wrong, or null for what the code means.</param>
    /// <returns>The exception to throw.</returns>
    internal static KalvestaException For(string export, int code, string meaning)
    {
        meaning = meaning ?? MeaningOf(code);
        switch ((Result)code)
        {
        case Result.BadArgument: return new BadArgumentException(export, code, meaning);
        case Result.NullOrCount: return new NullOrCountException(export, code, meaning);
        case Result.ExchangeFailed: return new ExchangeFailedException(export, code, meaning);
        default: return new BoardStatusException(export, code, meaning);
        }
    }
}

/// <summary>Code 250: a bad channel, selector or argument, found before anything was sent.</summary>
public sealed class BadArgumentException : KalvestaException
{
    internal BadArgumentException(string export, int code, string meaning) : base(export, code, meaning) {}
}

/// <summary>Code 253: a null pointer, or an element count out of range (a rolling reply's count).</summary>
public sealed class NullOrCountException : KalvestaException
{
    internal NullOrCountException(string export, int code, string meaning) : base(export, code, meaning) {}
}

/// <summary>Code 254: the exchange failed, the board's general status was set, no board was
/// found, or a lifecycle step failed.</summary>
public sealed class ExchangeFailedException : KalvestaException
{
    internal ExchangeFailedException(string export, int code, string meaning) : base(export, code, meaning) {}
}

/// <summary>Any other code: the board's own status, passed through by the library (its
/// meaning belongs to the board).</summary>
public sealed class BoardStatusException : KalvestaException
{
    internal BoardStatusException(string export, int code, string meaning) : base(export, code, meaning) {}
}

}
