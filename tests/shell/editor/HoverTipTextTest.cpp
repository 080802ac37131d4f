// The hover tip's text over fake debugger values: scalar, pointer, NULL pointer, pointer to text,
// structure, a 20-element array (15 element lines and "..."), a character array, the line limit;
// and which documents are evaluated.
#include "shell/editor/HoverTipText.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// A place relative to BP; the tip prints the offset with its sign, as in BP-4 or BP+2.
HoverLocation Stack(int offset) {
    return {true, "BP", offset, 0};
}
// A fixed address in XDATA; the tip prints it in hex without leading zeros, as in 0x1F0.
HoverLocation At(uint32_t address) {
    return {false, "XDATA", 0, address};
}

TEST(HoverTipText, ValuesByKind) {
    HoverValue scalar;
    scalar.kind = HoverValue::Kind::Scalar;
    scalar.typeText = "int";
    scalar.valueText = "42 (0x002A)";

    HoverValue pointer;
    pointer.kind = HoverValue::Kind::Pointer;
    pointer.typeText = "struct point *";
    pointer.valueText = "0x0120";
    pointer.memberLines = {"x = 1", "y = 2"};
    // The copy keeps the value text and member lines, so the case proves that the null flag
    // overrides both.
    HoverValue null = pointer;
    null.null = true;
    // The member lines stay filled here too: the kind alone must keep them out of the tip.
    HoverValue far = pointer;
    far.kind = HoverValue::Kind::FarPointer;
    HoverValue text = pointer;
    text.typeText = "char *";
    text.pointeeIsText = true;
    text.valueText = "hello";
    text.memberLines.clear();

    HoverValue structure;
    structure.kind = HoverValue::Kind::Structure;
    structure.typeText = "struct point";
    structure.memberLines = {"x = 1", "y = 2"};

    HoverValue chars;
    chars.kind = HoverValue::Kind::Array;
    chars.typeText = "char[6]";
    chars.arrayText = "hello";

    // The first line ends in a space when the place is an address, but not when it is a BP offset.
    // That is why the character array, at an address, has two spaces before its arrow and the
    // scalar has one.
    const std::string bp = "[int@BP-4] \"count\"";
    const std::string xdata = "[struct point *@XDATA: 0x1F0] \"p\" ";
    struct Case {
        const char* name;
        const char* expression;
        HoverValue value;
        HoverLocation location;
        std::string tip;
    } cases[] = {
        {"scalar", "count", scalar, Stack(-4), bp + " => 42 (0x002A)"},
        {"pointer", "p", pointer, At(0x1F0), xdata + "\n=> (struct point *): 0x0120\nx = 1\ny = 2"},
        {"NULL pointer", "p", null, At(0x1F0), xdata + "\n=> (struct point *): NULL"},
        {"far pointer: no members", "p", far, At(0x1F0), xdata + "\n=> (struct point *): 0x0120"},
        {"pointer to text", "s", text, Stack(2), "[char *@BP+2] \"s\"\n=> (char *): \n\"hello\""},
        {"structure", "pt", structure, Stack(6), "[struct point@BP+6] \"pt\"\nx = 1\ny = 2"},
        {"character array", "name", chars, At(0x10), "[char[6]@XDATA: 0x10] \"name\"  => \"hello\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoverTipText(c.expression, c.value, c.location), c.tip) << c.name;
}

TEST(HoverTipText, ArraysShowFifteenElementsAndTheLinesStopAtSixteen) {
    HoverValue array;
    array.kind = HoverValue::Kind::Array;
    array.typeText = "int[20]";
    array.simpleElements = true;
    array.elementType = "int";
    array.elementCount = 20;
    for (int i = 0; i < 20; ++i)
        array.elementValues.push_back(std::to_string(i * 10));
    // Each element line is made of the element type, the index and the value, so element 14 reads
    // "int [14]: 140".
    const std::string tip = HoverTipText("a+b", array, At(0x200));
    // rfind with position 0 can match only at the start, so this tests the beginning of the tip.
    EXPECT_EQ(tip.rfind("[int[20]@XDATA: 0x200] \"a+b\" \nint [0]: 0\nint [1]: 10\n", 0), 0u) << tip;
    EXPECT_NE(tip.find("\nint [14]: 140\n..."), std::string::npos) << tip;
    EXPECT_EQ(tip.find("[15]"), std::string::npos);

    HoverValue structure;
    structure.kind = HoverValue::Kind::Structure;
    structure.typeText = "struct big";
    // Seventeen members are one more than the limit of sixteen lines. The tip shows m0 to m14, and
    // "..." takes the sixteenth line.
    for (int i = 0; i < 17; ++i)
        structure.memberLines.push_back("m" + std::to_string(i));
    const std::string big = HoverTipText("b", structure, Stack(0));
    EXPECT_NE(big.find("\nm14\n..."), std::string::npos) << big;
    EXPECT_EQ(big.find("m15"), std::string::npos);
    // With sixteen members left the limit is met exactly, so m15 appears and no line is given up
    // for "...".
    structure.memberLines.pop_back();
    EXPECT_NE(HoverTipText("b", structure, Stack(0)).find("\nm15"), std::string::npos) << "sixteen lines all show";
}

TEST(HoverTipText, LongTextsAreCut) {
    HoverValue scalar;
    scalar.kind = HoverValue::Kind::Scalar;
    scalar.typeText = "int";
    scalar.valueText = std::string(400, 'v');
    const std::string tip = HoverTipText(std::string(300, 'e'), scalar, Stack(0));
    // The first part is cut to 200 characters with its bracket, type and place included, " => "
    // adds 4, and the value is cut to 300. Cutting just the expression to 200 would make the tip
    // longer than these 504.
    EXPECT_EQ(tip.size(), 200u + 4u + 300u);
}

TEST(HoverTipText, DocumentsThatAreEvaluated) {
    struct Case {
        const char* path;
        bool projectOpen;
        bool evaluated;
    } cases[] = {
        {"/p/main.c", true, true},     {"/p/DEFS.H", true, true},     {"/p/prog.s", true, true},
        {"/p/x.inc", true, true},      {"/p/dsp.wyx", true, true},    {"/p/app.lst", true, true},
        {"/p/notes.txt", true, false}, {"/p/notes.txt", false, true}, {"/p/Makefile", false, false},
    };
    // With a project open, the .txt file is turned down while the source and listing extensions
    // pass in either case. Without a project the same .txt file is evaluated, but a name with no
    // extension is not.
    for (const Case& c : cases)
        EXPECT_EQ(HoverQualifies(c.path, c.projectOpen), c.evaluated) << c.path << " " << c.projectOpen;
}

} // namespace
} // namespace qor
