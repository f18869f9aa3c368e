#pragma once
// A form's top-level window: placed, framed and shown as the window manager
// allows, drawn on straight by the canvas; its keys and focus go to the form.

#include "Window.h"
#include "WindowSystem.h"

class TXWindowSystem;

class TXFormWindow : public TFormDriver, public TXWindow {
public:
  // System knows the window till it is gone; Owner, where there is one, is
  // the main form's window, which a box is placed over and marked as the
  // dialog of. Without one the window stands for the application.
  TXFormWindow(TXWindowSystem& System, TXConnection& Connection, TForm& Form, TXFormWindow* Owner);
  ~TXFormWindow() override;

  void WindowDestroyed() override { TXWindow::WindowDestroyed(); }
  void Show(TShowCommand Command) override;
  void Hide() override;
  int ClientWidth() const override { return FClientWidth; }
  int ClientHeight() const override { return FClientHeight; }
  void SetPixel(int X, int Y, TColor Color) override;
  TColor GetPixel(int X, int Y) override;
  void ClientOrigin(int& X, int& Y) override;
  bool FrameExtents(int& Left, int& Right, int& Top, int& Bottom) override;
  void Activate() override;
  std::unique_ptr<TWindowDriver> CreateButton(TButton& Button) override;
  // X has one density for the whole screen.
  int PixelsPerInch() const override;
  void Refitted() override;
  void PaletteChanged() override;
  // The screen's density changed: the form is told.
  void DensityChanged();

  void HandleEvent(const XEvent& Event) override;
  TControl& Control() const override;

private:
  // The window manager's frame (left, right, top, bottom) is known: fit to it.
  void FitFrame(const long Extents[4]);
  void Key(const XKeyEvent& Event);
  // A box over its owner: placed over it, marked as its dialog, of fixed size.
  void MakeDialog(const TXFormWindow* Owner);
  // A box's fixed size, its client area's.
  void FixDialogSize();
  bool Contains(int X, int Y) const { return X >= 0 && Y >= 0 && X < FClientWidth && Y < FClientHeight; }

  TXWindowSystem& System;
  TForm& Form;
  const bool StandsForApplication;  // made without an owner: the launch it answers is over once it shows
  int FClientWidth = 0, FClientHeight = 0;
  int FrameWidth = 0, FrameHeight = 0;  // the window manager's, once fitted to
  // The window manager's frame has not been fitted to yet: only its first
  // statement is, and only while the size is still ours, as later sizes are
  // the user's.
  bool FrameFitPending = false;
};
