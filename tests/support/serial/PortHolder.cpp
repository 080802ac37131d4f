/*
 * Forks a child that opens the port and reports 'y' or 'n' through a pipe; the constructor waits
 * for that byte, so Holds() is settled when it returns.
 */
#include "tests/support/serial/PortHolder.h"

#include "platform/PosixSerialPort.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace qor::test {

PortHolder::PortHolder(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0)
        return;
    child_ = fork();
    if (child_ == 0) {
        close(ready[0]);
        std::string error;
        auto held = PosixSerialPort::Open(path, error);
        char mark = held ? 'y' : 'n';
        if (write(ready[1], &mark, 1) != 1)
            _exit(2);
        pause();
        _exit(0);
    }
    // With the parent's write end closed, a child that dies unreported ends the read instead of
    // blocking it.
    close(ready[1]);
    char mark = 0;
    holds_ = child_ > 0 && read(ready[0], &mark, 1) == 1 && mark == 'y';
    close(ready[0]);
}

PortHolder::~PortHolder() {
    Release();
}

void PortHolder::Release() {
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    child_ = -1;
    holds_ = false;
}

} // namespace qor::test
