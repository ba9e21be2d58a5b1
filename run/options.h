#pragma once

// What the command line asks for, decided in one place for every platform, as GNU tools take
// their arguments.

#include <cstddef>

#include "system/process.h"

namespace vornak {

/// What a run is asked to do.
enum class Request {
  write,         ///< write the setup files from the list
  show_help,     ///< show the usage and the options
  show_version,  ///< show the version and the licence
  refuse,        ///< an option the tool does not have: refused, nothing written
};

/// The command line as the tool reads it.
struct Options {
  Request request = Request::write;
  const char* list = nullptr;     ///< the list's name as given (nullptr when none)
  const char* unknown = nullptr;  ///< the option refused, for Request::refuse
  Arguments ignored;              ///< the arguments behind the list, which a run ignores
};

/// Reads the arguments: --help, --version or the list's name, behind "--" when it looks like an option.
// Also -h and -V, and /? where a slash marks options; any other argument that begins with "-" is refused.
Options read_options(Arguments arguments, bool slash_options);

}  // namespace vornak
