#include "XSettingsFormat.h"

#include <cstdint>

namespace {

// Settings in one property, at most: GTK's managers write a few dozen.
constexpr std::uint32_t MaxSettings = 4096;

class TBytes {
public:
  TBytes(std::string_view AData, bool ABig) : Data(AData), Big(ABig) {}
  bool Fits(std::size_t N) const { return N <= Data.size() - Pos; }
  std::uint32_t Card(int Size) {
    std::uint32_t V = 0;
    for (int I = 0; I < Size; ++I) {
      const auto B = static_cast<std::uint8_t>(Data[Pos + static_cast<std::size_t>(I)]);
      V |= static_cast<std::uint32_t>(B) << (8 * (Big ? Size - 1 - I : I));
    }
    Pos += static_cast<std::size_t>(Size);
    return V;
  }
  std::string_view Take(std::size_t N) {
    std::string_view Out = Data.substr(Pos, N);
    Pos += N;
    return Out;
  }
  void Skip(std::size_t N) { Pos += N; }

private:
  std::string_view Data;
  bool Big;
  std::size_t Pos = 0;
};

std::size_t Padded(std::size_t N) { return (N + 3) / 4 * 4; }

}  // namespace

std::optional<std::string> XSettingsThemeName(std::string_view Property) {
  if (Property.size() < 12 || (Property[0] != 0 && Property[0] != 1)) return std::nullopt;
  TBytes B(Property, Property[0] == 1);
  B.Skip(8);  // byte order, padding, serial
  const std::uint32_t Count = B.Card(4);
  if (Count > MaxSettings) return std::nullopt;
  for (std::uint32_t I = 0; I < Count; ++I) {
    if (!B.Fits(4)) return std::nullopt;
    const std::uint32_t Type = B.Card(1);
    B.Skip(1);
    const std::size_t NameLength = B.Card(2);
    if (!B.Fits(Padded(NameLength) + 4)) return std::nullopt;
    const std::string_view Name = B.Take(NameLength);
    B.Skip(Padded(NameLength) - NameLength + 4);  // the padding, the last change's serial
    if (Type == 0) {  // an integer
      if (!B.Fits(4)) return std::nullopt;
      B.Skip(4);
    } else if (Type == 1) {  // a string
      if (!B.Fits(4)) return std::nullopt;
      const std::size_t Length = B.Card(4);
      if (!B.Fits(Padded(Length))) return std::nullopt;
      const std::string_view Value = B.Take(Length);
      if (Name == "Net/ThemeName") return std::string(Value);
      B.Skip(Padded(Length) - Length);
    } else if (Type == 2) {  // a colour
      if (!B.Fits(8)) return std::nullopt;
      B.Skip(8);
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

TPaletteKind PaletteOfThemeName(std::string_view Name) {
  if (Name == "HighContrastInverse") return TPaletteKind::HighContrastDark;
  if (Name == "HighContrast") return TPaletteKind::HighContrastLight;
  const std::string_view Dark = "-dark";
  if (Name.size() >= Dark.size() && Name.substr(Name.size() - Dark.size()) == Dark) return TPaletteKind::Dark;
  return TPaletteKind::Light;
}

