#include "run/options.h"

#include <string_view>

namespace vornak {

Options read_options(Arguments arguments, bool slash_options) {
  Options options;
  if (arguments.count == 0)
    return options;
  const std::string_view first = arguments.values[0];
  if (first == "--help" || first == "-h" || (slash_options && first == "/?")) {
    options.request = Request::show_help;
  } else if (first == "--version" || first == "-V") {
    options.request = Request::show_version;
  } else if (first == "--") {
    options.list = arguments.count > 1 ? arguments.values[1] : nullptr;
  } else {
    options.list = arguments.values[0];
  }
  return options;
}

}  // namespace vornak
