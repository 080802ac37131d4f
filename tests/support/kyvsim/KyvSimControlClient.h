// A test's end of kyvsim's control socket: one command line out, one answer line back.
#pragma once
#include <string>

namespace qor::test {

class KyvSimControlClient {
public:
    explicit KyvSimControlClient(const std::string& path);
    ~KyvSimControlClient();
    KyvSimControlClient(const KyvSimControlClient&) = delete;
    KyvSimControlClient& operator=(const KyvSimControlClient&) = delete;

    bool Valid() const { return fd_ >= 0; }
    // The answer without its line end; "write failed" or what came within two seconds.
    std::string Ask(const std::string& command);

private:
    int fd_ = -1;
};

} // namespace qor::test
