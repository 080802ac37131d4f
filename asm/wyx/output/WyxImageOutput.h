// The output of a Wyx program: its image (at most 2048 words), the object lines that place it
// into the Kyv code, word by word at three bytes per word, and for a compressed program the
// zFED block that takes the place of those words. It is handed the words and the locations of
// the statements that give them, and reports to the program's reporter.
#pragma once
#include "asm/base/CStrArray.h"
#include "asm/wyx/front/WyxSourceLocation.h"
#include "asm/wyx/front/WyxWordEmitter.h"
#include "asm/wyx/output/WyxImage.h"
#include "asm/wyx/output/WyxImagePlacement.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

class BuildEnvironment;
class WyxDiagnostics;

class WyxImageOutput : public WyxWordEmitter {
public:
    // placement is read at each word; the including assembly may change it between runs.
    WyxImageOutput(WyxDiagnostics& diagnostics, BuildEnvironment& environment, const WyxImagePlacement& placement);

    // Pass 2's word output: writes the image cell and, outside the trial, the object lines
    // that place the word into the Kyv code. expressionText and relocation name the Kyv
    // symbol the word refers to ("" for none; relocation is its flag word). Problems are
    // reported at the statement that gives the word (where).
    void EmitWord(const WyxSourceLocation& where, int32_t wordAddress, uint32_t value,
                  const std::string& expressionText, int32_t relocation, bool highForm) override;
    bool IsWritten(int32_t wordAddress) const override { return image_.IsWritten(wordAddress); }
    // Packs the image into a zFED block; the compressed size is in 16-bit words.
    void CompressImage();
    // The final pass 2 compresses its image again; it must give the block of pass 1's trial,
    // for which the including pass 1 reserved room. A mismatch is reported at `at`.
    void CompressAgainAndCompare(const WyxSourceLocation& at);
    // While the compression trial runs, only the image is written: no object lines.
    void SetImageOnly(bool imageOnly) { imageOnly_ = imageOnly; }

    // The start of a run: no image, object lines or block.
    void Clear();
    WyxImage& Image() { return image_; }
    const WyxImage& Image() const { return image_; }
    const CStrArray& ObjectLines() const { return objectLines_; }
    int32_t CompressedSize() const { return compressedSize_; }
    const std::vector<uint8_t>& CompressedBlock() const { return block_; }

private:
    void ObjectWord(const WyxSourceLocation& where, uint32_t byteAddress, uint32_t value,
                    const std::string& expressionText, int32_t relocation, bool highForm);
    void ComparePass1Block(const WyxSourceLocation& at, const std::vector<uint8_t>& pass1Block, int32_t pass1Size);

    WyxDiagnostics& diagnostics_;
    BuildEnvironment& environment_;
    const WyxImagePlacement& placement_;
    bool imageOnly_ = false;
    WyxImage image_;
    CStrArray objectLines_;
    int32_t compressedSize_ = 0;
    std::vector<uint8_t> block_;
};

} // namespace qor
