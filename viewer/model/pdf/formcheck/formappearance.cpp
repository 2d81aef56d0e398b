#include "viewer/model/pdf/formcheck/formappearance.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace zelmora::Model {

namespace {

constexpr double maximumFontSize = 1000.0;

bool isPdfSpace(char character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\r'
        || character == '\f' || character == '\0';
}

struct Token
{
    std::size_t begin = 0;
    std::size_t end = 0;
};

std::vector<Token> tokens(const std::string& appearance)
{
    std::vector<Token> found;
    std::size_t begin = 0;
    while (begin < appearance.size()) {
        if (isPdfSpace(appearance[begin])) {
            ++begin;
            continue;
        }
        std::size_t end = begin + 1;
        while (end < appearance.size() && !isPdfSpace(appearance[end])) {
            ++end;
        }
        found.push_back({begin, end});
        begin = end;
    }
    return found;
}

bool isOperator(const std::string& appearance, const Token& token, const char* name)
{
    return appearance.compare(token.begin, token.end - token.begin, name) == 0;
}

// The longest number at the start of the token, as C's conversion reads it (so that a size such
// as "1e30" counts at its full value whatever another reader makes of it); a token that starts
// with no number reads as 0, as Poppler reads it.
bool isAbsurdSize(const std::string& appearance, const Token& token)
{
    const char* begin = appearance.data() + token.begin;
    const char* const end = appearance.data() + token.end;
    if (begin != end && *begin == '+') {
        ++begin;
    }
    double size = 0.0;
    const std::from_chars_result result = std::from_chars(begin, end, size);
    if (result.ec == std::errc::invalid_argument) {
        return false;
    }
    // Out of range: beyond any double, unless the exponent is negative and the number reads as 0.
    if (result.ec == std::errc::result_out_of_range) {
        const std::string_view number(begin, std::size_t(result.ptr - begin));
        const std::size_t exponent = number.find_first_of("eE");
        return exponent == std::string_view::npos || exponent + 1 >= number.size()
            || number[exponent + 1] != '-';
    }
    return !(std::isfinite(size) && size >= 0.0 && size <= maximumFontSize);
}

// Visits the name (empty when there is none) and the size of every "Tf".
template<typename Visit>
void forEachFontOperator(const std::string& appearance, const Visit& visit)
{
    const std::vector<Token> found = tokens(appearance);
    for (std::size_t index = 1; index < found.size(); ++index) {
        if (isOperator(appearance, found[index], "Tf")) {
            visit(index >= 2 ? found[index - 2] : Token(), found[index - 1]);
        }
    }
}

} // namespace

bool hasAbsurdFontSize(const std::string& appearance)
{
    bool absurd = false;
    forEachFontOperator(appearance, [&](const Token&, const Token& size) {
        absurd = absurd || isAbsurdSize(appearance, size);
    });
    return absurd;
}

std::string withAutomaticFontSizes(const std::string& appearance)
{
    std::vector<Token> absurd;
    forEachFontOperator(appearance, [&](const Token&, const Token& size) {
        if (isAbsurdSize(appearance, size)) {
            absurd.push_back(size);
        }
    });
    std::string fixed = appearance;
    for (auto token = absurd.rbegin(); token != absurd.rend(); ++token) {
        fixed.replace(token->begin, token->end - token->begin, "0");
    }
    return fixed;
}

std::vector<std::string> appearanceFontNames(const std::string& appearance)
{
    std::vector<std::string> names;
    forEachFontOperator(appearance, [&](const Token& name, const Token&) {
        if (name.end - name.begin > 1 && appearance[name.begin] == '/') {
            names.push_back(appearance.substr(name.begin, name.end - name.begin));
        }
    });
    return names;
}

} // namespace zelmora::Model
