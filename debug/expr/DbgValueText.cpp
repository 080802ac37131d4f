// Expression text to value text: parse into a pool of its own, type, evaluate, read, format.
#include "debug/expr/DbgValueText.h"

#include "debug/expr/DbgExprParser.h"
#include "debug/expr/DbgExpressionEval.h"
#include "debug/expr/DbgExpressionSource.h"
#include "debug/expr/TargetValue.h"
#include "debug/expr/WatchFormat.h"

#include <cstring>

namespace qor {

using dbginfo::BaseType;
using dbginfo::TypeKind;

namespace {

// Arrays of 1-byte characters or of "tagCHAR2" pairs; arrays of words are tables, not text.
bool IsCharacterArray(const BaseType* type) {
    const BaseType* t = dbginfo::SkipConstTypes(type);
    if (t == nullptr || t->Kind() != TypeKind::Array)
        return false;
    const BaseType* element = dbginfo::SkipConstTypes(t->Base());
    if (element == nullptr)
        return false;
    if (element->Kind() == TypeKind::Scalar)
        return element->SizeInBytes() == 1;
    return element->Kind() == TypeKind::StructUnion && element->TagName() != nullptr &&
           std::strcmp(element->TagName(), "tagCHAR2") == 0;
}

DbgValueText Failure(const std::vector<std::string>& errors, size_t firstError) {
    return {false, errors.size() > firstError ? errors[firstError] : std::string("Unable to evaluate")};
}

} // namespace

DbgValueText EvaluateDbgValueText(std::string_view text, DbgExpressionContext& context) {
    std::vector<std::string>& errors = context.Errors();
    const size_t firstError = errors.size();

    DbgNodePool pool;
    DbgExpressionSource source(errors);
    source.SetInput(text, false);
    DbgExpressionLexer lexer(source, pool, context.Info());
    DbgExpr parser;
    if (ParseDbgExpression(parser, lexer, source) != 0 || pool.Root() == nullptr)
        return Failure(errors, firstError);

    DbgExpression& root = *pool.Root();
    TargetLocation record;
    if (!TypeDbgExpression(root, context) || !EvaluateDbgExpression(root, context, record))
        return Failure(errors, firstError);

    DbgValueText result;
    if (IsCharacterArray(record.type)) {
        const int count = static_cast<int>(dbginfo::SkipConstTypes(record.type)->ElementCount());
        std::string characters;
        if (context.ReadStringValue(record, characters, MaxValueTextCharacters, count))
            return {true, "\"" + characters + "\""};
        // No text: an empty string, a character without an escape, or a read that failed.
        TargetLocation first = record;
        first.type = dbginfo::SkipConstTypes(record.type)->Base();
        uint32_t word = 0;
        if (!TargetValue(context.Target(), first).ReadValue(word))
            return {false, "Unable to read the string"};
        if ((word & 0xFF) == 0)
            return {true, "\"\""};
        return {false, "Not a printable string"};
    }
    if (dbginfo::IsScalarType(record.type)) {
        if (record.kind != LocationKind::Literal && !context.FetchValue(record))
            return Failure(errors, firstError);
        // A '#' suffix that names a format shows the value as the watch list shows it in that
        // format.
        const WatchFormat format = WatchFormatOfKind(pool.FormatKind());
        if (format != WatchFormat::Default)
            return {true, FormatWatchScalar(record.address, *dbginfo::SkipConstTypes(record.type), format)};
        result.ok = context.FormatScalar(result.text, record.type, record.address);
        return result;
    }
    TargetValue value(context.Target(), record);
    result.ok = value.DescribeAddress(result.text);
    if (!result.ok)
        return Failure(errors, firstError);
    result.text = "[" + result.text + "]";
    return result;
}

} // namespace qor
