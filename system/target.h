#pragma once

// What an output's old file was, as each platform finds it (where its name finally leads, and
// what a new file takes over from it): what the replacement of system/replace.h holds by value
// and gives back to the platform's primitives.

#if defined(_WIN32)
#include "system/windows/target.h"
#elif defined(VORNAK_DOS)
#include "system/dos/target.h"
#else
#include "system/posix/target.h"
#endif
