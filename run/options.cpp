#include "run/options.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace vornak {

namespace {

/// An option: its long name as messages say it, "--" and all, which it is, and its letter (0 for none).
struct Spelling {
  const char* name;
  Option option;
  char letter;
};

// In the order that an ambiguous beginning lists them.
constexpr Spelling spellings[] = {
    {"--check", Option::check, 0},   {"--directory", Option::directory, 'C'}, {"--help", Option::show_help, 'h'},
    {"--quiet", Option::quiet, 'q'}, {"--version", Option::show_version, 'V'},
};

/// True when no two long options begin with the same letter.
constexpr bool own_first_letters() {
  for (const Spelling& one : spellings) {
    for (const Spelling& other : spellings) {
      if (&one != &other && one.name[2] == other.name[2])
        return false;
    }
  }
  return true;
}
// So a name given, however short, begins one option at most, and only an empty one ("--=x")
// begins them all: that is the one ambiguous beginning, and its possibilities are every option.
static_assert(own_first_letters(), "two long options begin alike: list the possibilities of each ambiguous beginning");

/// The room that every long option takes listed, each as " '--check'", and a NUL.
constexpr std::size_t listed_room() {
  std::size_t room = 1;
  for (const Spelling& spelling : spellings)
    room += std::string_view(spelling.name).size() + 3;
  return room;
}

/// Every long option, each as " '--check'", and a NUL: made when the tool is built.
constexpr auto listed = [] {
  std::array<char, listed_room()> text{};
  std::size_t used = 0;
  for (const Spelling& spelling : spellings) {
    text[used++] = ' ';
    text[used++] = '\'';
    for (const char c : std::string_view(spelling.name))
      text[used++] = c;
    text[used++] = '\'';
  }
  return text;
}();

/// True when `argument` is `word`.
// By hand, byte by byte: MS-DOS has no room for the string views' own code.
[[gnu::noinline]] bool is(const char* argument, const char* word) {
  for (; *word != '\0'; ++argument, ++word) {
    if (*argument != *word)
      return false;
  }
  return *argument == '\0';
}

/// True when the `length` bytes at `given` begin `name`.
bool begins(const char* name, const char* given, std::size_t length) {
  for (std::size_t at = 0; at < length; ++at) {
    if (name[at] != given[at])
      return false;
  }
  return true;
}

/// Reads the option `argument`, which begins with "-" and is not "--", and its value.
void read_option(Scan& scan, const char* argument, Token& token) {
  const bool long_name = argument[1] == '-';
  // The long name given, or its beginning: what stands before any "=".
  const char* const given = argument + 2;
  std::size_t length = 0;
  while (given[length] != '\0' && given[length] != '=')
    ++length;
  // The value within the argument: "--directory=DIR", "-CDIR" (and "-C=DIR" gives "=DIR", as getopt has it).
  const char* value = long_name ? (given[length] == '=' ? given + length + 1 : nullptr) : (*given != '\0' ? given : nullptr);
  // An empty name begins every option: the one beginning that is ambiguous.
  token.refusal = Refusal::ambiguous;
  if (long_name && length == 0)
    return;
  const Spelling* found = nullptr;
  for (const Spelling& spelling : spellings) {
    // A letter of 0 is no letter: argument[1] is none.
    if (long_name ? begins(spelling.name + 2, given, length) : argument[1] == spelling.letter)
      found = &spelling;
  }
  token.refusal = Refusal::unknown;
  if (found == nullptr)
    return;
  token.refusal = Refusal::none;
  token.option = found->option;
  // GNU tools name a long option whole where its value is missing or needless.
  const char* const named = long_name ? found->name : argument;
  if (found->option == Option::directory) {
    // The value in the next argument is taken whatever it looks like, as getopt takes it.
    if (value == nullptr && scan.at < scan.arguments.count)
      value = scan.arguments.values[scan.at++];
    token.text = value != nullptr ? value : named;
    if (value == nullptr)
      token.refusal = Refusal::bare;
  } else if (value != nullptr) {
    // "-hx" is no option at all: letters do not run together.
    token.refusal = long_name ? Refusal::needless : Refusal::unknown;
    token.text = named;
  }
}

}  // namespace

const std::string_view every_long_option{listed.data(), listed.size() - 1};

bool next_token(Scan& scan, Token& token) {
  token = {};
  for (;;) {
    if (scan.at == scan.arguments.count)
      return false;
    const char* const argument = scan.arguments.values[scan.at++];
    token.text = argument;
    // "-" alone is standard input, an operand.
    if (scan.operands_only || argument[0] != '-' || argument[1] == '\0') {
      if (!scan.operands_only && scan.slash_options && is(argument, "/?"))
        token.option = Option::show_help;
      return true;
    }
    if (!is(argument, "--")) {
      read_option(scan, argument, token);
      return true;
    }
    scan.operands_only = true;
  }
}

Options read_options(Arguments arguments, bool slash_options) {
  Options options;
  Scan scan{arguments, slash_options};
  Token token;
  bool decided = false;
  while (next_token(scan, token)) {
    const Option option = token.option;
    if (!decided && (token.refusal != Refusal::none || option == Option::show_help || option == Option::show_version)) {
      decided = true;
      options.request = Request::show_version;
      if (option == Option::show_help)
        options.request = Request::show_help;
      if (token.refusal != Refusal::none)
        options.request = Request::refuse;
      options.refusal = token.refusal;
      options.refused = token.text;
    }
    // A check refused for its spelling ("--check=x") still fails as a check does.
    if (option == Option::check)
      options.check = true;
    if (token.refusal != Refusal::none)
      continue;
    if (option == Option::quiet)
      options.quiet = true;
    if (option == Option::directory)
      options.directory = token.text;
    if (option == Option::none && options.list == nullptr)
      options.list = token.text;
  }
  if (options.list != nullptr) {
    // "-" is standard input behind "--" too, as to GNU tools; "./-" names a file.
    options.standard_input = is(options.list, "-");
  }
  return options;
}

}  // namespace vornak
