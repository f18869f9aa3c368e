#pragma once
// The application's error box where the window system has none of its own:
// a stop sign, the message and an OK button that Enter, Space and Escape also
// press, sized by the form's font.

#include <string>
#include <vector>

#include "Forms.h"

class TErrorBox : public TForm {
public:
  TErrorBox(const std::string& Title, const std::string& Message);

  static constexpr int Margin = 12, IconSize = 32, Gap = 12, MinWidth = 200;

  TButton& OK() const { return *FOK; }
  // The top of the message's first line; lines follow each LineHeight apart.
  int TextTop() const;
  int TextLeft() const { return Margin + IconSize + Gap; }
  int LineHeight() const { return FLineHeight; }
  const std::vector<std::string>& Lines() const { return FLines; }

  void Paint(TPainter& Painter) override;
  std::string Text() const override;

private:
  std::vector<std::string> FLines;
  int FLineHeight = 13;
  TButton* FOK = nullptr;
};
