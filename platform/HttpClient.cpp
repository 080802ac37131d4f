// The libcurl transfer of HttpClient; see HttpClient.h. libcurl is loaded at the first transfer,
// not linked: with the two dozen libraries behind it (TLS, Kerberos, LDAP, SSH...) it made every
// start of the IDE map and relocate them for an update check that runs, if at all, seconds later.
#include "platform/HttpClient.h"

#include "common/TextHelpers.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <memory>

namespace qor {

namespace {

// The part of libcurl's interface a transfer uses, as loaded.
struct CurlApi {
    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*easyInit)() = nullptr;
    void (*easyCleanup)(CURL* curl) = nullptr;
    CURLcode (*easySetopt)(CURL* curl, CURLoption option, ...) = nullptr;
    CURLcode (*easyPerform)(CURL* curl) = nullptr;
    CURLcode (*easyGetinfo)(CURL* curl, CURLINFO info, ...) = nullptr;
    const char* (*easyStrerror)(CURLcode code) = nullptr;
    curl_slist* (*slistAppend)(curl_slist* list, const char* text) = nullptr;
    void (*slistFreeAll)(curl_slist* list) = nullptr;
    // Why the library is not at hand; empty once it is.
    std::string missing;
};

// The pointer type is deduced from the field passed in, so each symbol is cast to the signature
// that CurlApi declares for it.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Loaded and initialised once for the process; kept loaded to its end, as libcurl asks.
const CurlApi& Curl() {
    // The static runs this once, even with several threads calling. A failure is remembered as
    // well: later transfers get the same message and no new load is tried.
    static const CurlApi api = [] {
        CurlApi loaded;
        // RTLD_NOW makes unresolved symbols fail here, where they can be reported, and not in the
        // middle of a transfer. RTLD_LOCAL keeps the library's symbols out of later look-ups by
        // other libraries.
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            loaded.missing = "libcurl cannot be loaded: " + std::string(why ? why : "libcurl.so.4 not found");
            return loaded;
        }
        // The chain stops at the first missing function, and globalInit is called only when all of
        // them were found.
        const bool whole = Resolve(library, "curl_global_init", loaded.globalInit) &&
                           Resolve(library, "curl_easy_init", loaded.easyInit) &&
                           Resolve(library, "curl_easy_cleanup", loaded.easyCleanup) &&
                           Resolve(library, "curl_easy_setopt", loaded.easySetopt) &&
                           Resolve(library, "curl_easy_perform", loaded.easyPerform) &&
                           Resolve(library, "curl_easy_getinfo", loaded.easyGetinfo) &&
                           Resolve(library, "curl_easy_strerror", loaded.easyStrerror) &&
                           Resolve(library, "curl_slist_append", loaded.slistAppend) &&
                           Resolve(library, "curl_slist_free_all", loaded.slistFreeAll);
        if (!whole)
            loaded.missing = "libcurl lacks a function a transfer needs";
        else if (loaded.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            loaded.missing = "libcurl cannot be initialised";
        return loaded;
    }();
    return api;
}

// Shared between Get and the write callback: the body being filled, its limit, and whether the
// limit ended the transfer.
struct Receiver {
    std::string* body;
    size_t cap;
    bool overflow = false;
};

// libcurl calls this for each piece of the body; returning fewer bytes than it offered makes it
// abort the transfer.
size_t Receive(char* data, size_t size, size_t count, void* user) {
    auto* receiver = static_cast<Receiver*>(user);
    const size_t bytes = size * count;
    // The subtraction cannot wrap, since the body starts empty and grows only within the cap. With
    // a cap of 10 and 8 bytes stored, a piece of 2 is taken and one of 3 is refused whole.
    if (bytes > receiver->cap - receiver->body->size()) {
        receiver->overflow = true;
        return 0; // ends the transfer with a write error
    }
    receiver->body->append(data, bytes);
    return bytes;
}

// The host part of "scheme://[user@]host[:port]/...", without brackets and port.
std::string HostOf(std::string_view rest) {
    // The path is cut off first so that an '@' or ':' in it is not taken for part of the host:
    // "a/b@c" gives "a".
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // The last '@' counts: "u@v@host:443" leaves "host:443".
    const size_t at = rest.rfind('@');
    if (at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    // A bracketed IPv6 address has colons of its own, so it must not reach the port cut below:
    // "[::1]:80" gives "::1". Without a closing bracket the host is empty, which
    // HttpLocationAllowed refuses.
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        return close == std::string_view::npos ? std::string() : std::string(rest.substr(1, close - 1));
    }
    return std::string(rest.substr(0, rest.find(':')));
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
    // Checked before Curl(), so a refused location never causes the library to be loaded.
    if (!HttpLocationAllowed(url)) {
        error = "not an https location: " + url;
        return HttpFetchResult::NoConnection;
    }
    const CurlApi& api = Curl();
    if (!api.missing.empty()) {
        error = api.missing;
        return HttpFetchResult::NotOpened;
    }
    std::unique_ptr<CURL, void (*)(CURL*)> curl(api.easyInit(), api.easyCleanup);
    if (!curl) {
        error = "the transfer cannot be set up";
        return HttpFetchResult::NotOpened;
    }
    Receiver receiver{&body, limits_.maxBodyBytes};
    char errorText[CURL_ERROR_SIZE] = {};
    // libcurl keeps only a pointer to this list, so it has to live until the transfer is over.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, api.slistFreeAll);
    headers.reset(api.slistAppend(nullptr, "Cache-Control: no-cache"));
    headers.reset(api.slistAppend(headers.release(), "Pragma: no-cache"));
    CURL* c = curl.get();
    const auto set = api.easySetopt;
    // A single refused option stops the transfer before it starts, so it never runs with a limit
    // or certificate check missing. Redirects have their own protocol list, which keeps a loopback
    // http location from leading to another http one. MAXFILESIZE turns down a reply whose
    // announced size is too large; Receive enforces the cap when no size is announced. NOSIGNAL
    // keeps time-outs from using process signals. Numbers carry an L because the variadic call
    // expects long.
    bool ok = set(c, CURLOPT_URL, url.c_str()) == CURLE_OK && set(c, CURLOPT_PROTOCOLS_STR, "https,http") == CURLE_OK &&
              set(c, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
              set(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK && set(c, CURLOPT_MAXREDIRS, 3L) == CURLE_OK &&
              set(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK && set(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
              set(c, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMilliseconds) == CURLE_OK &&
              set(c, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMilliseconds) == CURLE_OK &&
              set(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes)) == CURLE_OK &&
              set(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK && set(c, CURLOPT_USERAGENT, userAgent_.c_str()) == CURLE_OK &&
              set(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
              set(c, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK &&
              set(c, CURLOPT_WRITEFUNCTION, Receive) == CURLE_OK && set(c, CURLOPT_WRITEDATA, &receiver) == CURLE_OK;
    if (!ok) {
        error = "the transfer cannot be set up";
        return HttpFetchResult::NotOpened;
    }
    const CURLcode code = api.easyPerform(c);
    if (code != CURLE_OK) {
        // Part of the reply may have arrived already. The overflow flag is needed for the message
        // because libcurl reports the stop in Receive only as a write error.
        body.clear();
        if (receiver.overflow || code == CURLE_FILESIZE_EXCEEDED)
            error = "the reply is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes";
        else
            error = code == CURLE_OPERATION_TIMEDOUT ? std::string("the server did not answer in time (timed out)")
                    : errorText[0]                   ? std::string(errorText)
                                                     : std::string(api.easyStrerror(code));
        // Time-outs, also those while connecting, and certificate failures count as RequestFailed.
        // A redirect to a protocol that is not allowed ends as NoConnection.
        const bool noConnection = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
                                  code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_UNSUPPORTED_PROTOCOL;
        return noConnection ? HttpFetchResult::NoConnection : HttpFetchResult::RequestFailed;
    }
    long status = 0;
    api.easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // libcurl calls a transfer successful even when the server answers 404, so the status is
    // checked separately and the error page dropped.
    if (status < 200 || status > 299) {
        body.clear();
        error = "the server answered with status " + std::to_string(status);
        return HttpFetchResult::RequestFailed;
    }
    return HttpFetchResult::Ok;
}

} // namespace qor
