// "qortool value TEXT...": reads each text with the number-literal syntax the dialogs, the
// debugger and the build's option lists share, and prints it in decimal, hex and 1.23 form.
#include "Commands.h"
#include "common/Numbers.h"

#include <cstdio>

namespace qor::tool {

int CmdValue(const Args& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: qortool value TEXT...\n");
        return 2;
    }
    int status = 0;
    for (const std::string& text : args) {
        int32_t value = DecodeValue(text);
        if (value == UnknownValueSigned) {
            std::printf("%s: not a number\n", text.c_str());
            status = 1;
            continue;
        }
        auto word = static_cast<uint32_t>(value);
        std::printf("%s = %s = 0x%s = %s (1.23)\n", text.c_str(), IntToString(value).c_str(),
                    HexString8Plain(word).c_str(), Fixed24ToString(word & 0xFFFFFFu).c_str());
    }
    return status;
}

} // namespace qor::tool
