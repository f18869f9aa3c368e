#pragma once
// The application's error box where the window system has none of its own:
// a stop sign, the message and an OK button that Enter, Space and Escape also
// press, sized by the form's font at the density of its screen.

#include <string>
#include <vector>

#include "Form.h"

class TErrorBox : public TForm {
public:
  TErrorBox(const std::string& Title, const std::string& Message);

  // The layout at 96 dpi; at other densities each scales by the rule.
  static constexpr int Margin = 12, IconSize = 32, Gap = 12, MinWidth = 200;

  TButton& OK() const { return *FOK; }
  // The top of the message's first line; lines follow each LineHeight apart.
  int TextTop() const;
  int TextLeft() const { return Scaled(Margin) + Scaled(IconSize) + Scaled(Gap); }
  int LineHeight() const { return FLineHeight; }
  const std::vector<std::string>& Lines() const { return FLines; }

  void Paint(TPainter& Painter) override;
  std::string Text() const override;
  TTextRect TextRect() const override;

protected:
  void Arrange() override;

private:
  std::vector<std::string> FLines;
  int FLineHeight = 13;
  TButton* FOK = nullptr;
};
