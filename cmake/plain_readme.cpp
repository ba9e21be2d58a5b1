// Makes the plain-text README of a release zip from README.md or README.ja.md: only the
// sections that the platform's users need, Markdown marks taken out, tables as lists, links
// as the names the zip gives its files, every line wrapped at 78 columns. Both READMEs have
// the same sections in the same order, so they are chosen by their place.
// usage: plain_readme windows|dos README.md LICENSE OUTPUT
// Built and run on the build machine, whatever the tool is built for.

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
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

/// The pieces a line may break between: a word of ASCII with the blank before it, or one
/// character beyond ASCII.
std::vector<std::string> pieces(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    std::size_t end = at + 1;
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

/// True for the characters that a Japanese line may not begin with.
bool stays_behind(const std::string& piece) {
  for (const char* mark : {"、", "。", "）", "」", "：", "，"}) {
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
  std::string line = first;
  std::size_t last = std::string::npos;  // where the line's last piece begins
  for (std::string piece : pieces(text)) {
    const bool blank = piece == " ";
    const bool empty = last == std::string::npos;
    if (blank && empty)
      continue;
    if (!empty && columns(line) + columns(piece) > width) {
      if (stays_behind(piece)) {
        // A 、 or 。 may not begin a line: the character before it goes down with it.
        std::string carried = line.substr(last);
        end_line(out, line.substr(0, last));
        line = rest + (carried[0] == ' ' ? carried.substr(1) : carried);
      } else {
        end_line(out, line);
        line = rest;
        last = std::string::npos;
        if (blank)
          continue;
        if (piece[0] == ' ')
          piece.erase(0, 1);
      }
    }
    last = line.size();
    line += piece;
  }
  end_line(out, line);
  return out;
}

/// `line` without Markdown's marks: backquotes dropped, links as their text, named as the zip names the file.
std::string plain(std::string line, const std::string& platform) {
  const bool dos = platform == "dos";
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
  return out;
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
  const bool ascii_end = !text.empty() && static_cast<unsigned char>(text.back()) < 0x80;
  const bool ascii_start = static_cast<unsigned char>(more[0]) < 0x80;
  if (!text.empty() && text.back() != ' ' && (ascii_end || ascii_start) && !japanese_mark(text, false) &&
      !japanese_mark(more, true))
    text += ' ';
  text += more;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5)
    return 2;
  const std::string platform = argv[1];
  // By place: the introduction, the list, the files, the options, the messages, files and
  // other runs, then the platform's own section.
  const std::vector<int> kept = {0, 2, 3, 4, 5, 6, platform == "dos" ? 9 : 8};
  std::ifstream in(argv[2]);
  std::ofstream out(argv[4], std::ios::binary);
  std::string line;
  int section = 0;
  bool code = false;
  bool table_head = false;
  std::string paragraph;
  std::string lead;  // the first line's start: "", or "- " for a list item
  const auto flush = [&] {
    if (!paragraph.empty())
      out << wrap(paragraph, lead, std::string(lead.size(), ' '));
    paragraph.clear();
    lead.clear();
  };
  bool keep = true;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) {
      flush();
      ++section;
      keep = std::find(kept.begin(), kept.end(), section) != kept.end();
      if (keep) {
        const std::string title = plain(line.substr(3), platform);
        out << "\n" << title << "\n" << std::string(columns(title), '=') << "\n";
      }
      continue;
    }
    if (!keep)
      continue;
    if (line.rfind("```", 0) == 0) {
      flush();
      code = !code;
      continue;
    }
    if (code) {
      out << "    " << line << "\n";
      continue;
    }
    if (line.rfind("# ", 0) == 0) {
      out << line.substr(2) << "\n";
      continue;
    }
    // The line that links the other language's README.
    if (line.find("](README") != std::string::npos && line.find('|') != std::string::npos)
      continue;
    if (line.rfind("|", 0) == 0) {
      flush();
      if (line.find("---") != std::string::npos)
        continue;
      const std::vector<std::string> row = cells(line);
      if (table_head) {
        table_head = false;
        continue;
      }
      std::string item;
      for (std::size_t at = 0; at < row.size(); ++at)
        item += (at == 0 ? "" : at == 1 ? ": " : "; ") + plain(row[at], platform);
      out << wrap(item, "- ", "  ");
      continue;
    }
    if (line.empty()) {
      flush();
      out << "\n";
      table_head = true;
      continue;
    }
    table_head = false;
    const std::string text = plain(line, platform);
    if (text.rfind("- ", 0) == 0) {
      flush();
      lead = "- ";
      paragraph = text.substr(2);
    } else if (!paragraph.empty() && text.rfind("  ", 0) == 0) {
      join(paragraph, text.substr(text.find_first_not_of(' ')));
    } else {
      if (paragraph.empty())
        paragraph = text;
      else
        join(paragraph, text);
    }
  }
  flush();
  out << "\n";
  std::ifstream licence(argv[3]);
  while (std::getline(licence, line))
    out << line << "\n";
  return out.good() ? 0 : 1;
}
