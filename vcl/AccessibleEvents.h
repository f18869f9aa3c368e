#pragma once
// What the components tell a screen reader's listener as it happens: which
// object changed (its kind and its component) and how. The view a reader
// meets (Accessible.h) is built over the components; they need none of it
// to say what changed.

class TComponent;

// The kinds of object a reader meets.
enum class TAccessibleKind : char { App = 'a', Frame = 'f', Button = 'b', Drawing = 'd', Text = 't' };

enum class TAccessibleEvent {
  Activated,            // On: the frame became the active window; off: it stopped being it
  Focused,              // On: the button got the keyboard focus; off: lost it
  Pressed,              // the button's face went down (On) or up
  Shown,                // the frame appeared (On) or went
  DescriptionChanged,   // the description is now the object's Description()
};

// Where the components' news goes; a listener takes it as objects of the
// view (TAccessibilityListener, Accessible.h).
class TAccessibleEventSink {
public:
  virtual ~TAccessibleEventSink() = default;
  virtual void Notified(TAccessibleKind Kind, TComponent& Object, TAccessibleEvent Event, bool On) = 0;
};

// Null while no reader listens; the layer then pays only this test.
extern TAccessibleEventSink* AccessibilityListener;

inline void NotifyAccessibility(TAccessibleKind Kind, TComponent& Object, TAccessibleEvent Event, bool On = true) {
  if (AccessibilityListener) AccessibilityListener->Notified(Kind, Object, Event, On);
}
