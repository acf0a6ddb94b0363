// The event stream's bounds: how many streams may be open, and how many events a second each
// page is sent. A real loopback connection, the clock the stream reads held by the test.
#include <string>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <gtest/gtest.h>

#include "event_stream.h"
#include "panel_limits.h"

namespace kalvesta::panel {
namespace {

using tcp = boost::asio::ip::tcp;

// Changed on the test's own thread and before the network thread starts, so it needs no lock. It
// is not set back between tests, so only differences count.
EventStream::Clock::time_point test_time{};
EventStream::Clock::time_point test_now() { return test_time; }

// io comes first because the other members are built on it and have to be destroyed before it.
struct Connection {
    boost::asio::io_context io;
    EventHub hub{io};
    tcp::acceptor acceptor{io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0)};
    tcp::socket client{io};
    tcp::socket server{io};

    // Both ends run on one thread: the listening socket completes the connection by itself, so
    // connect returns before accept is called.
    Connection() {
        client.connect(acceptor.local_endpoint());
        server = acceptor.accept();
    }

    // Everything the client receives until the server's side closes or `last` has come.
    std::string received_until(const std::string& last) {
        std::string text;
        char chunk[4096];
        boost::system::error_code error;
        while (text.find(last) == std::string::npos && !error) {
            text.append(chunk, client.read_some(boost::asio::buffer(chunk), error));
        }
        return text;
    }
};

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

TEST(EventStreamTest, SendsAtMostTheEventsOfASecondAndThenSaysHowManyItDropped) {
    Connection c;
    auto place = c.hub.take_place();
    ASSERT_TRUE(place);
    auto stream =
        std::make_shared<EventStream>(boost::beast::tcp_stream(std::move(c.server)), std::move(*place), &test_now);
    stream->open(EventHub::message("state", "{}"));
    const std::size_t most = limits::most_events_per_second;
    // Sends 50 readings more than a second allows; with the late one that makes the 51 of the
    // notice. The state event of open takes nothing from the allowance, since the full number of
    // readings must still arrive.
    for (std::size_t i = 0; i < most + 50; ++i) {
        stream->send(EventHub::message("reading", std::to_string(i)));
    }
    test_time += std::chrono::milliseconds(999);
    stream->send(EventHub::message("reading", "late"));
    // Completes 1000 ms since the first events, so the next event starts a new second and is
    // preceded by the notice.
    test_time += std::chrono::milliseconds(1);
    stream->send(EventHub::message("next", "{}"));
    std::thread network([&c] { c.io.run(); });
    const std::string text = c.received_until("event: next\n");
    // Closing the client ends the stream's work, without which run() would not return and join
    // would wait.
    c.client.close();
    network.join();

    EXPECT_EQ(text.find("HTTP/1.1 200 OK\r\n"), 0U);
    EXPECT_EQ(count_of(text, "event: reading\n"), most);
    EXPECT_NE(text.find("data: " + std::to_string(most - 1) + "\n"), std::string::npos);
    EXPECT_EQ(text.find("data: " + std::to_string(most) + "\n"), std::string::npos);
    EXPECT_EQ(text.find("data: late\n"), std::string::npos);
    const std::string notice = "event: dropped\ndata: {\"type\":\"dropped\",\"count\":51}\n\nevent: next\n";
    EXPECT_NE(text.find(notice), std::string::npos) << text.substr(text.size() - 200);
}

TEST(EventStreamTest, PlacesAreTakenUpToTheBoundAndGivenBackWhenTheStreamCloses) {
    Connection c;
    std::vector<StreamPlace> places;
    // Stops one short of the bound: with a bound of 4 it takes 3 places, and last is the fourth.
    for (std::size_t i = 0; i + 1 < limits::most_event_streams; ++i) {
        auto place = c.hub.take_place();
        ASSERT_TRUE(place) << i;
        places.push_back(std::move(*place));
    }
    auto last = c.hub.take_place();
    ASSERT_TRUE(last);
    EXPECT_FALSE(c.hub.take_place());
    places.pop_back(); // dropped unused
    auto again = c.hub.take_place();
    ASSERT_TRUE(again);
    EXPECT_FALSE(c.hub.take_place());

    // A stream holds its place until its page goes away.
    auto stream =
        std::make_shared<EventStream>(boost::beast::tcp_stream(std::move(c.server)), std::move(*last), &test_now);
    stream->open(EventHub::message("state", "{}"));
    c.hub.add(stream);
    // The test gives up its own pointer, so the refusal below shows that the open stream lives on
    // and keeps its place.
    stream.reset();
    EXPECT_FALSE(c.hub.take_place());
    c.client.close();
    // Lets the stream notice the closed connection; until its handlers run, the place stays taken.
    c.io.run();
    EXPECT_TRUE(c.hub.take_place());
}

} // namespace
} // namespace kalvesta::panel
