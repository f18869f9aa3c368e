#include "ErrorBox.h"

#include <algorithm>

#include "Application.h"
#include "Painter.h"
#include "StdCtrls.h"
#include "WindowSystem.h"

namespace {

constexpr TColor StopRed = 0x0000C0;

// A disc of Size pixels across at (X, Y), row by row.
void Disc(TPainter& P, int X, int Y, int Size, TColor Color) {
  const double R = Size / 2.0;
  for (int Row = 0; Row < Size; ++Row) {
    const double DY = Row + 0.5 - R;
    int Half = 0;
    while (Half < Size && (Half + 0.5) * (Half + 0.5) + DY * DY <= R * R) ++Half;
    if (Half) P.FillRect(X + static_cast<int>(R) - Half, Y + Row, 2 * Half, 1, Color);
  }
}

// The two strokes of a cross from (X, Y) to (X + Size, Y + Size), Width thick.
void Cross(TPainter& P, int X, int Y, int Size, int Width, TColor Color) {
  for (int I = 0; I <= Size; ++I) {
    P.FillRect(X + I - Width / 2, Y + I, Width, 1, Color);
    P.FillRect(X + Size - I - Width / 2, Y + I, Width, 1, Color);
  }
}

}  // namespace

TErrorBox::TErrorBox(const std::string& Title, const std::string& Message) : TForm(nullptr) {
  Caption = Title;
  SizeIsClientSize = true;
  BorderStyle = TFormBorderStyle::bsDialog;
  // Split by hand: a string stream would bring all of iostreams and locales
  // into every program, a web page's too.
  for (std::size_t Start = 0; Start < Message.size();) {
    const std::size_t End = std::min(Message.find('\n', Start), Message.size());
    FLines.push_back(Message.substr(Start, End - Start));
    Start = End + 1;
  }
  if (FLines.empty()) FLines.emplace_back();

  FOK = new TButton(this);
  FOK->Caption = "OK";
  FOK->TabOrder = 0;
  FOK->Cancel = true;
  FOK->OnClick = [this](TObject*) { ModalResult = 1; };
  FOK->SetParent(this);
  Arrange();
}

// From the font alone, so that at every density the box holds its message.
void TErrorBox::Arrange() {
  TWindowSystem& System = Application.WindowSystem();
  int TextWidth = 0;
  for (const std::string& Line : FLines) {
    TTextExtent E = System.MeasureText(Font(), Line);
    FLineHeight = E.Ascent + E.Descent;
    TextWidth = std::max(TextWidth, E.Width);
  }
  const int M = Scaled(Margin);
  const int TextBlock = std::max(Scaled(IconSize), FLineHeight * static_cast<int>(FLines.size()));
  // The button is a stored button's size, scaled, grown with the font as the main form's does.
  constexpr int ButtonWidth = 75, ButtonHeight = 25;
  FOK->Height = std::max(Scaled(ButtonHeight), FLineHeight + Scaled(12));
  FOK->Width = std::max(Scaled(ButtonWidth), System.MeasureText(Font(), FOK->Caption).Width + Scaled(24));
  Width = std::max({TextLeft() + TextWidth + M, Scaled(MinWidth), FOK->Width + 2 * M});
  Height = M + TextBlock + Scaled(Gap) + FOK->Height + M;
  FOK->Left = (Width - FOK->Width) / 2;
  FOK->Top = Height - M - FOK->Height;
}

int TErrorBox::TextTop() const {
  return Scaled(Margin) + std::max(0, (Scaled(IconSize) - FLineHeight * static_cast<int>(FLines.size())) / 2);
}

void TErrorBox::Paint(TPainter& P) {
  const int M = Scaled(Margin), Icon = Scaled(IconSize), In = Scaled(10);
  Disc(P, M, M, Icon, StopRed);
  Cross(P, M + In, M + In, Icon - 2 * In, Scaled(3), clWhite);
  const TTextExtent E = P.MeasureText(Font(), "");
  for (std::size_t I = 0; I < FLines.size(); ++I)
    P.Text(Font(), TextLeft(), TextTop() + static_cast<int>(I) * FLineHeight + E.Ascent, FLines[I]);
}

TForm::TTextRect TErrorBox::TextRect() const {
  const int Lines = static_cast<int>(FLines.size());
  return {TextLeft(), TextTop(), std::max(0, ClientWidth() - TextLeft() - Margin), Lines * FLineHeight};
}

std::string TErrorBox::Text() const {
  std::string Out;
  for (const std::string& Line : FLines) Out += (Out.empty() ? "" : "\n") + Line;
  return Out;
}
