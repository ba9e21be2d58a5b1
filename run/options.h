#pragma once

// What the command line asks for, decided in one place for every platform.

#include "system/process.h"

namespace vornak {

/// What a run is asked to do.
enum class Request {
  write,         ///< write the setup files from the list
  show_help,     ///< show the usage and the options
  show_version,  ///< show the version and the licence
};

/// The command line as the tool reads it.
struct Options {
  Request request = Request::write;
  const char* list = nullptr;  ///< the list's name as given (nullptr when none); arguments behind it are ignored
};

/// Reads the arguments: --help, --version or the list's name, behind "--" when it looks like an option.
// Also -h and -V, and /? where a slash marks options.
Options read_options(Arguments arguments, bool slash_options);

}  // namespace vornak
