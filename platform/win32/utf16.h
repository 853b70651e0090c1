// UTF-8 inside the game, UTF-16 at the Windows call: the conversions between them.
#pragma once

#include <string>

namespace plat {

// False (and out left empty) when text is not well-formed UTF-8: such a name names no
// file, rather than some other file after a lossy conversion.
bool Utf8ToUtf16(const std::string& text, std::wstring* out);

// Unpaired surrogates, which Windows allows in names, become U+FFFD.
std::string Utf16ToUtf8(const std::wstring& text);

}  // namespace plat
