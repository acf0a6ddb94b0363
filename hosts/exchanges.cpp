/*
 * Turns a flat list of recorded driver calls into exchanges, then formats each as text columns or
 * extracts its result words. Pairing looks only at neighbouring calls, and the guess made at that
 * point is what the later functions read. Exchanges point into the recorded list instead of
 * copying it, so that list must outlive them and must not be reallocated meanwhile.
 */
#include "exchanges.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "exports_table.h"

namespace kalvesta::cli {

using kalvesta::drivers::DriverCall;
using kalvesta::drivers::RecordedCall;

ExportGuess guess_of(const RecordedCall& call) {
    ExportGuess guess;
    if (call.call == DriverCall::SendMeasBoardCmd) {
        if (call.command) {
            guess = export_of(*call.command);
        } else {
            guess.names = "(no command block)";
        }
    } else if (call.call == DriverCall::GetMeasBoardResult) {
        guess.names = "(a fetch without its send)";
    } else {
        guess.names = std::string(kalvesta::drivers::call_name(call.call)) + " (" + lifecycle_export(call.call) + ")";
    }
    return guess;
}

std::vector<Exchange> exchanges_of(const std::vector<RecordedCall>& calls) {
    std::vector<Exchange> exchanges;
    for (size_t i = 0; i < calls.size(); ++i) {
        Exchange e;
        e.send = &calls[i];
        e.guess = guess_of(calls[i]);
        // Only a fetch directly after its send is paired, and the increment consumes it so it gets
        // no exchange of its own. Send, fetch, send, reset gives three exchanges, the second
        // without a fetch.
        if (calls[i].call == DriverCall::SendMeasBoardCmd && i + 1 < calls.size() &&
            calls[i + 1].call == DriverCall::GetMeasBoardResult) {
            e.fetch = &calls[++i];
        }
        exchanges.push_back(std::move(e));
    }
    return exchanges;
}

Columns columns_of(const Exchange& e) {
    Columns c;
    const RecordedCall& s = *e.send;
    c.line = std::to_string(s.line);
    char time[32];
    // Microseconds become milliseconds with three decimals: 1500 prints as 1.500.
    std::snprintf(time, sizeof time, "%.3f", static_cast<double>(s.time_us) / 1000.0);
    c.time_ms = time;
    c.name = e.guess.names;
    if (s.command) {
        c.command_class = std::to_string(s.command->Class);
        c.code = std::to_string(s.command->Code);
        c.data_size = std::to_string(s.command->DataSize);
    }
    if (s.status) {
        c.status = std::to_string(s.status->Status_General) + "/" + std::to_string(s.status->Status_Comm) + "/" +
                   std::to_string(s.status->Received_Data_Size);
    }
    // A lone fetch sits in send, so its reply is taken from there. No fetch leaves the column
    // empty, which differs from 0 for an empty reply.
    const RecordedCall* fetch = s.call == DriverCall::GetMeasBoardResult ? &s : e.fetch;
    c.reply = fetch != nullptr ? std::to_string(fetch->reply.size()) : "";
    if (s.call == DriverCall::SendMeasBoardCmd) {
        c.result = "send " + std::to_string(s.result) +
                   (e.fetch != nullptr ? ", fetch " + std::to_string(e.fetch->result) : "");
    } else if (s.call == DriverCall::EnumMeasDrivers && s.count) {
        c.result = std::to_string(s.result) + " (count " + std::to_string(*s.count) + ")";
    } else {
        c.result = std::to_string(s.result);
    }
    return c;
}

std::vector<kalvesta::hosts::ResultValue> result_words_of(const Exchange& e,
                                                          const kalvesta::hosts::BoardDescription* description) {
    // When several exports match, the first one named decides how the reply is read. Unknown
    // commands and life-cycle calls leave that name empty.
    const ExportSpec* signature = find_export(e.guess.first);
    if (signature == nullptr || e.fetch == nullptr || !e.send->status || e.send->status->Status_Comm != 0) {
        return {};
    }
    for (const ArgSpec& arg : signature->args) {
        if (arg.kind != ArgKind::result_words) {
            continue;
        }
        const std::vector<uint8_t>& reply = e.fetch->reply;
        // The smaller of the array size and the whole words received: a 10-byte reply to an array
        // of 4 gives 2 words, and the last 2 bytes are ignored.
        std::vector<std::int32_t> words(std::min<size_t>(arg.size, reply.size() / 4));
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!words.empty()) {
            std::memcpy(words.data(), reply.data(), 4 * words.size());
        }
        return kalvesta::hosts::result_meaning(description, e.guess.first, words);
    }
    return {};
}

} // namespace kalvesta::cli
