// Makes the plain-text README of a release zip from README.md or README.ja.md and the documents
// under doc/ that a user of that platform reads, for the people who unpack that zip: only the
// parts meant for its platform, Markdown marks taken out, tables
// as lines of a list, links as the names the zip gives its files, every line wrapped at 78
// columns as Japanese lines are broken.
//
// The READMEs say which part goes where with comments that Markdown does not show:
//   <!-- zip: windows -->, <!-- zip: dos -->, <!-- zip: none -->, optionally with "size".
// On a line of its own the comment holds for the next section (before a heading), paragraph,
// list item, code block or table; at the end of a paragraph's or list item's line, or in a
// table row, for that paragraph, item or row. Parts without one go into both zips. "size"
// adds the size of the program in the zip to the paragraph.
// A table whose header names the platforms (Linux, Windows, MS-DOS) says what differs between
// them, a column each: the zip keeps the first column and its own platform's, and leaves out a
// row whose cell there is empty or begins with "—" (the platform has no such thing).
//
// usage: plain_readme windows|dos README LICENSE OUTPUT [--ascii] [--program FILE] [--more DOC]...
//   --more: a document that follows the README, its title a section of the zip's README (the
//   zip holds no doc/ folder to link to).
//   --ascii: the English README of the MS-DOS zip, for a DOS without Japanese: the Japanese of
//   each message, which stands in parentheses behind the English, is left out, and any other
//   character beyond ASCII fails the build.
// Built and run on the build machine, whatever the tool is built for.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t width = 78;

/// Columns a terminal gives the UTF-8 text: 2 for every character beyond ASCII, as the
/// Japanese of the READMEs takes in Shift_JIS too.
std::size_t columns(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
      ++count;
    else if (byte >= 0xC0)
      count += 2;
  }
  return count;
}

/// The pieces a line may break between: a word of ASCII with the blank before it, one
/// character beyond ASCII with the blank before it if any, or a blank alone.
std::vector<std::string> pieces(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at + 1;
    // A blank before a Japanese character stays with it, so that the blank between a number and
    // its counter is no place to break.
    if (text[at] == ' ' && end < text.size() && static_cast<unsigned char>(text[end]) >= 0xC0)
      ++end;
    const auto byte = static_cast<unsigned char>(text[end - 1]);
    if (byte >= 0xC0) {
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    } else {
      while (end < text.size() && text[end] != ' ' && static_cast<unsigned char>(text[end]) < 0x80)
        ++end;
    }
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

/// True for the characters that a Japanese line may not begin with: closing marks, the
/// punctuation (ASCII's too), the long vowel mark and the small kana.
bool may_not_begin(const std::string& piece) {
  // A colon or a comma behind a Japanese mark is a piece of its own, with no blank before it.
  if (!piece.empty() && std::string_view(":;,)!?").find(piece[0]) != std::string_view::npos)
    return true;
  static const std::vector<std::string> marks = {
      "、", "。", "，", "．", "）", "」", "』", "】", "：", "；", "！", "？", "・", "ー", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ",
      "っ", "ゃ", "ゅ", "ょ", "ゎ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ッ", "ャ", "ュ", "ョ", "ヮ", "ヵ", "ヶ"};
  return std::find(marks.begin(), marks.end(), piece) != marks.end();
}

/// True where a line may not break between `before` and `after`: a number stays with its counter
/// or unit behind it (「4 つ」, "64 KiB"), and a short number with the Japanese word before it
/// (「ステータス 0」). Addresses and other dotted numbers glue to nothing.
bool glued(const std::string& before, const std::string& after) {
  const auto all = [](std::string_view text, auto test) {
    return !text.empty() && text.size() <= 5 && std::all_of(text.begin(), text.end(), test);
  };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (before.empty() || after.size() < 2 || after[0] != ' ')
    return false;
  const std::string_view rest = std::string_view(after).substr(1);
  std::string_view number = before;
  if (!number.empty() && number[0] == ' ')
    number.remove_prefix(1);
  if (all(number, digit))
    return static_cast<unsigned char>(rest[0]) >= 0xC0 || all(rest.substr(0, rest.find_first_of(",.;:)")), letter);
  return all(rest, digit) && static_cast<unsigned char>(before.back()) >= 0x80;
}

/// True for the characters that a Japanese line may not end with: the opening marks.
bool may_not_end(const std::string& piece) {
  for (const char* mark : {"（", "「", "『", "【"}) {
    if (piece == mark)
      return true;
  }
  return false;
}

/// Ends `line` as one line of `out`, without the blanks at its end.
void end_line(std::string& out, std::string line) {
  while (!line.empty() && line.back() == ' ')
    line.pop_back();
  out += line + "\n";
}

/// `text` wrapped at 78 columns, the first line behind `first`, the others behind `rest`.
std::string wrap(const std::string& text, const std::string& first, const std::string& rest) {
  std::string out;
  std::string lead = first;
  std::vector<std::string> line;  // the pieces of the line being filled
  const auto used = [&] {
    std::size_t count = columns(lead);
    for (const std::string& piece : line)
      count += columns(piece);
    return count;
  };
  const auto joined = [](const std::vector<std::string>& some) {
    std::string all;
    for (const std::string& piece : some)
      all += piece;
    return all;
  };
  for (const std::string& piece : pieces(text)) {
    if (line.empty() && piece == " ")
      continue;
    if (!line.empty() && used() + columns(piece) > width) {
      // Break before `piece` where both sides allow it, else as late as they do.
      std::vector<std::string> next = {piece};
      std::size_t keep = line.size();
      while (keep > 1 &&
             (may_not_begin(next.front()) || may_not_end(line[keep - 1]) || glued(line[keep - 1], next.front()))) {
        --keep;
        next.insert(next.begin(), line[keep]);
      }
      if (keep == 1 && (may_not_begin(next.front()) || may_not_end(line[0]) || glued(line[0], next.front()))) {
        keep = line.size();
        next = {piece};
      }
      line.resize(keep);
      end_line(out, lead + joined(line));
      lead = rest;
      line.clear();
      for (std::string moved : next) {
        if (line.empty() && !moved.empty() && moved[0] == ' ')
          moved.erase(0, 1);
        if (!moved.empty())
          line.push_back(moved);
      }
      continue;
    }
    line.push_back(piece);
  }
  end_line(out, lead + joined(line));
  return out;
}

/// Where the zip takes a part from: which zips, and whether to add the program's size.
struct Marker {
  bool windows = true;
  bool dos = true;
  bool size = false;
};

/// The marker that `line` holds (the first "<!-- zip: ... -->" in it), with the comment taken
/// out of `line`; false when it holds none.
bool take_marker(std::string& line, Marker& marker) {
  const std::size_t start = line.find("<!-- zip:");
  if (start == std::string::npos)
    return false;
  const std::size_t end = line.find("-->", start);
  if (end == std::string::npos)
    return false;
  std::stringstream words(line.substr(start + 9, end - start - 9));
  marker = {false, false, false};
  for (std::string word; words >> word;) {
    marker.windows |= word == "windows";
    marker.dos |= word == "dos";
    marker.size |= word == "size";
  }
  line.erase(start, end + 3 - start);
  while (!line.empty() && line.back() == ' ')
    line.pop_back();
  return true;
}

/// A line that is a marker and nothing else.
bool marker_alone(const std::string& line) {
  return line.rfind("<!-- zip:", 0) == 0 && line.size() >= 3 && line.compare(line.size() - 3, 3, "-->") == 0;
}

/// `text` in Windows' own words: a directory is a folder there, as its help and messages say,
/// but for the option --directory, which is spelled so everywhere.
std::string windows_words(std::string text) {
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"ディレクトリ", "フォルダー"}, {"directories", "folders"}, {"directory", "folder"}}) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      if (at >= 2 && text.compare(at - 2, 2, "--") == 0) {
        at += from.size();
        continue;
      }
      text.replace(at, from.size(), to);
      at += to.size();
    }
  }
  return text;
}

/// `line` without Markdown's marks: backquotes dropped, links as their text, named as the zip names the file.
std::string plain(const std::string& line, bool dos) {
  std::string out;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '`')
      continue;
    if (line[at] == '[') {
      const std::size_t close = line.find("](", at);
      const std::size_t end = close == std::string::npos ? close : line.find(')', close);
      if (end != std::string::npos) {
        const std::string target = line.substr(close + 2, end - close - 2);
        std::string text = line.substr(at + 1, close - at - 1);
        if (target == "examples/addresses.txt")
          text = dos ? "ADDRESS.TXT" : "addresses.txt";
        else if (target == "README.ja.md")
          text = dos ? "READMEJA.TXT" : "README.ja.txt";
        else if (target == "README.md")
          text = dos ? "README.TXT" : "README.txt";
        std::erase(text, '`');
        out += text;
        at = end;
        continue;
      }
    }
    out += line[at];
  }
  // The example list as the zip names it, in the commands that run on it too.
  const std::string example = "examples/addresses.txt";
  const std::string name = dos ? "ADDRESS.TXT" : "addresses.txt";
  for (std::size_t at = out.find(example); at != std::string::npos; at = out.find(example, at + name.size()))
    out.replace(at, example.size(), name);
  return dos ? out : windows_words(out);
}

/// `text` in ASCII for a DOS without Japanese: each " (…)" that holds a character beyond ASCII
/// (the Japanese of a message) left out, typographic marks as their ASCII kin; false
/// when anything beyond ASCII is left.
bool to_ascii(std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '(') {
      int depth = 0;
      bool beyond = false;
      std::size_t end = at;
      for (; end < text.size(); ++end) {
        depth += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
        beyond |= static_cast<unsigned char>(text[end]) >= 0x80;
        if (depth == 0)
          break;
      }
      if (end < text.size() && beyond) {
        while (!out.empty() && out.back() == ' ')
          out.pop_back();
        at = end;
        continue;
      }
    }
    out += text[at];
  }
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"×", "x"}, {"“", "\""}, {"”", "\""}, {"‘", "'"}, {"’", "'"}, {"–", "-"}, {"—", "-"}}) {
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at))
      out.replace(at, from.size(), to);
  }
  text = out;
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

/// The cells of a table row.
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::stringstream in(row.substr(1));
  std::string cell;
  while (std::getline(in, cell, '|')) {
    while (!cell.empty() && cell.front() == ' ')
      cell.erase(0, 1);
    while (!cell.empty() && cell.back() == ' ')
      cell.pop_back();
    out.push_back(cell);
  }
  return out;
}

/// Whether `text` ends, or with `at_start` begins, with a Japanese mark that takes no blank beside it.
bool japanese_mark(const std::string& text, bool at_start) {
  for (const char* mark : {"、", "。", "（", "）", "「", "」", "：", "・"}) {
    const std::string m = mark;
    if (text.size() >= m.size() && text.compare(at_start ? 0 : text.size() - m.size(), m.size(), m) == 0)
      return true;
  }
  return false;
}

/// Joins two soft-wrapped lines of one paragraph as Japanese text spaces them: no blank
/// between two Japanese characters or beside a Japanese mark, one blank where ASCII meets
/// anything else.
void join(std::string& text, const std::string& more) {
  if (more.empty())
    return;
  const bool ascii_end = !text.empty() && static_cast<unsigned char>(text.back()) < 0x80;
  const bool ascii_start = static_cast<unsigned char>(more[0]) < 0x80;
  if (!text.empty() && text.back() != ' ' && (ascii_end || ascii_start) && !japanese_mark(text, false) &&
      !japanese_mark(more, true))
    text += ' ';
  text += more;
}

/// `bytes` with a comma between each three digits, as "23,748".
std::string grouped(std::uintmax_t bytes) {
  std::string digits = std::to_string(bytes);
  for (std::size_t at = digits.size(); at > 3; at -= 3)
    digits.insert(at - 3, ",");
  return digits;
}

/// What the zip's README is made of, read from the command line.
struct Job {
  bool dos = false;
  bool ascii = false;
  bool japanese = false;  ///< the Japanese README
  std::string readme, licence, output, program;
  std::vector<std::string> more;  ///< the documents behind the README
};

class Maker {
 public:
  explicit Maker(const Job& job) : job_(job) {}

  /// Takes one line of the README.
  void take(std::string line) {
    if (code_) {
      if (line.rfind("```", 0) == 0) {
        code_ = false;
        if (kept(block_marker_))
          emit_raw(code_lines_);
        code_lines_.clear();
      } else {
        code_lines_ += "    " + line + "\n";
      }
      return;
    }
    if (marker_alone(line)) {
      flush();
      take_marker(line, pending_);
      have_pending_ = true;
      return;
    }
    if (line.rfind("## ", 0) == 0) {
      flush();
      section_ = have_pending_ ? pending_ : Marker{};
      have_pending_ = false;
      if (kept(Marker{})) {
        const std::string title = plain(line.substr(3), job_.dos);
        out_ += (out_.empty() ? "" : "\n") + title + "\n" + std::string(columns(title), '=') + "\n";
        blank_ = true;
        after_item_ = false;
      }
      return;
    }
    if (line.rfind("# ", 0) == 0) {
      if (!out_.empty()) {
        take("#" + line);
        return;
      }
      out_ += line.substr(2) + "\n";
      return;
    }
    // The line that links the other language's version of the document.
    if (line.rfind("|", 0) != 0 && line.find(" | ") != std::string::npos && line.find(".md)") != std::string::npos)
      return;
    if (line.rfind("```", 0) == 0) {
      flush();
      code_ = true;
      block_marker_ = next_marker();
      return;
    }
    if (line.rfind("|", 0) == 0) {
      take_row(line);
      return;
    }
    if (line.empty()) {
      flush();
      table_ = false;
      blank_ = true;
      return;
    }
    Marker inline_marker;
    const bool marked = take_marker(line, inline_marker);
    const std::string text = plain(line, job_.dos);
    if (text.rfind("- ", 0) == 0) {
      flush();
      lead_ = "- ";
      paragraph_ = text.substr(2);
      block_marker_ = next_marker();
    } else if (text.rfind("  - ", 0) == 0) {
      // An item of a list inside a list item: a line of its own, for the zips of its item.
      const Marker item = block_marker_;
      flush();
      lead_ = "  - ";
      paragraph_ = text.substr(4);
      block_marker_ = item;
    } else if (paragraph_.empty()) {
      paragraph_ = text.substr(std::min(text.find_first_not_of(' '), text.size()));
      block_marker_ = next_marker();
    } else {
      join(paragraph_, text.substr(std::min(text.find_first_not_of(' '), text.size())));
    }
    if (marked)
      block_marker_ = inline_marker;
  }

  /// The README made, with the licence behind it; false when it could not be made.
  bool finish(std::ostream& out) {
    flush();
    out << out_ << "\n";
    std::ifstream licence(job_.licence);
    for (std::string line; std::getline(licence, line);)
      out << line << "\n";
    return ok_;
  }

 private:
  /// The marker for the block that begins now: the one on the line before, or none.
  Marker next_marker() {
    const Marker marker = have_pending_ ? pending_ : Marker{};
    have_pending_ = false;
    return marker;
  }

  bool kept(const Marker& marker) const {
    const auto here = [&](const Marker& m) { return job_.dos ? m.dos : m.windows; };
    return here(section_) && here(marker);
  }

  /// `text` as this README shows it: in ASCII where it must be.
  std::string shown(std::string text) {
    if (job_.ascii && !to_ascii(text)) {
      std::cerr << job_.readme << ": text beyond ASCII for the ASCII README: " << text << "\n";
      ok_ = false;
    }
    return text;
  }

  void emit_raw(const std::string& text) {
    if (blank_ && !out_.empty())
      out_ += "\n";
    blank_ = false;
    out_ += shown(text);
  }

  /// Ends the paragraph or list item being read.
  void flush() {
    if (paragraph_.empty())
      return;
    if (kept(block_marker_)) {
      std::string text = paragraph_;
      if (block_marker_.size && !job_.program.empty()) {
        const std::string name = job_.dos ? "VORNAK.EXE" : "vornak.exe";
        const std::string size = grouped(std::filesystem::file_size(job_.program));
        join(text, job_.japanese ? "この zip の " + name + " は " + size + " バイトです。"
                                 : "The " + name + " of this zip is " + size + " bytes.");
      }
      if (blank_ && !out_.empty())
        out_ += "\n";
      blank_ = false;
      out_ += wrap(shown(text), lead_, std::string(lead_.size(), ' '));
      after_item_ = !lead_.empty();
    }
    paragraph_.clear();
    lead_.clear();
  }

  /// For a header that names the platforms, the column of this zip's platform (past the last
  /// column where the header does not name it); none for any other table.
  std::optional<std::size_t> platform_column(const std::vector<std::string>& header) const {
    const std::string own = job_.dos ? "MS-DOS" : "Windows";
    std::optional<std::size_t> column;
    bool platforms = false;
    for (std::size_t at = 1; at < header.size(); ++at) {
      platforms |= header[at] == "Linux" || header[at] == "Windows" || header[at] == "MS-DOS";
      if (header[at] == own)
        column = at;
    }
    if (!platforms)
      return std::nullopt;
    return column.value_or(header.size());
  }

  /// A row of a table: the header goes, each other row becomes a line of a list, under the
  /// list item that the table follows.
  void take_row(std::string line) {
    if (!table_) {
      flush();
      table_ = true;
      table_marker_ = next_marker();
      head_ = true;
      rows_lead_ = after_item_ ? "  - " : "- ";
    }
    if (line.find("---") != std::string::npos && line.find_first_not_of("|-: ") == std::string::npos)
      return;
    Marker row_marker;
    const bool marked = take_marker(line, row_marker);
    if (head_) {
      head_ = false;
      platform_column_ = platform_column(cells(line));
      return;
    }
    if (!kept(table_marker_) || (marked && !kept(row_marker)))
      return;
    std::vector<std::string> row = cells(line);
    if (platform_column_) {
      // A table of the platforms: the fact's name and this platform's cell, where it has one.
      const std::string own = *platform_column_ < row.size() ? row[*platform_column_] : "";
      if (own.empty() || own.rfind("—", 0) == 0)
        return;
      row = row[0].empty() ? std::vector<std::string>{own} : std::vector<std::string>{row[0], own};
    }
    std::string item;
    for (std::size_t at = 0; at < row.size(); ++at)
      item += (at == 0 ? "" : at == 1 ? ": " : "; ") + plain(row[at], job_.dos);
    if (blank_ && !out_.empty() && rows_lead_ == "- ")
      out_ += "\n";
    blank_ = false;
    out_ += wrap(shown(item), rows_lead_, std::string(rows_lead_.size(), ' '));
  }

  const Job& job_;
  std::string out_;
  Marker section_;
  Marker pending_;
  bool have_pending_ = false;
  Marker block_marker_;
  Marker table_marker_;
  bool table_ = false;
  bool head_ = false;
  std::optional<std::size_t> platform_column_;  // the table's column for this platform, if it has them
  bool code_ = false;
  std::string code_lines_;
  std::string paragraph_;
  std::string lead_;  // the first line's start: "", or "- " for a list item
  std::string rows_lead_;
  bool blank_ = false;       // a blank line stands before what comes next
  bool after_item_ = false;  // the last block shown was a list item
  bool ok_ = true;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5)
    return 2;
  Job job;
  job.dos = std::string(argv[1]) == "dos";
  job.readme = argv[2];
  job.licence = argv[3];
  job.output = argv[4];
  job.japanese = std::filesystem::path(job.readme).filename().string().find(".ja.") != std::string::npos;
  for (int at = 5; at < argc; ++at) {
    const std::string option = argv[at];
    if (option == "--ascii")
      job.ascii = true;
    else if (option == "--program" && at + 1 < argc)
      job.program = argv[++at];
    else if (option == "--more" && at + 1 < argc)
      job.more.push_back(argv[++at]);
    else
      return 2;
  }
  Maker maker(job);
  std::vector<std::string> sources = {job.readme};
  sources.insert(sources.end(), job.more.begin(), job.more.end());
  for (const std::string& source : sources) {
    std::ifstream in(source);
    if (!in)
      return 1;
    for (std::string line; std::getline(in, line);)
      maker.take(line);
    maker.take("");
  }
  std::ofstream out(job.output, std::ios::binary);
  const bool made = maker.finish(out);
  return made && out.good() ? 0 : 1;
}
