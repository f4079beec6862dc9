// Build tool: turns a UTF-8 text resource into the Windows-1255, CR LF file the program reads.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "foundation/text_codec.h"

// Converts a UTF-8 text file to Windows-1255 line by line with CR LF line ends. The result is
// written to a temporary file, which is renamed over OUTPUT only after the write succeeded. Exits
// 2 for wrong usage and 1 for a read, write or rename failure.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: qv-encode INPUT.utf8.txt OUTPUT.txt\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text;
  for (const char c : buffer.str())
    if (c != '\r') text += c;
  std::string out;
  std::size_t start = 0;
  // Every CR was dropped above, so LF and CR LF input read alike. A final LF adds no empty line,
  // and a last line without LF still gets CR LF: "a\nb" and "a\nb\n" give the same output.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += qv::Utf8ToCp1255(std::string_view(text).substr(start, end - start));
    out += "\r\n";
    start = end + 1;
  }
  const std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << out;
    if (!f.flush()) {
      std::cerr << "cannot write " << tmp << "\n";
      return 1;
    }
  }
  return std::rename(tmp.c_str(), argv[2]) == 0 ? 0 : 1;
}
