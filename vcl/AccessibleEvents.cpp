#include "AccessibleEvents.h"

TAccessibleEventSink* AccessibilityListener = nullptr;
