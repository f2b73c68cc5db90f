/*
 * Runs the file helpers against the real disk, each test inside its own scratch folder. Input
 * files are mostly laid out with WriteText, a FilesTools call changes the tree, and ReadText or
 * TreeOf reads it back, so a fault in the reading helpers cannot hide one in writing. Missing
 * files are treated unevenly: reading text logs an error and gives an empty string, while reading
 * bytes and copying throw.
 */
#include "ormek/Modules/FileTools/FilesTools.h"

#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "tests/ormek/Modules/FileTools/FileToolsTestSupport.h"

using ormek::FilesTools;

TEST(FilesTools, WritesReplaceContentAndCreateFolders) {
    ScratchFolder dir;
    const std::string file = dir / "new/folder/f.txt";
    // The longer text goes first, so any tail left by the second write would show. A newline is
    // added on writing and kept on reading.
    FilesTools::WriteStrToFile(file, "a much longer first text");
    FilesTools::WriteStrToFile(file, "short");
    EXPECT_EQ(ReadText(file), "short\n");
    EXPECT_EQ(FilesTools::ReadFileToStr(file), "short\n");

    const std::vector<std::uint8_t> bytes = {0, 1, 2, 255};
    FilesTools::WriteBytesToFile(dir / "bin/b.dat", bytes);
    EXPECT_EQ(FilesTools::ReadFileToBytes(dir / "bin/b.dat"), bytes);
    // No file with the temporary suffix may stay beside the finished one.
    EXPECT_EQ(TreeOf(dir.path()).count("bin/b.dat.writing"), 0u);
}

TEST(FilesTools, MissingFiles) {
    ScratchFolder dir;
    // The capture has to exist before the call whose error it is to record.
    engine::LogCapture log;
    EXPECT_EQ(FilesTools::ReadFileToStr(dir / "missing.txt"), "");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "文件不存在:" + (dir / "missing.txt")));
    EXPECT_THROW(FilesTools::ReadFileToBytes(dir / "missing.txt"), std::exception);
    EXPECT_THROW(FilesTools::CopyFile(dir / "missing.txt", dir / "t.txt"), std::exception);
    EXPECT_FALSE(FilesTools::IsKeepFileOrDirectory(dir / "missing.txt"));
    // Folders count as existing here, unlike in PathTools::IsKeepFile.
    EXPECT_TRUE(FilesTools::IsKeepFileOrDirectory(dir.path().string()));
}

TEST(FilesTools, CreateDirectoryByFileAndCopyFile) {
    ScratchFolder dir;
    FilesTools::CreateDirectoryByFile(dir / "x/y/file.txt");
    EXPECT_TRUE(fs::is_directory(dir.path() / "x/y"));
    // The last path part is taken as a file name, so only its parents are created.
    EXPECT_FALSE(fs::exists(dir.path() / "x/y/file.txt"));
    WriteText(dir.path() / "src.txt", "new");
    WriteText(dir.path() / "t/target.txt", "old and longer");
    FilesTools::CopyFile(dir / "src.txt", dir / "t/target.txt");
    // The target's missing folders are created by the copy itself.
    FilesTools::CopyFile(dir / "src.txt", dir / "u/v/target.txt");
    EXPECT_EQ(ReadText(dir.path() / "t/target.txt"), "new");
    EXPECT_EQ(ReadText(dir.path() / "u/v/target.txt"), "new");
}

TEST(FilesTools, ClearDirectoryEmptiesOrCreates) {
    ScratchFolder dir;
    WriteText(dir.path() / "c/a.txt", "a");
    WriteText(dir.path() / "c/sub/deeper/b.txt", "b");
    FilesTools::ClearDirectory(dir / "c");
    EXPECT_TRUE(fs::is_directory(dir.path() / "c"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "c"));
    FilesTools::ClearDirectory(dir / "missing");
    EXPECT_TRUE(fs::is_directory(dir.path() / "missing"));
}

TEST(FilesTools, ClearDirFileKeepsSuffixesAndDropsEmptiedFolders) {
    ScratchFolder dir;
    WriteText(dir.path() / "c/keep.zyph", "k");
    WriteText(dir.path() / "c/drop.txt", "d");
    WriteText(dir.path() / "c/only-drops/x.tmp", "d");
    WriteText(dir.path() / "c/mixed/y.json", "k");
    WriteText(dir.path() / "c/mixed/z.tmp", "d");
    FilesTools::ClearDirFile(dir / "c", {".zyph", ".json"});
    // TreeOf also lists folders, so an emptied only-drops/ left behind would fail this; mixed/
    // stays because y.json does.
    EXPECT_EQ(TreeOf(dir.path() / "c"),
              (std::map<std::string, std::string>{
                  {"keep.zyph", "k"}, {"mixed/", ""}, {"mixed/y.json", "k"}}));
}

TEST(FilesTools, CopyDirFileCopiesTheTreeOverwriting) {
    ScratchFolder dir;
    WriteText(dir.path() / "s/a.txt", "a");
    WriteText(dir.path() / "s/sub/b.txt", "b");
    WriteText(dir.path() / "t/a.txt", "old");
    FilesTools::CopyDirFile(dir / "s", dir / "t");
    EXPECT_EQ(TreeOf(dir.path() / "t"), (std::map<std::string, std::string>{
                                            {"a.txt", "a"}, {"sub/", ""}, {"sub/b.txt", "b"}}));
}
