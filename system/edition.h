#pragma once

// What the edition for each platform says and shows differently, known when it is built: its
// line end, its languages and encodings, its words, the messages it has any use for.

#if defined(_WIN32)
#include "system/windows/edition.h"
#elif defined(VORNAK_DOS)
#include "system/dos/edition.h"
#else
#include "system/posix/edition.h"
#endif
