#include "LiveRegion.h"

#include "FormWindow.h"
#include "Form.h"
#include "Page.h"

// A page cannot know whether a reader runs, so the words are kept always:
// a few hundred pixels noted per press.
TWebLiveRegion::TWebLiveRegion() { AccessibilityListener = this; }

TWebLiveRegion::~TWebLiveRegion() {
  if (AccessibilityListener == this) AccessibilityListener = nullptr;
}

void TWebLiveRegion::Notify(const TAccessible& Object, TAccessibleEvent Event, bool) {
  if (Event != TAccessibleEvent::DescriptionChanged || Object.Kind() != TAccessible::TKind::Drawing) return;
  if (!TAccessible::Find(TAccessible::TKind::Drawing, Object.Number())) return;
  TForm* Form = Object.Form();
  if (!Form) return;
  if (auto* Window = static_cast<TWebFormWindow*>(Form->Driver()))
    web_describe_form(reinterpret_cast<std::intptr_t>(Window), Object.Description().c_str());
}
