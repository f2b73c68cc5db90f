/*
 * Checks the path helpers in two groups: those that answer from the text alone, and those that
 * must look at the disk, which get a scratch folder.
 */
#include "ormek/Modules/FileTools/PathTools.h"

#include <gtest/gtest.h>

#include "tests/ormek/Modules/FileTools/FileToolsTestSupport.h"

using ormek::PathTools;

TEST(PathTools, TextQuestions) {
    struct Case {
        std::string path, directory, folderName;
    };
    // A trailing slash matters to one helper only: for "a/b/c/" the directory is everything before
    // that slash, while the folder name skips it and gives "c".
    for (const Case& c : std::vector<Case>{{"a/b/c.txt", "a/b", "c.txt"},
                                           {"a/b/c/", "a/b/c", "c"},
                                           {"/root", "", "root"},
                                           {"plain", "", "plain"}}) {
        EXPECT_EQ(PathTools::GetDirectory(c.path), c.directory) << c.path;
        EXPECT_EQ(PathTools::GetPathFolderName(c.path), c.folderName) << c.path;
    }
    EXPECT_TRUE(PathTools::CheckSuffix("a/b.meta", {".txt", ".meta"}));
    EXPECT_FALSE(PathTools::CheckSuffix("a/b.meta.txt2", {".txt", ".meta"}));
    // An empty suffix list matches nothing, rather than everything.
    EXPECT_FALSE(PathTools::CheckSuffix("a/b", {}));
}

TEST(PathTools, FileAndFolderChecks) {
    ScratchFolder dir;
    WriteText(dir.path() / "f.txt", "x");
    EXPECT_TRUE(PathTools::IsKeepFile(dir / "f.txt"));
    EXPECT_FALSE(PathTools::IsKeepFile(dir.path().string()));
    EXPECT_TRUE(PathTools::IsDirectory(dir.path().string()));
    EXPECT_FALSE(PathTools::IsDirectory(dir / "f.txt"));
    EXPECT_FALSE(PathTools::IsKeepFile(dir / "missing"));
}
