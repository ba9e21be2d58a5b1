#pragma once

#include "run/messages.h"

namespace vornak {

/// How a run failed: the message, and what standard error says of it; no message for none.
struct Failure {
  const Message* message = nullptr;
  const char* file = nullptr;       ///< the file it concerns, as the user named it or the tool writes it
  int error = 0;                    ///< the system's reason, where it gave one
  const Message* reason = nullptr;  ///< the tool's own reason, where the system gave none
};

}  // namespace vornak
