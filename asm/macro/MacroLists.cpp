// Lists of the macro language: a value "(a,(b,c),d)" whose elements are separated by the
// commas outside inner parentheses. Indexes are expressions, counted from 0.
#include "asm/macro/MacroEngine.h"

#include "common/Numbers.h"

namespace qor {
namespace {

// Scans a list text from left to right, tracking parenthesis depth, to count its elements, cut one
// out or locate a separator. Each scan starts behind the outer opening parenthesis, so depth 0 is
// the top level and a closing parenthesis met there ends the list. This check looks only at the
// two end characters; the scans deal with what lies between.
bool IsEnclosed(const std::string& list) {
    return list.size() >= 2 && list.front() == '(' && list.back() == ')';
}

} // namespace

std::string MacroEngine::CountListElements(const std::string& list) {
    if (list.size() <= 2) {
        if (list == "()")
            return "0";
        Note(list + " is not a list");
        return std::string();
    }
    if (!IsEnclosed(list)) {
        Note(list + " is not a list");
        return std::string();
    }
    // Two commas at depth 0 make "(a,(b,c),d)" count as 3. "()" is answered earlier because commas
    // + 1 would give 1.
    int32_t commas = 0;
    int depth = 0;
    for (size_t i = 1; i < list.size(); ++i) {
        const char c = list[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0)
                break;
            --depth;
        } else if (c == ',' && depth == 0) {
            ++commas;
        }
    }
    return IntToString(commas + 1);
}

// Overwrites list with the chosen element; an empty index keeps the whole list. An index out of
// range clears it, while the other failures leave it as it was.
bool MacroEngine::GetListElement(std::string& list, const std::string& index) {
    if (index.empty())
        return true;
    int32_t wanted = 0;
    if (!dialect_.Evaluate(Here(), index, wanted)) {
        Note(index + ": List index does not resolve to value");
        return false;
    }
    if (list.size() <= 2) {
        list.clear();
        return true;
    }
    if (!IsEnclosed(list)) {
        Note(list + " is not a list");
        return false;
    }
    std::string element;
    int32_t current = 0;
    int depth = 0;
    for (size_t i = 1; i < list.size(); ++i) {
        const char c = list[i];
        // Tested before depth changes, so the parenthesis closing a nested list still belongs to
        // the element: index 1 of "(a,(b,c),d)" yields "(b,c)".
        const bool endsElement = depth == 0 && (c == ',' || c == ')');
        if (endsElement) {
            if (current == wanted) {
                list = element;
                return true;
            }
            if (c == ')')
                break;
            ++current;
            element.clear();
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        element += c;
    }
    list.clear();
    Note(index + ": List index out of range");
    return false;
}

// Returns the offset of the separator before element index, or of the closing parenthesis when
// there are fewer elements. For "(a,b)", indexes 0, 1 and 2 give 0, 2 and 4, and 5 also gives 4.
int32_t MacroEngine::FindListPosition(const std::string& list, const std::string& index) {
    if (index.empty())
        return -1;
    int32_t wanted = 0;
    if (!dialect_.Evaluate(Here(), index, wanted)) {
        Note(index + " does not resolve to value");
        return -1;
    }
    if (!IsEnclosed(list))
        return -1;
    // The opening parenthesis stands in for the separator of the first element; the scan could not
    // find it, as its first comma already counts as 1.
    if (wanted == 0)
        return 0;
    int32_t commas = 0;
    int depth = 0;
    for (size_t i = 1; i < list.size(); ++i) {
        const char c = list[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0)
                return static_cast<int32_t>(i);
            --depth;
        } else if (c == ',' && depth == 0 && ++commas == wanted) {
            return static_cast<int32_t>(i);
        }
    }
    // Reached when the outer level is never closed, as in "((a)".
    Note(index + " insert or remove point out of range");
    return -1;
}

} // namespace qor
