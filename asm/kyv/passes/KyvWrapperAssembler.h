// The call wrappers of a source's LFUNCs are assembled as a module of their own, by a nested
// assembly of the same kind. The LFUNC part writes their source and asks for that assembly
// here; the assembler at the top of the run answers, as no part below it can build one.
#pragma once
#include "asm/kyv/front/Asm16Options.h"
#include "asm/object/PackedLines.h"
#include "common/TargetProfile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qor {

class AsmSourcefile;

// A wrapper module as its assembly left it.
class KyvWrapperModule {
public:
    virtual ~KyvWrapperModule() = default;

    // The errors of the assembly, extra errors included.
    virtual int32_t ErrorCount() const = 0;
    virtual const PackedLines& ObjectText() const = 0;
    // Writes the object text to the file; false when it could not be written.
    virtual bool WriteObject(const std::string& path) const = 0;
    virtual const PackedLines& ListingLines() const = 0;

protected:
    KyvWrapperModule() = default;
    KyvWrapperModule(const KyvWrapperModule&) = default;
    KyvWrapperModule& operator=(const KyvWrapperModule&) = default;
};

class KyvWrapperAssembler {
public:
    virtual ~KyvWrapperAssembler() = default;

    // Assembles the source with the options for the target and option word of the build.
    virtual std::unique_ptr<KyvWrapperModule> Assemble(AsmSourcefile& source, const Asm16Options& options,
                                                       const TargetProfile& target, uint32_t optionWord) = 0;

protected:
    KyvWrapperAssembler() = default;
    KyvWrapperAssembler(const KyvWrapperAssembler&) = default;
    KyvWrapperAssembler& operator=(const KyvWrapperAssembler&) = default;
};

} // namespace qor
