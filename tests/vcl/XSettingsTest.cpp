// XSETTINGS' theme name as a settings manager writes it, read defensively,
// and the palette each theme name asks for.

#include "x11/XSettingsFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A property as managers write it, in either byte order.
class TSettings {
public:
  explicit TSettings(bool ABig) : Big(ABig) {
    Bytes.push_back(Big ? 1 : 0);
    Bytes.append(3, '\0');
    Card(4, 7);  // serial
    Card(4, 0);  // the count, set as settings are added
  }
  void Integer(const std::string& Name, std::uint32_t Value) {
    Head(0, Name);
    Card(4, Value);
  }
  void String(const std::string& Name, const std::string& Value) {
    Head(1, Name);
    Card(4, static_cast<std::uint32_t>(Value.size()));
    Bytes += Value;
    Pad();
  }
  void Colour(const std::string& Name) {
    Head(2, Name);
    Bytes.append(8, '\x7f');
  }
  std::string Bytes;

private:
  void Head(int Type, const std::string& Name) {
    Bytes.push_back(static_cast<char>(Type));
    Bytes.push_back('\0');
    Card(2, static_cast<std::uint32_t>(Name.size()));
    Bytes += Name;
    Pad();
    Card(4, 1);  // last change
    const std::size_t At = 8;
    std::uint32_t Count = 0;
    for (int I = 0; I < 4; ++I)
      Count |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(Bytes[At + static_cast<std::size_t>(I)]))
               << (8 * (Big ? 3 - I : I));
    std::string Saved = Bytes.substr(At + 4);
    Bytes.resize(At);
    Card(4, Count + 1);
    Bytes += Saved;
  }
  void Card(int Size, std::uint32_t V) {
    for (int I = 0; I < Size; ++I)
      Bytes.push_back(static_cast<char>((V >> (8 * (Big ? Size - 1 - I : I))) & 0xFF));
  }
  void Pad() {
    while (Bytes.size() % 4) Bytes.push_back('\0');
  }
  bool Big;
};

}  // namespace

TEST(XSettings, TheThemeNameIsFoundAmongOtherSettingsInEitherByteOrder) {
  for (bool Big : {false, true}) {
    TSettings S(Big);
    S.Integer("Net/DoubleClickTime", 400);
    S.Colour("Gtk/Color");
    S.String("Gtk/FontName", "Cantarell 11");
    S.String("Net/ThemeName", "Adwaita-dark");
    EXPECT_EQ(XSettingsThemeName(S.Bytes), std::optional<std::string>("Adwaita-dark")) << Big;
  }
}

TEST(XSettings, WhatNoManagerWritesIsRefusedNotReadPastItsEnd) {
  TSettings S(false);
  S.String("Gtk/FontName", "Cantarell 11");
  S.String("Net/ThemeName", "HighContrast");
  const std::string Whole = S.Bytes;
  ASSERT_TRUE(XSettingsThemeName(Whole));
  // Cut anywhere before the name's value ends: nothing read past the end.
  for (std::size_t Cut = 0; Cut + 1 < Whole.size(); ++Cut)
    EXPECT_FALSE(XSettingsThemeName(std::string_view(Whole).substr(0, Cut))) << Cut;
  std::string Wrong = Whole;
  Wrong[0] = 5;  // no such byte order
  EXPECT_FALSE(XSettingsThemeName(Wrong));
  std::string Huge = Whole;
  Huge[8] = Huge[9] = Huge[10] = Huge[11] = '\xff';  // four thousand million settings
  EXPECT_FALSE(XSettingsThemeName(Huge));
  std::string Unknown = Whole;
  Unknown[12] = 9;  // a type no manager writes
  EXPECT_FALSE(XSettingsThemeName(Unknown));
}

TEST(XSettings, ThemeNamesPickThePalette) {
  struct TCase {
    const char* Name;
    TPaletteKind Kind;
  };
  for (const TCase& C : {TCase{"Adwaita", TPaletteKind::Light}, TCase{"Adwaita-dark", TPaletteKind::Dark},
                         TCase{"Yaru-dark", TPaletteKind::Dark}, TCase{"HighContrast", TPaletteKind::HighContrastLight},
                         TCase{"HighContrastInverse", TPaletteKind::HighContrastDark},
                         TCase{"dark", TPaletteKind::Light}, TCase{"", TPaletteKind::Light}})
    EXPECT_EQ(PaletteOfThemeName(C.Name), C.Kind) << C.Name;
}
