// Runs kyvsim as a separate program for a test: starts it with posix_spawn, reads the slave path
// it prints, can put that path behind a COM number (QOR_COMPORT_<n>) for the link under test,
// and ends it by its process id.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace qor::test {

class KyvSimProcess {
public:
    KyvSimProcess() = default;
    ~KyvSimProcess();
    KyvSimProcess(const KyvSimProcess&) = delete;
    KyvSimProcess& operator=(const KyvSimProcess&) = delete;

    // `arguments` go to kyvsim after its name; false with the reason when it did not start, ended
    // first, or printed no slave path within 20 s (longer on a machine loaded beyond its cores).
    bool Start(const std::vector<std::string>& arguments, std::string& error);
    const std::string& SlavePath() const { return slavePath_; }
    // Sets QOR_COMPORT_<portNumber> to the slave path.
    void UseAsComPort(unsigned portNumber) const;
    // Ends the program (SIGTERM, on which it cleans up and exits 0; SIGKILL after a second) and
    // answers its exit status, or -1 when it ended by a signal or was not running.
    int Stop();
    // Waits up to `timeoutMs` for the program to end by itself.
    int Wait(int timeoutMs);
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string slavePath_;
};

} // namespace qor::test
