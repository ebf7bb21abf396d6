#include "frontend/ui_font.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

namespace frontend {

std::string FindUiFont() {
#ifdef __EMSCRIPTEN__
  return "/fonts/DejaVuSans.ttf";  // the page's own data holds the font
#else
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return "";
  std::string path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans,sans-serif:style=Book"));
  // Only a TrueType or OpenType file will do for the UI's rasteriser.
  FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) path = reinterpret_cast<char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return path;
#endif
}

}  // namespace frontend
