#pragma once

#include <string>
#include <vector>

namespace zelmora::Model {

// A default appearance string (/DA) of a form, read as Poppler reads it: tokens between white
// space, the font name and size the two tokens before each "Tf". A size is absurd below 0, beyond
// 1000 points or when it is no finite number; 0 is the automatic size.

bool hasAbsurdFontSize(const std::string& appearance);

// The appearance with every absurd size replaced by 0 and every other byte as it was.
std::string withAutomaticFontSizes(const std::string& appearance);

// The font names (with their slash, undecoded) in the order of their "Tf" operators.
std::vector<std::string> appearanceFontNames(const std::string& appearance);

} // namespace zelmora::Model
