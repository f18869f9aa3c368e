#pragma once
// What a form's drawing shows, in words, handed to the page each time it
// changes: the page names the canvas by them and says them in a polite live
// region, as a desktop bridge tells a screen reader.

#include "Accessible.h"

class TWebLiveRegion : public TAccessibilityListener {
public:
  TWebLiveRegion();
  ~TWebLiveRegion() override;
  void Notify(const TAccessible& Object, TAccessibleEvent Event, bool On) override;
};
