#pragma once
// Controls: components with a place on the screen and, once shown, a window.

#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Graphics.h"

class TWindowDriver;
class TFormDriver;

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

  // The control's window in the window system: null until created.
  TWindowDriver* Driver() const { return FDriver.get(); }
  bool HandleAllocated() const { return FDriver != nullptr; }
  // Creates the window, and its children's; a child waits for its parent's.
  void CreateHandle();
  void DestroyHandle();
  // The window system destroyed the window: forget it, and its children's.
  // Their drivers go to Released, to live on until the event being
  // dispatched is done with them.
  void WindowDestroyed(std::vector<std::unique_ptr<TWindowDriver>>& Released);

  // Whether controls may be placed inside this one.
  virtual bool AcceptsControls() const { return false; }
  // The window children's windows are made in; null until there is one.
  virtual TFormDriver* ContainerDriver() const { return nullptr; }

protected:
  // Null where no window can be made (a button outside any form).
  virtual std::unique_ptr<TWindowDriver> CreateDriver() = 0;
  // The window is gone: what the control held through it (a press, the
  // focus) goes with it.
  virtual void WindowGone() {}

private:
  TControl* FParent = nullptr;
  std::vector<TControl*> Children;
  std::unique_ptr<TWindowDriver> FDriver;
};
