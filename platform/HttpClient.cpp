// The libcurl transfer of HttpClient; see HttpClient.h.
#include "platform/HttpClient.h"

#include "common/TextHelpers.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace qor {

namespace {

struct Receiver {
    std::string* body;
    size_t cap;
    bool overflow = false;
};

size_t Receive(char* data, size_t size, size_t count, void* user) {
    auto* receiver = static_cast<Receiver*>(user);
    const size_t bytes = size * count;
    if (bytes > receiver->cap - receiver->body->size()) {
        receiver->overflow = true;
        return 0; // ends the transfer with a write error
    }
    receiver->body->append(data, bytes);
    return bytes;
}

// The host part of "scheme://[user@]host[:port]/...", without brackets and port.
std::string HostOf(std::string_view rest) {
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const size_t at = rest.rfind('@');
    if (at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        return close == std::string_view::npos ? std::string() : std::string(rest.substr(1, close - 1));
    }
    return std::string(rest.substr(0, rest.find(':')));
}

void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

bool HttpLocationAllowed(const std::string& url) {
    const std::string upper = AsciiUpperCopy(url);
    if (upper.rfind("HTTPS://", 0) == 0)
        return !HostOf(std::string_view(url).substr(8)).empty();
    if (upper.rfind("HTTP://", 0) == 0) {
        const std::string host = AsciiUpperCopy(HostOf(std::string_view(url).substr(7)));
        return host == "127.0.0.1" || host == "::1" || host == "LOCALHOST";
    }
    return false;
}

std::string HttpLocationHost(const std::string& url) {
    const size_t scheme = url.find("://");
    return scheme == std::string::npos ? url : HostOf(std::string_view(url).substr(scheme + 3));
}

HttpFetchResult HttpClient::Get(const std::string& url, std::string& body, std::string& error) {
    body.clear();
    error.clear();
    if (!HttpLocationAllowed(url)) {
        error = "not an https location: " + url;
        return HttpFetchResult::NoConnection;
    }
    InitOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        error = "the transfer cannot be set up";
        return HttpFetchResult::NotOpened;
    }
    Receiver receiver{&body, limits_.maxBodyBytes};
    char errorText[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
    headers.reset(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));
    CURL* c = curl.get();
    bool ok =
        curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http") == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMilliseconds) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMilliseconds) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes)) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent_.c_str()) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Receive) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &receiver) == CURLE_OK;
    if (!ok) {
        error = "the transfer cannot be set up";
        return HttpFetchResult::NotOpened;
    }
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        body.clear();
        if (receiver.overflow || code == CURLE_FILESIZE_EXCEEDED)
            error = "the reply is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes";
        else
            error = code == CURLE_OPERATION_TIMEDOUT ? std::string("the server did not answer in time (timed out)")
                    : errorText[0]                   ? std::string(errorText)
                                                     : std::string(curl_easy_strerror(code));
        const bool noConnection = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
                                  code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_UNSUPPORTED_PROTOCOL;
        return noConnection ? HttpFetchResult::NoConnection : HttpFetchResult::RequestFailed;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        body.clear();
        error = "the server answered with status " + std::to_string(status);
        return HttpFetchResult::RequestFailed;
    }
    return HttpFetchResult::Ok;
}

} // namespace qor
