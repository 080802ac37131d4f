#include "shell/settings/AesKeyDisplay.h"

#include "common/Key128.h"

namespace qor {

std::string AesKeyDisplayText(std::string_view keyText) {
    if (keyText.empty())
        return {};
    Key128 key;
    if (!key.Parse(keyText))
        return "Invalid AES Key!!!";
    std::string text = key.IsHidden() ? "Secret AES Key" : key.Format('_', true);
    // The check's two bits straight from the encrypted block, against the key's own verdict: a
    // disagreement means the cipher itself is broken.
    const bool bitsClear = (key.EncryptCheckBlock(0)[0] & 3) == 0;
    if (bitsClear != key.PassesCheck())
        text += " (INTERNAL FAILURE)";
    else if (!bitsClear)
        text += " (NOT for NAND Boot!)";
    return text;
}

} // namespace qor
