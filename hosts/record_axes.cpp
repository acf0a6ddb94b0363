/*
 * Reads the sampling period, units, rolling position and sample count out of a record's header
 * words. Where a word sits depends on the kind of record and, for rolling records, on the card.
 * Each function checks the header's length before it reads, so a short header leaves defaults in
 * place.
 */
#include "record_axes.h"

namespace kalvesta_host {
namespace {

// Positions count from 0 in the header.
constexpr std::size_t period_word = 1;
constexpr std::size_t block_unit_word = 4;
constexpr std::size_t rolling_unit_word_isa = 6;
constexpr std::size_t rolling_unit_word_usb = 5;

// Zero and negative periods count as unknown; the cast would turn -1 into a huge period.
std::optional<std::uint32_t> period_of(std::span<const std::int32_t> header) {
    if (header.size() <= period_word || header[period_word] <= 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(header[period_word]);
}

} // namespace

SampleAxes block_axes(std::span<const std::int32_t> header) {
    SampleAxes axes;
    axes.period_us = period_of(header);
    if (header.size() > block_unit_word) {
        switch (header[block_unit_word]) {
        case 1: axes.units = {millivolts, millivolts}; break;
        case 2: axes.units = {microamperes, microamperes}; break;
        // Here the two channels differ: the first is voltage, the second current.
        case 3: axes.units = {millivolts, microamperes}; break;
        default: break; // 4 is raw bytes; anything else is not known
        }
    }
    return axes;
}

SampleAxes rolling_axes(std::span<const std::int32_t> header, CardKind card) {
    // Every card that is not ISA uses the USB layout.
    const bool usb = card != CardKind::isa;
    SampleAxes axes;
    axes.period_us = period_of(header);
    const std::size_t unit_word = usb ? rolling_unit_word_usb : rolling_unit_word_isa;
    if (header.size() > unit_word) {
        switch (header[unit_word]) {
        case 1: axes.units = {millivolts, millivolts}; break;
        case 5: axes.units = {ohms, ohms}; break;
        default: break;
        }
    }
    return axes;
}

RollingPosition rolling_position(std::span<const std::int32_t> header, CardKind card) {
    const bool usb = card != CardKind::isa;
    RollingPosition position;
    const std::size_t index_word = usb ? 2 : 3;
    // One check covers both reads, so the two fields are set together or not at all.
    if (header.size() > index_word) {
        position.read_number = header[0];
        position.first_index = header[index_word];
    }
    return position;
}

// The header's count is used only when positive and below the capacity: of 256, a count of 100
// gives 100, and 300 gives 256.
std::size_t block_samples(std::span<const std::int32_t> header, std::size_t capacity) {
    if (header.empty() || header[0] <= 0 || static_cast<std::size_t>(header[0]) >= capacity) {
        return capacity;
    }
    return static_cast<std::size_t>(header[0]);
}

} // namespace kalvesta_host
