// Reading SQL text as the server reads it: statements and placeholders.
#include "foundation/sql_text.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The server's literals and comments differ from SQLite's: a ";" or a "?" inside them is theirs.
TEST(SqlText, TheServersLiteralsAndCommentsAreReadWhole) {
  struct Case {
    const char* text;
    std::vector<std::string> statements;
  } const cases[] = {
      {"select $$a;b$$; select 2", {"select $$a;b$$", " select 2"}},
      {"select $f$ $$;$$ $f$;x", {"select $f$ $$;$$ $f$", "x"}},
      {"select $1; select a$b;c", {"select $1", " select a$b", "c"}},
      {"select E'it\\'s;' ;x", {"select E'it\\'s;' ", "x"}},
      {"select 'a\\';b'", {"select 'a\\'", "b'"}},  // a plain literal has no escapes
      {"select 1 /* a /* b */ ; */ ;x", {"select 1 /* a /* b */ ; */ ", "x"}},
      {"select a[1];x", {"select a[1]", "x"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitStatements(c.text, true, SqlSyntax::Server), c.statements) << c.text;
  EXPECT_TRUE(IsBlankSql(" -- x\n /* ; */ ", SqlSyntax::Server));
  EXPECT_FALSE(IsBlankSql(" -- x\n /* ; */ 1", SqlSyntax::Server));
}

TEST(SqlText, PlaceholdersAreNumberedAsSqliteNumbersThem) {
  struct Case {
    const char* sql;
    const char* numbered;
    int count;
  } const cases[] = {
      {"select ?, ?", "select $1, $2", 2},
      {"select ?2, ?, ?1", "select $2, $3, $1", 3},
      {"select '?', \"?\", ? -- ?\n/* ? */", "select '?', \"?\", $1 -- ?\n/* ? */", 1},
      {"select $$?$$, E'\\'?', ?::json", "select $$?$$, E'\\'?', $1::json", 1},
      {"select 1", "select 1", 0},
      // A number past any the databases take is held at the largest int (both refuse it).
      {"select ?99999999999", "select $2147483647", 2147483647},
      {"select ?99999999999, ?", "select $2147483647, $2147483647", 2147483647},
  };
  for (const Case& c : cases) {
    int count = -1;
    EXPECT_EQ(NumberedPlaceholders(c.sql, count), c.numbered) << c.sql;
    EXPECT_EQ(count, c.count) << c.sql;
  }
}

}  // namespace
}  // namespace qv
