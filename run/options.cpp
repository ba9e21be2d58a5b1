#include "run/options.h"

#include <string_view>

namespace vornak {

Options read_options(Arguments arguments, bool slash_options) {
  Options options;
  if (arguments.count == 0)
    return options;
  const std::string_view first = arguments.values[0];
  std::size_t list_at = 0;
  if (first == "--help" || first == "-h" || (slash_options && first == "/?")) {
    options.request = Request::show_help;
    return options;
  }
  if (first == "--version" || first == "-V") {
    options.request = Request::show_version;
    return options;
  }
  if (first == "--") {
    list_at = 1;
  } else if (first.size() > 1 && first[0] == '-') {
    // A lone "-" is a name, as it is to GNU tools that take no standard input for it.
    options.request = Request::refuse;
    options.unknown = arguments.values[0];
    return options;
  }
  if (list_at < arguments.count) {
    options.list = arguments.values[list_at];
    options.ignored = {arguments.count - list_at - 1, arguments.values + list_at + 1};
  }
  return options;
}

}  // namespace vornak
