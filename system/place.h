#pragma once

// Where an output's file is, as each platform finds it: what the replacement of system/replace.h
// holds by value and gives back to the platform's primitives.

#if defined(_WIN32)
#include "system/windows/place.h"
#elif defined(VORNAK_DOS)
#include "system/dos/place.h"
#else
#include "system/posix/place.h"
#endif
