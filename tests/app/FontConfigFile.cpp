#include "FontConfigFile.h"

#include <fontconfig/fontconfig.h>

#include <fstream>

std::string WriteFontConfig(const TTempDir& Dir, const std::string& Body) {
  const std::string Path = Dir.Path() + "/fonts.conf";
  std::ofstream(Path) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                      << Body << "</fontconfig>\n";
  return Path;
}

std::string FamilyUnder(const std::string& File) {
  FcConfig* Config = FcConfigCreate();
  std::string Family;
  if (FcConfigParseAndLoad(Config, reinterpret_cast<const FcChar8*>(File.c_str()), FcTrue) &&
      FcConfigBuildFonts(Config)) {
    FcPattern* P = FcNameParse(reinterpret_cast<const FcChar8*>("MS Sans Serif,sans-serif:pixelsize=11"));
    FcConfigSubstitute(Config, P, FcMatchPattern);
    FcDefaultSubstitute(P);
    FcResult Result;
    if (FcPattern* Match = FcFontMatch(Config, P, &Result)) {
      FcChar8* Name = nullptr;
      if (FcPatternGetString(Match, FC_FAMILY, 0, &Name) == FcResultMatch) Family = reinterpret_cast<char*>(Name);
      FcPatternDestroy(Match);
    }
    FcPatternDestroy(P);
  }
  FcConfigDestroy(Config);
  return Family;
}
