// vornak.exe's registry scripts, merged by a real registry editor under Wine and read back.

#include <string>
#include <vector>

#include "../e2e/harness.h"

namespace vornak_test {
namespace {

/// The unnamed value of each numbered key below `key` in a registry export (UTF-16), unescaped, as UTF-8.
std::vector<std::string> exported_values(const std::string& export_utf16, const std::string& key) {
  const std::string text = convert(export_utf16, "UTF-16", "UTF-8");
  std::vector<std::string> values;
  for (std::size_t n = 0;; ++n) {
    const std::string header = "[" + key + "\\" + std::to_string(n) + "]\r\n@=\"";
    const std::size_t at = text.find(header);
    if (at == std::string::npos)
      return values;
    std::string value;
    for (std::size_t i = at + header.size(); i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\\')
        ++i;
      value += text[i];
    }
    values.push_back(value);
  }
}

class Regedit : public ToolTest {
 protected:
  /// Runs the registry editor, or the console registry tool, under Wine in the case's folder; its exit status.
  int wine(std::vector<std::string> args) {
    return run_program(VORNAK_WINE, {.args = std::move(args), .env = {"LANG=ja_JP.UTF-8"}}).status;
  }
};

TEST_F(Regedit, BothScriptsMergeIntoExactlyTheEntries) {
  // Shift_JIS: 表 and ソ end in 5C, the byte of a backslash.
  const std::vector<std::string> entries = {
      "192.168.0.255", "", "a\\b", "say \"hi\"", "ends in \\", "1.2.3.4 ", "10.0.0.1,x", "\x95\x5C", "\x83\x5C\\",
  };
  std::string list;
  for (const auto& entry : entries)
    list += entry + "\r\n";
  const Outcome outcome = run_on(list, {"LANG=ja_JP.UTF-8"});
  ASSERT_EQ(outcome.status, 0);

  // Keys of an earlier run must not pass for this one's: the key may or may not be there to delete.
  wine({"reg", "delete", "HKCU\\Software\\HSTools", "/f"});
  wine({"reg", "delete", "HKCR\\HSTools", "/f"});
  // The registry editor ends with 0 even when it merges nothing, so only the read-back counts.
  EXPECT_EQ(wine({"regedit", "/s", "ipmsg32.reg"}), 0);
  EXPECT_EQ(wine({"regedit", "/s", "ipmsg16.reg"}), 0);
  const std::string win32_key = "HKEY_CURRENT_USER\\Software\\HSTools\\IPMsg\\BroadCast";
  const std::string win16_key = "HKEY_CLASSES_ROOT\\HSTools\\IPMsg\\BroadCast";
  EXPECT_EQ(wine({"regedit", "/e", "win32.out", win32_key}), 0);
  EXPECT_EQ(wine({"regedit", "/e", "win16.out", win16_key}), 0);

  std::vector<std::string> expected;
  for (const auto& entry : entries)
    expected.push_back(convert(entry, "CP932", "UTF-8"));
  EXPECT_EQ(exported_values(read("win32.out"), win32_key), expected);
  EXPECT_EQ(exported_values(read("win16.out"), win16_key), expected);
}

TEST_F(Regedit, ValueCutInADoubleByteCharacterStillArrives) {
  // Key 0 ends in a lead byte, and so does key 2, a Japanese comment cut at 16 bytes; a lead
  // byte before the closing quote would make the Japanese registry editor drop the value.
  const std::string list = "ab\x95\r\n1.2.3.4\r\n#\x93\x8c\x8b\x9e\x96\x7b\x8e\xd0\x82\xcc\x8a\x4b\x82\xcc\x92\x6e\x89\xba\r\n";
  const Outcome outcome = run_on(list, {"LANG=ja_JP.UTF-8"});
  ASSERT_EQ(outcome.status, 0);
  wine({"reg", "delete", "HKCU\\Software\\HSTools", "/f"});
  EXPECT_EQ(wine({"regedit", "/s", "ipmsg32.reg"}), 0);
  const std::string key = "HKEY_CURRENT_USER\\Software\\HSTools\\IPMsg\\BroadCast";
  EXPECT_EQ(wine({"regedit", "/e", "win32.out", key}), 0);
  const std::vector<std::string> expected = {"ab", "1.2.3.4", "#東京本社の階の", "n下"};
  EXPECT_EQ(exported_values(read("win32.out"), key), expected);
}

}  // namespace
}  // namespace vornak_test
