// Another process that holds a serial port open, for tests of what a second opener is told.
#pragma once
#include <string>
#include <sys/types.h>

namespace qor::test {

class PortHolder {
public:
    // Forks a child that opens `path` and keeps it until Release() or destruction.
    explicit PortHolder(const std::string& path);
    ~PortHolder();
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    // True once the child reported that it holds the port.
    bool Holds() const { return holds_; }
    // Ends the child and waits for it: the port is free again.
    void Release();

private:
    pid_t child_ = -1;
    bool holds_ = false;
};

} // namespace qor::test
