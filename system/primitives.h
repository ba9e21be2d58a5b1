#pragma once

// The table of primitives under the replacement of the outputs, as each platform gives it,
// fixed when the edition is built.

#if defined(_WIN32)
#include "system/windows/primitives.h"
#elif defined(VORNAK_DOS)
#include "system/dos/primitives.h"
#else
#include "system/posix/primitives.h"
#endif
