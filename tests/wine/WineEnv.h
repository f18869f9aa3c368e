#pragma once
// What a Windows program under Wine is started with in the tests: the run's
// one prefix, which the wine_prefix fixture made, and nothing that outlives
// the test.

#include "ScreenSession.h"

TEnvChanges WineEnv();
