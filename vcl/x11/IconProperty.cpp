#include "IconProperty.h"

std::vector<unsigned long> IconProperty(const TIcon& Icon) {
  std::vector<unsigned long> Data{static_cast<unsigned long>(Icon.Width), static_cast<unsigned long>(Icon.Height)};
  Data.insert(Data.end(), Icon.Argb.begin(), Icon.Argb.end());
  return Data;
}
