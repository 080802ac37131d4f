// Whole-file helpers for qortool's commands.
#include "Commands.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace qor::tool {

bool ReadWholeFile(const std::string& path, std::string& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qortool: cannot open %s\n", path.c_str());
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    data = buffer.str();
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& data)
{
    // A failed write must leave an existing file as it was.
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(data.data(), static_cast<std::streamsize>(data.size())) || !out.flush()) {
            std::fprintf(stderr, "qortool: cannot write %s\n", temp.c_str());
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "qortool: cannot replace %s\n", path.c_str());
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace qor::tool
