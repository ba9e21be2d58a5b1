#pragma once

// What the command line asks for, decided in one place for every platform, as GNU getopt_long
// takes the arguments of a tool with one operand: options anywhere before "--", long ones
// abbreviated to any unique beginning.

#include <cstddef>
#include <string_view>

#include "system/process.h"

namespace vornak {

/// What a run is asked to do.
enum class Request : unsigned char {
  list,          ///< read the list: write the setup files, or only check it
  show_help,     ///< show the usage and the options
  show_version,  ///< show the version and the licence
  refuse,        ///< an option that cannot be taken: refused, nothing written
};

/// Why an option cannot be taken, as GNU tools say it.
enum class Refusal : unsigned char {
  none,
  unknown,    ///< no option of the tool: "unrecognized option '--frobnicate'"
  bare,       ///< an option that takes a value was given none: "option '-C' requires an argument"
  ambiguous,  ///< the beginning of more than one long option: "option '--=x' is ambiguous; possibilities: ..."
  needless,   ///< a value given to a long option that takes none: "option '--check' doesn't allow an argument"
};

/// One option of the tool.
enum class Option : unsigned char {
  none,  ///< no option: an operand, the list or an argument ignored
  check,
  directory,
  show_help,
  quiet,
  show_version,
};

/// One argument of the command line as read, with its value where the option takes one.
struct Token {
  Option option = Option::none;  ///< the option named, though it be refused for its value
  Refusal refusal = Refusal::none;
  const char* text = nullptr;  ///< the operand, the option's value, or the option refused as the message names it
};

/// Where the command line is read from, one argument after another.
struct Scan {
  Arguments arguments;
  bool slash_options = false;  ///< "/?" asks for the help, as on Windows and MS-DOS
  std::size_t at = 0;          ///< the next argument to read
  bool operands_only = false;  ///< behind "--": every argument is an operand
};

/// Reads the next argument into `token`, and an option's value in the next argument with it; false at the end.
// "-C DIR", "-CDIR", "--directory DIR" and "--directory=DIR" all give DIR; the value of a
// separate argument is taken whatever it looks like, as getopt takes it.
bool next_token(Scan& scan, Token& token);

/// The command line as the tool reads it.
struct Options {
  Request request = Request::list;
  bool check = false;               ///< --check was given: only check the list
  bool quiet = false;               ///< --quiet was given: nothing on standard output but what a failure must show
  const char* list = nullptr;       ///< the first operand, the list's name as given (nullptr when none)
  bool standard_input = false;      ///< the list is "-": standard input
  const char* directory = nullptr;  ///< the folder that -C names, the last one given (nullptr when none)
  Refusal refusal = Refusal::none;  ///< why the option `refused` cannot be taken, for Request::refuse
  const char* refused = nullptr;    ///< the option refused, as its message names it
};

/// The possibilities of an ambiguous beginning, every long option, as GNU tools list them: " '--check' '--directory' ...".
extern const std::string_view every_long_option;

/// Reads the whole command line: the first option that answers or is refused decides, in order;
/// --check, --quiet and -C count wherever they stand before "--", the last -C of them.
Options read_options(Arguments arguments, bool slash_options);

}  // namespace vornak
