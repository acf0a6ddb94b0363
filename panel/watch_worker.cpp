/*
 * Follows a served board on a thread of its own and turns its news into events for the pages. The
 * link hands each piece of news to on_news, which updates the kept state and then publishes an
 * event; a served call goes through on_call, which pairs a fetch with the send before it in the
 * same session. state() gives a page opened later the same picture from another thread, so what it
 * reads is guarded by mutex_. The open sends are used by the watching thread alone and need no
 * lock.
 */
#include "watch_worker.h"

#include "exchanges.h"

namespace kalvesta::panel {
namespace {

using json = nlohmann::json;
using kalvesta::drivers::DriverCall;
using kalvesta::drivers::RecordedCall;
using kalvesta::remote::WatchNews;

// The exchanges a page opened later is shown: about a screenful and a half.
constexpr std::size_t kept_rows = 50;

json readings_of(const std::vector<kalvesta::hosts::ResultValue>& words) {
    json out = json::array();
    for (const auto& word : words) {
        out.push_back({{"word", word.word},
                       {"name", word.name},
                       {"raw", word.raw},
                       {"value", word.value},
                       {"symbol", word.unit ? json(word.unit->symbol) : json(nullptr)}});
    }
    return out;
}

} // namespace

// Members are initialised in the order the class declares them, so server_ and board_ must be
// declared before link_, which moves the settings away. The thread starts in the body, when every
// member is ready.
WatchWorker::WatchWorker(kalvesta::remote::ClientSettings settings, Publish publish,
                         const kalvesta::hosts::BoardDescription* description)
    : server_(settings.host + ":" + settings.port), board_(settings.board), publish_(std::move(publish)),
      description_(description), link_(std::move(settings)),
      link_state_({{"up", false}, {"reason", "connecting"}}) {
    thread_ = std::thread([this] {
        link_.watch([this](WatchNews news, const std::string& text) { on_news(news, text); }, stopping_);
    });
}

WatchWorker::~WatchWorker() { stop(); }

// May be called again, as the destructor does after an explicit stop: a joined thread is no longer
// joinable. It must not be called from the watching thread, which cannot join itself.
void WatchWorker::stop() {
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

json WatchWorker::state() const {
    const std::lock_guard lock(mutex_);
    return {{"type", "state"}, {"mode", "watch"},    {"server", server_},
            {"board", board_}, {"lease", lease_},    {"link", link_state_},
            {"missed", missed_}, {"served", json(rows_)}};
}

void WatchWorker::publish(const json& event) {
    // Text from the server may hold invalid UTF-8; the replace handler substitutes those bytes
    // where dump would otherwise throw.
    publish_(event.value("type", "message"), event.dump(-1, ' ', false, json::error_handler_t::replace));
}

// A send with sequence 41 is kept under id 41, and its fetch yields a row with the same id that
// takes its place. A new id is appended, and a 51st row pushes out the oldest.
void WatchWorker::keep(const json& row) {
    const std::lock_guard lock(mutex_);
    for (auto& kept : rows_) {
        if (kept["id"] == row["id"]) {
            kept = row; // the fetch completes its send's row
            return;
        }
    }
    rows_.push_back(row);
    if (rows_.size() > kept_rows) {
        rows_.pop_front();
    }
}

void WatchWorker::on_news(WatchNews news, const std::string& text) {
    switch (news) {
    case WatchNews::lease: {
        json lease = json::parse(text, nullptr, false);
        if (lease.is_discarded()) {
            return;
        }
        json event = {{"type", "lease"}, {"lease", lease}};
        {
            const std::lock_guard lock(mutex_);
            lease_ = lease;
            // A lease arriving is the sign that the link works. The event carries the link state
            // only when it changes from down to up.
            if (!link_state_["up"].get<bool>()) {
                link_state_ = {{"up", true}, {"reason", ""}};
                event["link"] = link_state_;
            }
        }
        // Published after the lock is released, so a slow publish does not hold up state().
        publish(event);
        return;
    }
    case WatchNews::call: on_call(text); return;
    case WatchNews::missed: {
        const json missed = json::parse(text, nullptr, false);
        // Text that is not a JSON object counts as zero missed calls.
        const uint64_t count = missed.is_object() ? missed.value("missed", uint64_t{0}) : 0;
        uint64_t total = 0;
        {
            const std::lock_guard lock(mutex_);
            total = missed_ += count;
        }
        // A fetch after the gap may not follow the send before it.
        sends_.clear();
        publish({{"type", "missed"}, {"count", count}, {"total", total}});
        return;
    }
    case WatchNews::unlinked:
    case WatchNews::refused: {
        const json link = {{"up", false},
                           {"reason", text},
                           {"refused", news == WatchNews::refused}};
        {
            const std::lock_guard lock(mutex_);
            link_state_ = link;
        }
        sends_.clear(); // what was served meanwhile is not known
        publish({{"type", "link"}, {"link", link}});
        return;
    }
    }
}

void WatchWorker::on_call(const std::string& line) {
    std::string damage;
    auto call = kalvesta::drivers::read_call_line(line, damage);
    const json parsed = json::parse(line, nullptr, false);
    if (!call || !parsed.is_object()) {
        publish({{"type", "served_damaged"}, {"reason", damage}});
        return;
    }
    const uint64_t session = parsed.value("session", uint64_t{0});
    const auto send = sends_.find(session);
    // Only a fetch looks for an earlier send; any other call makes a row of its own.
    const RecordedCall* before =
        call->call == DriverCall::GetMeasBoardResult && send != sends_.end() ? &send->second : nullptr;
    // The row must be built before sends_ changes below, because before points into that map.
    json row = row_of(*call, before, description_);
    row["client"] = parsed.value("client", "");
    row["request"] = parsed.value("request", uint64_t{0});
    if (call->call == DriverCall::SendMeasBoardCmd) {
        sends_[session] = *call;
    } else {
        // Any call other than a send closes the session's open one, so a second fetch is not
        // paired with the same send.
        sends_.erase(session);
    }
    keep(row);
    publish(row);
}

// The row is named after the send when there is one, so both halves of an exchange get the same
// id. Without a send the call stands alone as the first half.
json WatchWorker::row_of(const RecordedCall& call, const RecordedCall* send,
                         const kalvesta::hosts::BoardDescription* description) {
    // The served log's sequence stands where a recording's line would.
    RecordedCall first = send != nullptr ? *send : call;
    first.line = first.sequence;
    // Holds pointers to the local copy and to the caller's call, so everything is drawn from it
    // before returning.
    kalvesta::cli::Exchange exchange{&first, send != nullptr ? &call : nullptr, kalvesta::cli::guess_of(first)};
    const kalvesta::cli::Columns c = kalvesta::cli::columns_of(exchange);
    return {{"type", "served"},
            {"id", first.sequence},
            {"seq", c.line},
            {"time_ms", c.time_ms},
            {"export", c.name},
            {"class", c.command_class},
            {"code", c.code},
            {"size", c.data_size},
            {"status", c.status.empty() ? "-" : c.status},
            {"reply", c.reply.empty() ? "-" : c.reply},
            {"result", c.result},
            {"readings", readings_of(kalvesta::cli::result_words_of(exchange, description))}};
}

} // namespace kalvesta::panel
