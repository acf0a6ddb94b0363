// Our own reader of INI files, answering exactly as Windows' private-profile functions
// do, so that the Linux build reads KALVESTA.INI as the Windows build does. Windows'
// rules are followed even where they surprise: only the first section of a name and the
// first key of a name count, there is no comment syntax (";x=1" is the key ";x"), one
// pair of matching quotes is stripped, and a key without '=' reads as missing.
//
// Portable C++ only: it works on the file's bytes, already in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kalvesta::platform {

// `content` is the file's bytes, or nullopt when the file does not exist. Windows gives
// the same answers for a missing file as for an empty one, so both read the same here;
// the optional only saves callers from inventing an empty buffer.
//
// `section` and `key` are names, never null (Windows' null, which lists the sections or
// keys, is not offered; a null name answers as a missing key).
//
// Bytes are compared and copied as they are, as Windows does with a single-byte ANSI code
// page. A file beginning with a UTF-8, UTF-16LE or UTF-16BE byte-order mark is Unicode:
// Windows hands its non-ASCII text back in the ANSI code page, this reader hands it back
// as UTF-8 and matches non-ASCII names by their UTF-8 bytes. ASCII text, which is all the
// library's own settings use, reads identically either way.

// Same contract as GetPrivateProfileStringA with a non-null section and key: copies the
// value (or the default when the section/key is missing) into buffer of `size` bytes,
// always NUL-terminated when size > 0, and returns the number of characters copied
// (without NUL). A null default reads as "".
uint32_t profile_string_from(std::optional<std::string_view> content, const char* section, const char* key,
                             const char* default_value, char* buffer, uint32_t size) noexcept;

// Same contract as GetPrivateProfileIntA: the default when the key is missing or its value
// is empty, otherwise the value read as a number (optional sign, 0x/0o/0b prefixes, up to
// the first non-digit, wrapping modulo 2^32), returned as the raw 32-bit pattern.
uint32_t profile_int_from(std::optional<std::string_view> content, const char* section, const char* key,
                          int32_t default_value) noexcept;

} // namespace kalvesta::platform
