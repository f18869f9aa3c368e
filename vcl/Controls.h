#pragma once
// Controls: components with a place on the screen and, once shown, a window.

#include <string>
#include <vector>

#include "Classes.h"
#include "Graphics.h"

union _XEvent;

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
  std::string Name = "Sans";
  int Height = -11;  // negative: character height in pixels; positive: cell height
  TColor Color = clWindowText;
  int Charset = 1;
  unsigned Style = 0;  // TFontStyle bits
};

class TControl : public TComponent {
public:
  TControl(TComponent* AOwner, std::string AClassName);
  ~TControl() override;

  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::string Caption;
  TColor Color = clBtnFace;

  TControl* Parent() const { return FParent; }
  void SetParent(TControl* AParent);
  const std::vector<TControl*>& Controls() const { return Children; }
  // A control without a font of its own draws with its parent's.
  virtual const TFont& Font() const;

  // The control's window: 0 until created.
  unsigned long Handle() const { return FHandle; }
  void CreateHandle();
  void DestroyHandle();
  // Another client destroyed the window: forget it, and its children's.
  void HandleDestroyed();

protected:
  friend class TApplication;
  virtual unsigned long CreateWindow(unsigned long ParentWindow) = 0;
  virtual void HandleEvent(const _XEvent& Event) = 0;

private:
  TControl* FParent = nullptr;
  std::vector<TControl*> Children;
  unsigned long FHandle = 0;
};
