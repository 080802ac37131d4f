// The words of pass 2 go to the code image of an absolute assembly, and to the image as well
// where a relocatable one is outside every area; inside an area they become object records. A
// stopped run produces nothing that is used, so its words are dropped.
#pragma once
#include "asm/kyv/front/KyvWordEmitter.h"

namespace qor {

class KyvCodeImage;
class KyvObjectWriter;
class KyvSegments;
struct KyvRunState;

class KyvWordOutput final : public KyvWordEmitter {
public:
    KyvWordOutput(const KyvRunState& run, const KyvSegments& segments, KyvCodeImage& image,
                  KyvObjectWriter& objectWriter)
        : run_(run), segments_(segments), image_(image), objectWriter_(objectWriter) {}

    void EmitWord(const KyvSourceLocation& at, int32_t wordAddress, uint32_t value, const std::string& expressionText,
                  uint32_t flags) override;

private:
    const KyvRunState& run_;
    const KyvSegments& segments_;
    KyvCodeImage& image_;
    KyvObjectWriter& objectWriter_;
};

} // namespace qor
