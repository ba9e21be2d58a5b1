// Any bytes as an address list, through a whole run: every output must read back into the
// entries that the list gives, in its own format.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model.h"
#include "run/run.h"

namespace {

std::string slurp(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void check(bool good) {
  if (!good)
    std::abort();
}

bool is_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

/// `text` as the REGEDIT4 value holds it: a lead byte left without its second byte at the end is dropped.
std::string without_lone_lead_byte(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (is_lead_byte(static_cast<unsigned char>(text[at])) && at + 1 == text.size())
      return text.substr(0, at);
    at += is_lead_byte(static_cast<unsigned char>(text[at])) ? 2 : 1;
  }
  return text;
}

/// A REGEDIT4 string value as the registry editor takes it: Shift_JIS pairs whole, `\x` as x.
std::string unescape(const std::string& value) {
  std::string text;
  for (std::size_t at = 0; at < value.size(); ++at) {
    const auto byte = static_cast<unsigned char>(value[at]);
    if (is_lead_byte(byte) && at + 1 < value.size()) {
      text += value.substr(at, 2);
      ++at;
    } else if (byte == '\\') {
      check(at + 1 < value.size());
      text += value[++at];
    } else {
      check(byte != '"');
      text += value[at];
    }
  }
  return text;
}

/// The lines of a text output, each of which must end in CR LF.
std::vector<std::string> lines_of(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < file.size()) {
    const std::size_t end = file.find("\r\n", at);
    check(end != std::string::npos);
    lines.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string folder = (std::filesystem::temp_directory_path() / "vornak-fuzz-XXXXXX").string();
  check(mkdtemp(folder.data()) != nullptr);
  check(chdir(folder.c_str()) == 0);
  check(std::freopen("/dev/null", "w", stdout) != nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string list(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out("list.txt", std::ios::binary | std::ios::trunc);
    out << list;
  }
  bool failed = false;
  const auto entries = vornak_fuzz::read_entries(list, failed);
  const char* const arguments[] = {"list.txt"};
  // The lists the reader refuses: UTF-16 with a character beyond ASCII or an odd byte at its
  // end. The run fails too.
  if (failed) {
    check(vornak::run({1, arguments}) == 1);
    return 0;
  }
  const bool too_many = entries.size() > 65534;
  check(vornak::run({1, arguments}) == (too_many ? 1 : 0));
  if (too_many)
    return 0;

  std::string javax = "255.255.255.255";
  for (const auto& text : entries)
    javax += "," + text;
  check(slurp("ip.lst") == javax + "\r\n");

  const auto win16 = lines_of(slurp("ipmsg16.reg"));
  check(win16.size() == entries.size() + 1 && win16[0] == "REGEDIT");
  for (std::size_t n = 0; n < entries.size(); ++n)
    check(win16[n + 1] == "HKEY_CLASSES_ROOT\\HSTools\\IPMsg\\BroadCast\\" + std::to_string(n) + " = " + entries[n]);

  const auto win32 = lines_of(slurp("ipmsg32.reg"));
  check(win32.size() == 2 * entries.size() + 1 && win32[0] == "REGEDIT4");
  for (std::size_t n = 0; n < entries.size(); ++n) {
    check(win32[2 * n + 1] == "[HKEY_CURRENT_USER\\Software\\HSTools\\IPMsg\\BroadCast\\" + std::to_string(n) + "]");
    const std::string& value = win32[2 * n + 2];
    check(value.size() >= 5 && value.compare(0, 4, "\"\"=\"") == 0 && value.back() == '"');
    check(unescape(value.substr(4, value.size() - 5)) == without_lone_lead_byte(entries[n]));
  }

  const std::string mac = slurp("ip_bcast");
  const std::size_t records = entries.size() + 1;
  check(mac.size() == 2 + 4 * records);
  check(static_cast<unsigned char>(mac[0]) * 256U + static_cast<unsigned char>(mac[1]) == records);
  check(mac.compare(2, 4, "\xFF\xFF\xFF\xFF") == 0);
  std::array<long long, 4> quad{};
  for (std::size_t n = 0; n < entries.size(); ++n) {
    vornak_fuzz::model_quad(entries[n], quad);
    for (std::size_t place = 0; place < 4; ++place)
      check(static_cast<unsigned char>(mac[6 + 4 * n + place]) == quad[place] % 256);
  }
  return 0;
}
