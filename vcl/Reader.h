#pragma once
// Applying a parsed description to a component: properties set by name, child
// components created by their registered class name and put in the published
// field of the same name, handlers bound by name.

#include "Classes.h"
#include "Description.h"

// Throws EReadError "line N: ..." naming the fault.
void ReadComponent(TComponent& Root, const TDescription& Description);
