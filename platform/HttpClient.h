// Fetches one small text over HTTPS: the update check's version list. libcurl does the transfer
// with the certificate and host name checked; plain HTTP is allowed only to a loopback host
// (the tests' own server), redirects only to HTTPS. Every transfer has a connect time-out, a
// time-out for the whole transfer and a cap on the body, because the user-interface thread
// waits for it.
//
// Callers use `HttpFetchIf`, so that tests can hand them a list without a network.
#pragma once
#include <cstddef>
#include <string>

namespace qor {

enum class HttpFetchResult {
    Ok,
    NotOpened,     // the transfer could not be set up at all
    NoConnection,  // refused, unresolved, not allowed (a plain http location that is not loopback)
    RequestFailed, // connected, but the reply failed, timed out, was too large or no success
};

struct HttpLimits {
    long connectTimeoutMilliseconds = 5000;
    long totalTimeoutMilliseconds = 15000;
    size_t maxBodyBytes = 1u << 20;
};

class HttpFetchIf {
public:
    virtual ~HttpFetchIf() = default;
    // GETs the location into body (emptied first) with no caching on the way; error says why
    // when the result is not Ok.
    virtual HttpFetchResult Get(const std::string& url, std::string& body, std::string& error) = 0;
};

class HttpClient : public HttpFetchIf {
public:
    explicit HttpClient(std::string userAgent, HttpLimits limits = {})
        : userAgent_(std::move(userAgent)), limits_(limits) {}
    HttpFetchResult Get(const std::string& url, std::string& body, std::string& error) override;

private:
    std::string userAgent_;
    HttpLimits limits_;
};

// Whether the location may be fetched: "https://" anywhere, "http://" only to 127.0.0.1, [::1]
// or localhost.
bool HttpLocationAllowed(const std::string& url);

// The host of a location ("https://user@host:443/path" gives "host"); the text itself when it
// has no scheme.
std::string HttpLocationHost(const std::string& url);

} // namespace qor
