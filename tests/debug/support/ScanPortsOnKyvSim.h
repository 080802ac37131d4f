// Three ports for the COM port window's scan: two simulated targets (a QORB621 and a QORC242
// behind USB boards) and a pseudo-terminal where nothing answers, put behind COM numbers through
// the environment. The listing of an empty device tree then holds exactly these three.
#pragma once
#include "platform/ComPortPaths.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/kyvsim/KyvSimProcess.h"
#include "tests/support/serial/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qor::test {

struct ScanPortsOnKyvSim {
    static constexpr unsigned QorbPort = 41;
    static constexpr unsigned QorcPort = 42;
    static constexpr unsigned SilentPort = 43;

    KyvSimProcess qorb;
    KyvSimProcess qorc;
    PseudoTerminal silent;
    std::string sys;
    bool ok = false;

    ScanPortsOnKyvSim() {
        std::string error;
        ok = qorb.Start({"--board", "usb3", "--chip", "QORB621", "--banks", "8"}, error) &&
             qorc.Start({"--board", "usb3", "--chip", "QORC242", "--banks", "4"}, error) && silent.Valid();
        EXPECT_TRUE(ok) << error;
        if (!ok)
            return;
        qorb.UseAsComPort(QorbPort);
        qorc.UseAsComPort(QorcPort);
        setenv(("QOR_COMPORT_" + std::to_string(SilentPort)).c_str(), silent.SlavePath().c_str(), 1);
        sys = ScratchFolder("no-serial-ports");
        std::filesystem::create_directories(sys + "class/tty");
    }
    ~ScanPortsOnKyvSim() {
        for (unsigned port : {QorbPort, QorcPort, SilentPort})
            unsetenv(("QOR_COMPORT_" + std::to_string(port)).c_str());
    }
    // The three ports, as the COM port window lists them.
    std::vector<SerialPortEntry> Ports() const { return ListComPorts(nullptr, sys + "class/tty", sys + "dev"); }
};

} // namespace qor::test
