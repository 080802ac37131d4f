// Type texts of the debug file read into shared nodes, shown as short code and C text.
#include "debug/info/DebugInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

using dbginfo::FormatTypeCode;
using dbginfo::FormatTypeName;

// Returns the short code as a value, so a test can compare it directly. The code is rebuilt from
// the node and may differ from the parsed text: "I" comes back as "S".
std::string Code(const DebugInfo::BaseType* type) {
    std::string text;
    FormatTypeCode(text, type);
    return text;
}

std::string Name(const DebugInfo::BaseType* type) {
    std::string text;
    FormatTypeName(text, type);
    return text;
}

class DebugTypes : public ::testing::Test {
protected:
    // The sink gathers parser messages in the order they are sent, which lets tests check both
    // their wording and the last one.
    DebugTypes() {
        info.SetMessageSink([this](const std::string& text) { messages.push_back(text); });
    }

    // The flag starts as true, so a parser that left it untouched for a text without the 'w'
    // prefix would be noticed through lastIram.
    DebugInfo::BaseType* Parse(const std::string& typeText, bool dropConst = false) {
        bool iram = true;
        DebugInfo::BaseType* type = info.ParseTypeSpec(iram, typeText, dropConst);
        lastIram = iram;
        return type;
    }

    // A structure of a char pointer and a pointer to tagSEGMENT_MARKER, as the compiler
    // describes a far pointer; named tagFARP. Types name tags exactly as the records do.
    void DeclareSegmentMarker() {
        // Sizes and offsets are in 16-bit words: ptr is word 0 and seg word 1 of a two-word
        // structure, which makes the 4 bytes of a far pointer.
        info.OpenTag("tagSEGMENT_MARKER", 1, false);
        info.AddMember("dummy", 0, Parse("I"));
        info.CloseTag();
        info.OpenTag("tagFARP", 2, false);
        info.AddMember("ptr", 0, Parse("pC"));
        info.AddMember("seg", 1, Parse("pS[tagSEGMENT_MARKER]"));
        info.CloseTag();
    }

    DebugInfo info;
    std::vector<std::string> messages;
    bool lastIram = false;
};

// Array texts give the total size in words first and then the counts, while the code shows bytes:
// A[12:2:3]C is 24 bytes in 2 parts, each of 24 / 2 = 12 bytes with 3 elements. A bare number
// becomes an array of WORD, text from '@' on is ignored, and a const element also makes the array
// const.
TEST_F(DebugTypes, TypeTextsGiveShortCodeAndCText) {
    struct Case {
        const char* typeText;
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {"pC", "pC", "char *"},
        {"A[10:5]I", "A[20:5]S", "short[5]"},
        {"A[12:2:3]C", "A[24:2]A[12:3]C", "char[2][3]"},
        {"12", "A[12:12]s", "WORD[12]"},
        {"x12", "A[12:12]s", "WORD[12]"},
        {"I@main", "S", "short"},
        {"S", "S", "short"},
        {"s", "s", "WORD"},
        {"c", "c", "BYTE"},
        {"D", "D", "tbyte"},
        {"L", "L", "long"},
        {"l", "l", "DWORD"},
        {"V", "V", "void"},
        {"$", "$", "&"},
        {"kI", "kS", "short const"},
        {"PC", "PC", "char far*"},
        {"fI", "fS", "short(*)()"},
        {"pfV", "pfV", "void *(*)()"},
        {"F[3:4]", "F[3:4]", ":4"},
        {"F[0:1]", "F[0:1]", ":1"},
        {"A[2:2]kC", "kA[4:2]kC", "char const const[2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeText);
        DebugInfo::BaseType* type = Parse(c.typeText);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(Code(type), c.code);
        EXPECT_EQ(Name(type), c.name);
    }
}

// Zero sizes or counts, missing brackets or numbers, a prefix with nothing after it and a size too
// large for 32 bits all give null instead of a partial type.
TEST_F(DebugTypes, MalformedTypeTextsHaveNoType) {
    for (const char* typeText : {"", "@main", "Sx", "A[0:5]C", "A[10:0]C", "A[10]C", "A[10:5C", "A[:5]C", "F[3:0]",
                                 "F[:3]", "F[3:4", "0", "p", "kA[2:2]", "A[99999999999:1]C"}) {
        SCOPED_TRACE(typeText);
        EXPECT_EQ(Parse(typeText), nullptr);
    }
}

// Equal types are one node, so they can be compared by pointer, and GetPointerTo and GetConstOf
// return the very nodes the parser made. A near pointer takes 2 bytes and a far one 4.
TEST_F(DebugTypes, DerivedTypesAreShared) {
    DebugInfo::BaseType* first = Parse("pC");
    EXPECT_EQ(Parse("pC"), first);
    EXPECT_EQ(first->Base(), info.GetScalar(DebugInfo::ScalarKind::Char, false));
    EXPECT_EQ(info.GetPointerTo(first->Base(), false), first);
    EXPECT_EQ(info.GetConstOf(first), Parse("kpC"));
    DebugInfo::BaseType* far = info.GetPointerTo(first->Base(), true);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->Kind(), DebugInfo::TypeKind::FarPointer);
    EXPECT_EQ(far, Parse("PC"));
    EXPECT_EQ(far->SizeInBytes(), 4u);
    EXPECT_EQ(first->SizeInBytes(), 2u);

    // A node of another database is refused, not linked into this one.
    DebugInfo other;
    bool iram = false;
    DebugInfo::BaseType* foreign = other.ParseTypeSpec(iram, "L", false);
    EXPECT_EQ(info.GetPointerTo(foreign, false), nullptr);
    EXPECT_EQ(info.GetConstOf(foreign), nullptr);
}

TEST_F(DebugTypes, DropConstFlagAndIramPrefix) {
    // Dropping const removes the qualifier in front of the array, so the result is the array node
    // itself.
    DebugInfo::BaseType* plain = Parse("kA[2:2]C", true);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Code(plain), "A[4:2]C");

    DebugInfo::BaseType* constArray = Parse("A[2:2]kC");
    ASSERT_NE(constArray, nullptr);
    EXPECT_EQ(constArray->Kind(), DebugInfo::TypeKind::Const);
    EXPECT_EQ(constArray->SizeInBytes(), 4u);

    // The 'w' prefix is reported only through the flag and leaves no trace in the type.
    EXPECT_EQ(Code(Parse("wpC")), "pC");
    EXPECT_TRUE(lastIram);
    Parse("pC");
    EXPECT_FALSE(lastIram);
}

TEST_F(DebugTypes, StructureTagsByNameAndPrefix) {
    DebugInfo::BaseType* tagged = Parse("S[_tagfoo]");
    ASSERT_NE(tagged, nullptr);
    // A tag is also found without its "_tag" prefix, so both spellings lead to one node.
    EXPECT_EQ(Parse("S[foo]"), tagged);
    EXPECT_EQ(Code(tagged), "S[_tagfoo]");
    EXPECT_EQ(Name(tagged), "struct _tagfoo");

    // Referenced before its record: size -1 until the record comes.
    DebugInfo::BaseType* bar = Parse("S[bar]");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->TagRecord()->size, -1);
    // The record fills in the tag that the earlier reference created, so the pointer held in bar
    // sees the new size: 3 words, 6 bytes.
    info.OpenTag("bar", 3, true);
    info.AddMember("lo_LE", 0, Parse("L"));
    info.AddMember("x_far", 0, Parse("I"));
    info.AddMember("_LE", 0, Parse("I"));
    info.CloseTag();
    EXPECT_EQ(bar->SizeInBytes(), 6u);
    EXPECT_EQ(Name(bar), "union bar");
    const auto& members = *bar->Members();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_TRUE(members[0].lowWordFirst);
    // The "_far" ending sets the same low-word-first mark as "_LE".
    EXPECT_TRUE(members[1].lowWordFirst);
    EXPECT_FALSE(members[2].lowWordFirst); // "_LE" alone is too short

    // A second record of the same tag is not opened: its fields are dropped.
    info.OpenTag("bar", 9, false);
    info.AddMember("late", 0, Parse("I"));
    info.CloseTag();
    EXPECT_EQ(bar->SizeInBytes(), 6u);
    EXPECT_EQ(bar->Members()->size(), 3u);

    info.FinishTypes();
    EXPECT_TRUE(dbginfo::IsExpandableDebugType(Parse("kS[bar]")));
}

TEST_F(DebugTypes, SegmentMarkerBecomesFarPointer) {
    DeclareSegmentMarker();
    DebugInfo::BaseType* farp = Parse("S[tagFARP]");
    ASSERT_NE(farp, nullptr);
    EXPECT_TRUE(farp->TagRecord()->segmentMarker);
    // Closing the tag only marks the structure. FinishTypes then changes the node in place, so
    // pointers taken before it, such as farp, stay usable and now show a far pointer to char.
    info.FinishTypes();
    EXPECT_EQ(farp->Kind(), DebugInfo::TypeKind::FarPointer);
    EXPECT_EQ(Name(farp), "char far*");
    EXPECT_EQ(Code(farp), "PC");
    EXPECT_EQ(farp->SizeInBytes(), 4u);
    EXPECT_TRUE(dbginfo::IsScalarType(farp));

    // A union of the same members is no marker.
    info.Clear();
    info.OpenTag("tagU", 2, true);
    info.AddMember("ptr", 0, Parse("pC"));
    info.AddMember("seg", 1, Parse("pS[tagSEGMENT_MARKER]"));
    info.CloseTag();
    EXPECT_FALSE(info.FindTag("tagU")->segmentMarker);
}

// Here ptr points back to the structure that holds it. As a far pointer the type would have itself
// as its base and following it would never end, so FinishTypes leaves the structure alone.
TEST_F(DebugTypes, SegmentMarkerPointingAtItselfStaysAStructure) {
    info.OpenTag("tagSELF", 2, false);
    info.AddMember("ptr", 0, Parse("pS[tagSELF]"));
    info.AddMember("seg", 1, Parse("pS[tagSEGMENT_MARKER]"));
    info.CloseTag();
    DebugInfo::BaseType* self = Parse("S[tagSELF]");
    info.FinishTypes();
    EXPECT_EQ(self->Kind(), DebugInfo::TypeKind::StructUnion);
    EXPECT_EQ(Name(self), "struct tagSELF");
}

// Both tests look through const: a const pointer is still scalar, and a const short still cannot
// be expanded. A null type is not scalar.
TEST_F(DebugTypes, ScalarAndExpandableClasses) {
    EXPECT_TRUE(dbginfo::IsScalarType(Parse("kpC")));
    EXPECT_TRUE(dbginfo::IsScalarType(Parse("L")));
    EXPECT_FALSE(dbginfo::IsScalarType(Parse("A[2:2]C")));
    EXPECT_FALSE(dbginfo::IsScalarType(nullptr));
    EXPECT_TRUE(dbginfo::IsExpandableDebugType(Parse("A[2:2]C")));
    EXPECT_FALSE(dbginfo::IsExpandableDebugType(Parse("kI")));
    EXPECT_EQ(Parse("kpC")->NextUnqualified(), Parse("pC"));
}

TEST_F(DebugTypes, MessagesOfTheParser) {
    Parse("x12");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Unknown Type Spec x12\n");
    // The unknown 'x' is reported and skipped, and parsing goes on with "12", which gives the
    // second message.
    EXPECT_EQ(messages[1], "Synthesizing Assembler Array 12\n");
}

TEST_F(DebugTypes, DeepTypeTextEndsWithAnError) {
    EXPECT_EQ(Parse(std::string(10000, 'p') + "C"), nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "type text nested too deeply");

    // The deepest accepted nesting still works; unknown characters cost no nesting.
    EXPECT_NE(Parse(std::string(DebugInfo::MaxTypeNesting, 'p') + "C"), nullptr);
    EXPECT_EQ(Parse(std::string(DebugInfo::MaxTypeNesting + 1, 'p') + "C"), nullptr);
    // Without a sink, messages from the very long texts below are no longer gathered.
    info.SetMessageSink(nullptr);
    EXPECT_EQ(Code(Parse(std::string(100000, 'x') + "C")), "C");
    EXPECT_EQ(Parse(std::string(100000, '1') + "x"), nullptr);
    std::string dimensions;
    // The loop runs one time more than MaxTypeNesting, and each dimension is a nested array.
    // Counts of 1 keep the size at 200 on every level, so only the depth can cause the refusal.
    for (int i = 0; i <= DebugInfo::MaxTypeNesting; ++i)
        dimensions += ":1";
    EXPECT_EQ(Parse("A[200" + dimensions + "]C"), nullptr);
}

// Clear also drops the scalar types and the tags, so earlier node pointers must not be used after
// it. The last parse shows that the types are made anew on demand.
TEST_F(DebugTypes, ClearFreesEveryType) {
    DeclareSegmentMarker();
    Parse("S[tagFARP]");
    Parse("A[4:2]kpC");
    info.FinishTypes();
    info.Clear();
    EXPECT_EQ(info.RootTypes(), nullptr);
    EXPECT_TRUE(info.Tags().empty());
    EXPECT_EQ(Code(Parse("pC")), "pC");
}

} // namespace
} // namespace qor
