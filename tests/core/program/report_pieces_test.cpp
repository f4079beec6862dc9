// Reports in pieces: the page file keeps them apart and gives them back one at a time, is never
// left half written under its name, and the screen gets only the first part of a long one.
#include "program/report_pieces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/text_util.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::vector<ReportPiece> ReadBack(const std::string& path) {
  std::vector<ReportPiece> pieces;
  EXPECT_TRUE(ReadPieceFile(path, [&](const ReportPiece& p) {
    pieces.push_back(p);
    return true;
  }));
  return pieces;
}

TEST(ReportPieces, APageFileGivesBackEachPieceAsItWasWritten) {
  test::TempDir dir;
  const std::string path = dir / "report.html";
  // Pieces large enough that marks fall across the blocks the reader reads.
  std::vector<ReportPiece> written = {{PieceKind::Frame, "<html dir='rtl'>\n<body>"},
                                      {PieceKind::Header, "<table><tr><td>head</td></tr></table>"}};
  for (int i = 0; i < 400; ++i)
    written.push_back({i % 7 == 6 ? PieceKind::PageBreak : PieceKind::Block,
                       "line\n" + std::string(static_cast<std::size_t>(i * 7 % 1500), 'x') +
                           std::to_string(i) + "<!-- a comment --> <!--qv:Z--> end"});
  written.push_back({PieceKind::Flow, ""});
  written.push_back({PieceKind::Frame, "</body></html>"});
  {
    PieceFileWriter file(path);
    for (const ReportPiece& p : written) ASSERT_TRUE(file.Add(p));
    EXPECT_FALSE(fs::exists(path)) << "nothing stands under the name before it is whole";
    ASSERT_TRUE(file.Commit());
  }
  const std::string bytes = test::ReadFile(path);
  EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1) << "CR LF line ends";
  const std::vector<ReportPiece> read = ReadBack(path);
  ASSERT_EQ(read.size(), written.size());
  std::string concatenated;
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].kind, written[i].kind) << i;
    EXPECT_EQ(read[i].html, written[i].html) << i;
    concatenated += written[i].html;
  }
  // What the view reads is the page itself; the marks are comments it does not show.
  std::string shown = ReplaceAll(bytes, "\r\n", "\n");
  for (const PieceKind kind : {PieceKind::Frame, PieceKind::Header, PieceKind::Block,
                               PieceKind::Flow, PieceKind::PageBreak})
    shown = ReplaceAll(shown, PieceMark(kind), "");
  EXPECT_EQ(shown, concatenated);

  // A page written without marks (the forms page) is one piece; a missing file is refused.
  test::WriteFile(dir / "plain.html", "<html><body>forms</body></html>\r\n");
  const std::vector<ReportPiece> plain = ReadBack(dir / "plain.html");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].kind, PieceKind::Flow);
  EXPECT_EQ(plain[0].html, "<html><body>forms</body></html>\n");
  EXPECT_FALSE(ReadPieceFile(dir / "missing.html", [](const ReportPiece&) { return true; }));
}

TEST(ReportPieces, AFileNotCommittedLeavesTheOldOneAndNoTemporary) {
  test::TempDir dir;
  const std::string path = dir / "report.html";
  test::WriteFile(path, "old");
  {
    PieceFileWriter file(path);
    ASSERT_TRUE(file.Add({PieceKind::Block, "new"}));
  }
  EXPECT_EQ(test::ReadFile(path), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);

  PieceFileWriter nowhere(dir / "gone/report.html");
  EXPECT_FALSE(nowhere.Add({PieceKind::Block, "x"}));
  EXPECT_FALSE(nowhere.Commit());
}

TEST(ReportPieces, TheScreenShowsTheFirstPiecesAndTheEndOfTheFrame) {
  test::TempDir dir;
  const std::string path = dir / "report.html";
  PieceFileWriter file(path);
  file.Add({PieceKind::Frame, "<html><body>"});
  for (int i = 0; i < 100; ++i) file.Add({PieceKind::Block, Format("<p>record %03d</p>", i)});
  file.Add({PieceKind::Frame, "</body></html>"});
  ASSERT_TRUE(file.Commit());

  ShownPart part;
  ASSERT_TRUE(ReadShownPart(path, 200, part));
  EXPECT_EQ(part.html.rfind("<html><body><p>record 000</p>", 0), 0u);
  EXPECT_NE(part.html.find("record 009"), std::string::npos);
  EXPECT_EQ(part.html.find("record 099"), std::string::npos);
  EXPECT_GT(part.left, 80);
  EXPECT_NE(part.html.find(Format("%lld", static_cast<long long>(part.left))), std::string::npos)
      << "the page says how much is left for the print";
  EXPECT_EQ(part.html.substr(part.html.size() - 14), "</body></html>");

  ASSERT_TRUE(ReadShownPart(path, 1 << 20, part));
  EXPECT_EQ(part.left, 0);
  EXPECT_NE(part.html.find("record 099</p></body></html>"), std::string::npos);
}

}  // namespace
}  // namespace qv
