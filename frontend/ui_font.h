#pragma once
#include <string>

namespace frontend {

// The TrueType file of the UI's font, asked of fontconfig (a sans-serif face, DejaVu
// Sans where it is there); "" when there is none.
std::string FindUiFont();

}  // namespace frontend
