#pragma once

// What the command line asks for, decided in one place for every platform, as GNU tools take
// their arguments.

#include <cstddef>

#include "system/process.h"

namespace vornak {

/// What a run is asked to do.
enum class Request {
  write,         ///< write the setup files from the list
  check,         ///< read the list and say what a run would write, writing nothing
  show_help,     ///< show the usage and the options
  show_version,  ///< show the version and the licence
  refuse,        ///< an option the tool does not have: refused, nothing written
  refuse_bare,   ///< an option that takes a value and was given none: refused, nothing written
};

/// The command line as the tool reads it.
struct Options {
  Request request = Request::write;
  const char* list = nullptr;       ///< the list's name as given (nullptr when none)
  bool standard_input = false;      ///< the list is "-": standard input
  const char* directory = nullptr;  ///< the folder that -C names, the last one given (nullptr when none)
  const char* unknown = nullptr;    ///< the option refused, for Request::refuse and Request::refuse_bare
  Arguments ignored;                ///< the arguments behind the list, which a run ignores
};

/// Reads the options before the list (--check, -C DIR, --help, --version), then the list's name,
/// behind "--" when it looks like an option; "-" is standard input.
// Also -CDIR, --directory=DIR and --directory DIR, -h and -V, and /? where a slash marks
// options; any other argument that begins with "-" is refused.
Options read_options(Arguments arguments, bool slash_options);

}  // namespace vornak
