#include "asm/kyv/output/KyvWordOutput.h"

#include "asm/kyv/front/KyvRunState.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "asm/kyv/output/KyvSegments.h"

namespace qor {

void KyvWordOutput::EmitWord(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value,
                             const std::string& expressionText, uint32_t flags) {
    if (run_.stopped)
        return;
    if (!run_.relocatable || segments_.OpenArea().area.empty()) {
        image_.Write(at, wordAddress, value);
        return;
    }
    objectWriter_.EmitRecord(at, wordAddress, value, expressionText, flags);
}

} // namespace qor
