// A small matchmaking database for the tests of proposals, rabbis and the complex query: the
// person tables, the proposals and the rabbis with the columns those rules read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "test_support.h"

namespace qv::test {

inline std::string H(std::string_view utf8) {
  return Utf8ToCp1255(utf8);
}

class ProposalsDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.Open(dir / "db.db"));
    const char* person =
        "(Name TEXT, Family TEXT, Phone TEXT, Phone2 TEXT, ContactWith TEXT, ContactPhone TEXT, "
        "Status TEXT, Recom INTEGER, star INTEGER);";
    ASSERT_TRUE(db.Execute(std::string("create table man") + person + "create table woman" +
                           person +
                           "create table pairs(ManId INTEGER, WomanId INTEGER, Status TEXT, "
                           "Important TEXT, Harav TEXT, ZevetMeeting TEXT, ZevetDate TEXT, "
                           "Notes TEXT, CreationTime TEXT, star INTEGER);"
                           "create table rabanim(Name TEXT);"));
  }

  void AddPerson(const char* table, int rowid, const char* name = "") {
    ASSERT_TRUE(db.Execute(
        Format("insert into %s(rowid,Name,Recom) values (%d,'%s',0)", table, rowid, name)));
  }
  // Texts are UTF-8 here and go in in their stored form.
  void AddPair(int rowid, int man, int woman, const char* status, const char* important,
               const char* harav = "", int star = 0) {
    ASSERT_TRUE(db.Execute(
        Format("insert into pairs(rowid,ManId,WomanId,Status,Important,Harav,star) values "
               "(%d,%d,%d,'%s','%s','%s',%d)",
               rowid, man, woman, EncodeForStorage(H(status)).c_str(),
               EncodeForStorage(H(important)).c_str(), EncodeForStorage(H(harav)).c_str(), star)));
  }
  void AddRabbi(const char* name) {
    ASSERT_TRUE(db.Execute(
        Format("insert into rabanim(Name) values ('%s')", EncodeForStorage(H(name)).c_str())));
  }
  // The rowids of table with Recom=1, ascending.
  std::vector<int> Marked(const char* table) {
    std::vector<int> out;
    Query query;
    std::vector<std::string> row;
    db.Execute(Format("select rowid from %s where Recom=1 order by rowid", table), &query);
    while (query.Fetch(row) > 0) out.push_back(ReadDecimal(row[0]));
    return out;
  }

  TempDir dir;
  Dbase db;
};

}  // namespace qv::test
