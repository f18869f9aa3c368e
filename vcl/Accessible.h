#pragma once
// What a screen reader meets, whatever the platform: the application, a frame
// per shown form, a push button per button and, per form, either the text it
// paints (an error box's message) or the drawing on its client area. A view
// over the live components, asked afresh each time, so nothing has to be kept
// in step; the layer tells the listener, when there is one, what a reader
// follows as it changes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AccessibleEvents.h"

class TComponent;
class TForm;
class TButton;

enum class TAccessibleRole { App, Frame, Dialog, Alert, PushButton, DrawingArea, Label };

enum TAccessibleState : unsigned {
  asActive = 1u << 0,
  asEnabled = 1u << 1,
  asFocusable = 1u << 2,
  asFocused = 1u << 3,
  asModal = 1u << 4,
  asPressed = 1u << 5,
  asResizable = 1u << 6,
  asSensitive = 1u << 7,
  asShowing = 1u << 8,
  asVisible = 1u << 9,
  asDefault = 1u << 10,
};

struct TAccessibleRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const TAccessibleRect&) const = default;
};

class TAccessible {
public:
  using TKind = TAccessibleKind;

  static TAccessible ApplicationObject();
  static TAccessible FrameOf(TForm& Form);
  static TAccessible ButtonOf(TButton& Button);
  static TAccessible DrawingOf(TForm& Form);
  // The text a form paints, where it paints any.
  static TAccessible TextOf(TForm& Form);
  // The object of that kind with that number, while it is alive and shown.
  static std::optional<TAccessible> Find(TKind Kind, std::uint32_t Number);

  TKind Kind() const { return FKind; }
  // A number of its own, handed out on first asking and never reused while the
  // program runs; the application's is 0.
  std::uint32_t Number() const;
  bool operator==(const TAccessible&) const = default;

  TAccessibleRole Role() const;
  std::string Name() const;
  std::string Description() const;
  // None for the application.
  std::optional<TAccessible> Parent() const;
  std::vector<TAccessible> Children() const;
  int IndexInParent() const;
  unsigned States() const;
  // Within the form's client area, or on the screen; a frame's on the screen
  // take in the window manager's frame where it states one.
  TAccessibleRect Extents(bool OnScreen) const;
  // A label's text (UTF-8); empty for anything else.
  std::string Text() const { return FKind == TKind::Text ? Name() : std::string(); }

  // A button or a frame takes the keyboard, its window activated where the
  // system lets a program do it; false for anything else, or under another
  // form's modal box.
  bool GrabFocus() const;

  // A button has one action, "click", which presses it as the pointer does.
  int ActionCount() const;
  std::string ActionName(int Index) const;
  std::string ActionDescription(int Index) const;
  // Whether DoAction would act: false for no such action, an object gone, or
  // a form that another form's modal box blocks.
  bool CanDoAction(int Index) const;
  bool DoAction(int Index) const;

  // The form the object belongs to; null for the application. Only while
  // the object is alive (Find finds it).
  TForm* Form() const;

private:
  friend class TAccessibilityListener;
  TAccessible(TKind K, TComponent* O) : FKind(K), Object(O) {}
  // Another form's modal box is up over this one.
  bool Blocked() const;
  TKind FKind;
  TComponent* Object;
};

// A reader's listener: the components' news as objects of the view. It
// listens once it is AccessibilityListener (AccessibleEvents.h).
class TAccessibilityListener : public TAccessibleEventSink {
public:
  virtual void Notify(const TAccessible& Object, TAccessibleEvent Event, bool On) = 0;

private:
  void Notified(TAccessibleKind Kind, TComponent& Object, TAccessibleEvent Event, bool On) final;
};
