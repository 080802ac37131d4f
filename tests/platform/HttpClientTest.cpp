// The update check's transfer against a server thread of the test's own on 127.0.0.1: a list is
// fetched, a server that never answers ends in the time-out, a body over the cap is refused, a
// closed port gives no connection, and only https or loopback http locations are tried.
#include "platform/HttpClient.h"
#include "tests/platform/support/ClosedLoopbackPort.h"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qor {
namespace {

// Answers every request with `reply` (or, with `silent`, reads it and says nothing) until stopped.
class LoopbackServer {
public:
    // The port stays zero, so the system picks a free one and no fixed number can clash with
    // another program. All the set-up is done here, so a constructed server can be asked for its
    // Url at once.
    LoopbackServer(std::string reply, bool silent) : reply_(std::move(reply)), silent_(silent) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(listener_, 4), 0);
        // After a bind to port zero only getsockname tells the number chosen. It comes in network
        // byte order, hence the ntohs before Url prints it.
        EXPECT_EQ(getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
        // Started last, because Serve uses listener_ straight away. A client that connects before
        // the first accept4 waits in the listen queue.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        // The flag must be set before the join, which waits for Serve to see it. The listener is
        // closed only after the join, since the thread polls it until then.
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::string Request() const { return request_; }

private:
    // Waits 20 ms at the longest, so that the loops in Serve get back to stop_ instead of blocking
    // in accept4 or read. A peer that has hung up also counts as readable; the read that follows
    // then returns 0.
    bool Readable(int fd) const {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 20) > 0;
    }
    void Serve() {
        while (!stop_) {
            if (!Readable(listener_))
                continue;
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::string request;
            char buffer[1024];
            // The headers end at the first blank line. The search runs over all the text gathered
            // so far, so an end mark split between two reads is still found.
            while (!stop_ && request.find("\r\n\r\n") == std::string::npos) {
                if (!Readable(client))
                    continue;
                const ssize_t n = read(client, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            // Stored before any of the reply is sent, so that a test whose Get has succeeded finds
            // its own request here.
            request_ = request;
            if (silent_) {
                // The connection is held open without a word until the server is stopped. Closing
                // it here would give the client a broken connection in place of a time-out.
                while (!stop_)
                    Readable(client);
            } else {
                for (size_t sent = 0; sent < reply_.size();) {
                    // send may take only part of the reply, so the loop goes on from `sent`. A
                    // client that refuses a body may close early; MSG_NOSIGNAL turns that into an
                    // error return, where SIGPIPE would end the whole test program.
                    const ssize_t n = send(client, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    sent += static_cast<size_t>(n);
                }
            }
            close(client);
        }
    }

    std::string reply_;
    bool silent_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::string request_;
    std::thread thread_;
};

// Without the length header the end of the body is marked only by the closing of the connection,
// so the client cannot learn the size beforehand.
std::string Reply(const std::string& body, bool withLength = true) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" +
           (withLength ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : std::string()) +
           "Connection: close\r\n\r\n" + body;
}

TEST(HttpClient, FetchesTheListFromLoopback) {
    const std::string list = "VERSION|QorlanInstaller|1.2|https://example.invalid/q.exe\r\nnote\r\n";
    LoopbackServer server(Reply(list), false);
    HttpClient client("Qorlan Updater");
    std::string body, error;
    ASSERT_EQ(client.Get(server.Url("/KelvoVersionInfo.txt"), body, error), HttpFetchResult::Ok) << error;
    EXPECT_EQ(body, list);
    EXPECT_NE(server.Request().find("GET /KelvoVersionInfo.txt HTTP/1.1"), std::string::npos);
    EXPECT_NE(server.Request().find("User-Agent: Qorlan Updater"), std::string::npos);
    EXPECT_NE(server.Request().find("Cache-Control: no-cache"), std::string::npos);
}

TEST(HttpClient, ServerThatNeverAnswersTimesOut) {
    LoopbackServer server("", true);
    HttpLimits limits;
    // Short, to keep the test quick: the silent server would otherwise hold the client for the
    // whole default limit.
    limits.totalTimeoutMilliseconds = 300;
    HttpClient client("t", limits);
    // The old text shows that a failed Get empties the body rather than leaving what the caller
    // had in it.
    std::string body = "old", error;
    EXPECT_EQ(client.Get(server.Url("/list"), body, error), HttpFetchResult::RequestFailed);
    EXPECT_TRUE(body.empty());
    EXPECT_NE(error.find("timed out"), std::string::npos) << error;
}

TEST(HttpClient, BodyOverTheCapIsRefused) {
    HttpLimits limits;
    limits.maxBodyBytes = 1000;
    const std::string big(1001, 'x');
    // One byte over the cap, sent both ways: with the header 1001 is announced before the body,
    // without it the excess shows only as the bytes arrive.
    for (const bool withLength : {true, false}) {
        LoopbackServer server(Reply(big, withLength), false);
        HttpClient client("t", limits);
        std::string body, error;
        EXPECT_EQ(client.Get(server.Url("/list"), body, error), HttpFetchResult::RequestFailed) << withLength;
        EXPECT_TRUE(body.empty());
        EXPECT_NE(error.find("larger than 1000 bytes"), std::string::npos) << error;
    }
    // Exactly 1000 bytes still pass, so the cap is inclusive.
    LoopbackServer exact(Reply(std::string(1000, 'y'), false), false);
    std::string body, error;
    EXPECT_EQ(HttpClient("t", limits).Get(exact.Url("/list"), body, error), HttpFetchResult::Ok) << error;
    EXPECT_EQ(body.size(), 1000u);
}

TEST(HttpClient, ClosedPortAndErrorStatus) {
    int port = 0;
    // The helper reports a fatal failure only by returning from itself; this wrapper stops the
    // test too, before an unset port is used.
    ASSERT_NO_FATAL_FAILURE(test::ClosedLoopbackPort(port));
    std::string body, error;
    EXPECT_EQ(HttpClient("t").Get("http://127.0.0.1:" + std::to_string(port) + "/x", body, error),
              HttpFetchResult::NoConnection);
    // The server does answer here, so the result is RequestFailed and not NoConnection. The three
    // bytes of the error page must not reach the caller as a list.
    LoopbackServer missing("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\nConnection: close\r\n\r\nno\n", false);
    EXPECT_EQ(HttpClient("t").Get(missing.Url("/x"), body, error), HttpFetchResult::RequestFailed);
    EXPECT_TRUE(body.empty());
    EXPECT_NE(error.find("404"), std::string::npos);
}

TEST(HttpClient, OnlyHttpsOrLoopbackHttp) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://updates.example.com/list.txt", true},
        {"HTTPS://updates.example.com", true},
        {"http://127.0.0.1:8080/list", true},
        {"http://localhost/list", true},
        {"http://[::1]:99/list", true},
        {"http://updates.example.com/list", false},
        {"http://127.0.0.1.example.com/list", false},
        {"http://localhost@evil.example.com/", false},
        {"ftp://127.0.0.1/list", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"updates.example.com/list", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpLocationAllowed(c.url), c.allowed) << c.url;
    std::string body, error;
    // Get applies the same rule itself and reports a refused location as NoConnection, just as it
    // does a closed port.
    EXPECT_EQ(HttpClient("t").Get("http://updates.example.com/list", body, error), HttpFetchResult::NoConnection);
    // The user part, the port and the path are all cut away; a text without a scheme is taken as a
    // host.
    EXPECT_EQ(HttpLocationHost("https://user@host.example:443/p"), "host.example");
    EXPECT_EQ(HttpLocationHost("plain.example"), "plain.example");
}

} // namespace
} // namespace qor
