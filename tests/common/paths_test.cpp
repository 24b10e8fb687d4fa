/*
 * Checks that RemoveCsvFromFileName drops ".csv" in any case from the file name only, and how
 * FolderOf and FileNameOf split a path at its last slash.
 */
#include "common/paths.h"

#include <gtest/gtest.h>

namespace nocturo {
namespace {

TEST(RemoveCsvFromFileName, RemovesEveryCsvFromTheNameOnly) {
  EXPECT_EQ(RemoveCsvFromFileName("/obs/run7.csv"), "/obs/run7");
  EXPECT_EQ(RemoveCsvFromFileName("/obs.csv.d/run.CSV"), "/obs.csv.d/run");
  EXPECT_EQ(RemoveCsvFromFileName("/obs/a.Csv.csv"), "/obs/a");
  EXPECT_EQ(RemoveCsvFromFileName("/obs/run"), "/obs/run");
  EXPECT_EQ(RemoveCsvFromFileName("run.csv"), "run");
  EXPECT_EQ(RemoveCsvFromFileName("/obs/..csvcsv"), "/obs/.csv");  // no second pass
  // The folder part keeps its trailing slash, and a bare name has an empty folder.
  EXPECT_EQ(FolderOf("/obs/run.csv"), "/obs/");
  EXPECT_EQ(FileNameOf("/obs/run.csv"), "run.csv");
  EXPECT_EQ(FolderOf("run.csv"), "");
}

}  // namespace
}  // namespace nocturo
