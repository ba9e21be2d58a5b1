#include "run/options.h"

namespace vornak {

namespace {

/// What follows `prefix` in `argument`, or nullptr where it does not begin so.
// By hand, byte by byte: MS-DOS has no room for the string views' own code.
const char* behind(const char* argument, const char* prefix) {
  for (; *prefix != '\0'; ++argument, ++prefix) {
    if (*argument != *prefix)
      return nullptr;
  }
  return argument;
}

/// True when `argument` is `word`.
// Out of line: its copies, inlined for each option, took more of MS-DOS's one segment than its calls.
[[gnu::noinline]] bool is(const char* argument, const char* word) {
  const char* const rest = behind(argument, word);
  return rest != nullptr && *rest == '\0';
}

}  // namespace

Options read_options(Arguments arguments, bool slash_options) {
  Options options;
  std::size_t at = 0;
  bool check = false;
  for (; at < arguments.count; ++at) {
    const char* const argument = arguments.values[at];
    if (is(argument, "--help") || is(argument, "-h") || (slash_options && is(argument, "/?"))) {
      options.request = Request::show_help;
      return options;
    }
    if (is(argument, "--version") || is(argument, "-V")) {
      options.request = Request::show_version;
      return options;
    }
    const char* folder = behind(argument, "-C");
    if (folder == nullptr)
      folder = behind(argument, "--directory=");
    if (is(argument, "--check")) {
      check = true;
    } else if (is(argument, "-C") || is(argument, "--directory")) {
      // The folder is the next argument, whatever it looks like, as getopt takes it.
      if (++at == arguments.count) {
        options.request = Request::refuse_bare;
        options.unknown = argument;
        return options;
      }
      options.directory = arguments.values[at];
    } else if (folder != nullptr) {
      options.directory = folder;
    } else if (is(argument, "--")) {
      ++at;
      break;
    } else if (argument[0] == '-' && argument[1] != '\0') {
      options.request = Request::refuse;
      options.unknown = argument;
      return options;
    } else {
      break;
    }
  }
  if (check)
    options.request = Request::check;
  if (at < arguments.count) {
    options.list = arguments.values[at];
    // "-" is standard input behind "--" too, as to GNU tools; "./-" names a file.
    options.standard_input = is(options.list, "-");
    options.ignored = {arguments.count - at - 1, arguments.values + at + 1};
  }
  return options;
}

}  // namespace vornak
