// LIBRARY as users type it: file paths, postgresql:// URLs, and texts that
// are neither.
#include <gtest/gtest.h>

#include "library/library_location.h"

namespace kvt {

namespace {

TEST(LibraryLocation, ReadsPathsAndUrls) {
  using Kind = LibraryLocation::Kind;
  const struct {
    const char* name;
    const char* text;
    Kind kind;
    const char* path;
    const char* user;
    const char* password;
    const char* host;
    int port;
    const char* database;
    const char* shown;
  } rows[] = {
      {"relative file", "parts.sqlite", Kind::Sqlite, "parts.sqlite", "", "", "", 0, "", "parts.sqlite"},
      {"file with a colon", "C:lab/parts.db", Kind::Sqlite, "C:lab/parts.db", "", "", "", 0, "", "C:lab/parts.db"},
      {"server", "postgresql://bench@lab-pc:5433/parts", Kind::Postgresql, "", "bench", "", "lab-pc", 5433, "parts",
       "postgresql://bench@lab-pc:5433/parts"},
      {"password kept out of messages", "postgresql://bench:s3cret@lab-pc/parts", Kind::Postgresql, "", "bench",
       "s3cret", "lab-pc", 0, "parts", "postgresql://bench@lab-pc/parts"},
      {"short scheme", "postgres://lab-pc/parts", Kind::Postgresql, "", "", "", "lab-pc", 0, "parts",
       "postgres://lab-pc/parts"},
      {"socket folder", "postgresql:///parts?host=/run/postgresql&port=5432", Kind::Postgresql, "", "", "",
       "/run/postgresql", 5432, "parts", "postgresql:///parts?host=/run/postgresql&port=5432"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const LocationRead read = ReadLibraryLocation(row.text);
    ASSERT_EQ(read.error, "");
    const LibraryLocation& l = read.location;
    EXPECT_EQ(l.kind, row.kind);
    EXPECT_EQ(l.path, row.path);
    EXPECT_EQ(l.user, row.user);
    EXPECT_EQ(l.password, row.password);
    EXPECT_EQ(l.host, row.host);
    EXPECT_EQ(l.port, row.port);
    EXPECT_EQ(l.database, row.database);
    EXPECT_EQ(l.text, row.shown);
  }
}

TEST(LibraryLocation, RefusesBadTexts) {
  const struct {
    const char* name;
    const char* text;
    const char* error;
  } rows[] = {
      {"empty", "", "library \"\": empty; give a file path or a postgresql:// URL"},
      {"other database", "mysql://lab/parts", "unknown kind \"mysql://\""},
      {"no database", "postgresql://lab:5432/", "names no database"},
      {"no path at all", "postgresql://lab", "names no database"},
      {"schema path", "postgresql://lab/parts/more", "names no database"},
      {"port out of range", "postgresql://lab:99999/parts", "not a URL"},
      {"port of letters", "postgresql://lab:abc/parts", "not a URL"},
      {"bad port setting", "postgresql:///parts?port=x", "port \"x\" is not a port number"},
      {"unknown setting", "postgresql://lab/parts?sslmode=require", "unknown setting \"sslmode\""},
      {"password kept out", "postgresql://bench:s3cret@lab/", "library \"postgresql://bench@lab/\": names no database"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string error = ReadLibraryLocation(row.text).error;
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

}  // namespace

}  // namespace kvt
