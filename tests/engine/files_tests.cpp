// Finding files: search paths in order, the asset root, absolute names,
// reading, and the writable folder.
#include "engine/FileUtils.h"
#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Looks names up through FileUtils and compares the paths and contents with real files in the
// test's temporary folder. SetUp builds an asset root whose gfx and ads1 folders share a file
// name, with a host folder beside the root; each file holds its own text, so a read shows which
// copy was found. The tests then change the search paths or the root on files_ and look names up
// again. Two tests go beyond files_: one uses the built-in root, one the instance a reopened world
// provides.
class FilesTest : public WorldTest {
protected:
    void SetUp() override
    {
        // The root comes before the first put, which joins relative names to root_; files_ gets
        // the same folder so that both agree on what a relative name means.
        root_ = tempDir() + "/assets";
        files_.setAssetRoot(root_);
        put("gfx/ball.png", "gfx ball");
        put("ads1/ball.png", "ads ball");
        put("ads1/banner.png", "ads banner");
        put("top.txt", "at the root");
        put(tempDir() + "/host/ball.png", "host ball");
        fs::create_directories(root_ + "/gfx/folder.png");
    }

    // Writes `text` to `name` (relative to the asset root unless absolute).
    void put(const std::string& name, const std::string& text)
    {
        fs::path p = name[0] == '/' ? fs::path(name) : fs::path(root_) / name;
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // any lookup. Binary mode keeps every byte as given.
        std::ofstream(p, std::ios::binary) << text;
    }

    std::string root_;
    FileUtils files_;
};

TEST_F(FilesTest, SearchPathsAreTriedInOrderThenTheRoot)
{
    const std::string host = tempDir() + "/host/"; // absolute, with a trailing slash
    struct Case {
        std::vector<std::string> paths;
        std::string name, expected; // expected relative to the root unless absolute
    };
    const std::vector<Case> cases = {
        {{"gfx", "ads1"}, "ball.png", "gfx/ball.png"},
        {{"ads1", "gfx"}, "ball.png", "ads1/ball.png"},
        {{"gfx", "ads1"}, "banner.png", "ads1/banner.png"},
        {{host, "gfx"}, "ball.png", host + "ball.png"},
        {{"gfx/", "ads1"}, "ball.png", "gfx/ball.png"},
        {{"gfx"}, "top.txt", "top.txt"},      // not in a search path: the root itself
        {{}, "gfx/ball.png", "gfx/ball.png"}, // a name with its folder
        {{"gfx"}, "missing.png", ""},         // nowhere
        {{"gfx"}, "folder.png", ""},          // a folder is not a file
        {{"gfx"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " in " + testing::PrintToString(c.paths));
        files_.setSearchPaths(c.paths);
        // Testing for empty first keeps "" as the sign for not found: joined to the root it would
        // become a folder path. "gfx/ball.png" gets the root in front, while the host path already
        // starts with a slash and stays.
        std::string expected =
            c.expected.empty() || c.expected[0] == '/' ? c.expected : root_ + "/" + c.expected;
        EXPECT_EQ(files_.fullPathForFilename(c.name), expected);
        EXPECT_EQ(files_.isFileExist(c.name), !expected.empty());
    }
}

TEST_F(FilesTest, AbsoluteNamesAreTakenAsTheyAre)
{
    files_.setSearchPaths({"gfx"});
    const std::string abs = tempDir() + "/host/ball.png";
    // gfx holds a ball.png too, so "host ball" below proves that the search path was not
    // consulted.
    EXPECT_EQ(files_.fullPathForFilename(abs), abs);
    EXPECT_EQ(files_.getStringFromFile(abs), "host ball");
    EXPECT_EQ(files_.fullPathForFilename(tempDir() + "/host/none.png"), "");
}

TEST_F(FilesTest, RelativeSearchPathsFollowALaterRoot)
{
    files_.setSearchPaths({"gfx"});
    files_.addSearchPath("ads1");
    EXPECT_EQ(files_.getSearchPaths(), (std::vector<std::string>{"gfx", "ads1"}));
    const std::string other = tempDir() + "/other";
    // The new root has no gfx folder, so the first path misses and ball.png can only come from the
    // second one, resolved against the new root.
    fs::create_directories(other + "/ads1");
    std::ofstream(other + "/ads1/ball.png") << "other ads ball";
    files_.setAssetRoot(other);
    EXPECT_EQ(files_.fullPathForFilename("ball.png"), other + "/ads1/ball.png");
}

TEST_F(FilesTest, FoundNamesAreRememberedUntilWhereToLookChanges)
{
    files_.setSearchPaths({"gfx"});
    EXPECT_EQ(files_.fullPathForFilename("late.png"), "");
    put("gfx/late.png", "arrived later"); // a miss is not remembered
    EXPECT_EQ(files_.fullPathForFilename("late.png"), root_ + "/gfx/late.png");

    EXPECT_EQ(files_.fullPathForFilename("ball.png"), root_ + "/gfx/ball.png");
    const std::string other = tempDir() + "/other";
    fs::create_directories(other + "/gfx");
    std::ofstream(other + "/gfx/ball.png") << "other ball";
    // The old gfx/ball.png still exists, so a remembered path would look valid; only forgetting it
    // on a change of root gives the new one.
    files_.setAssetRoot(other);
    EXPECT_EQ(files_.fullPathForFilename("ball.png"), other + "/gfx/ball.png");
    files_.addSearchPath(tempDir() + "/host");
    files_.setSearchPaths({tempDir() + "/host"});
    EXPECT_EQ(files_.fullPathForFilename("ball.png"), tempDir() + "/host/ball.png");
}

TEST_F(FilesTest, ReadsWholeFilesAsTextAndBytes)
{
    // The length is explicit because of the zero byte after PNG: without it the string would end
    // after 4 bytes instead of 9.
    std::string binary("\x89PNG\0\r\n\x1a\xff", 9);
    put("gfx/raw.bin", binary);
    files_.setSearchPaths({"gfx"});
    EXPECT_EQ(files_.getStringFromFile("raw.bin"), binary);
    std::vector<unsigned char> bytes = files_.getDataFromFile("raw.bin");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), binary);
    EXPECT_EQ(files_.getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(files_.getDataFromFile("missing.txt").empty());
}

TEST_F(FilesTest, TheBuiltInRootHoldsTheGamesAssets)
{
    FileUtils files;
    ASSERT_FALSE(files.getAssetRoot().empty());
    files.setSearchPaths({"gfx"});
    // The name is not under gfx, so this also needs the fallback to the root.
    EXPECT_TRUE(files.isFileExist("sfx/bggame.mp3"));
}

TEST_F(FilesTest, WritablePathIsTheDataFolderWithASlash)
{
    files_.setWritablePath(tempDir() + "/data");
    EXPECT_EQ(files_.getWritablePath(), tempDir() + "/data/");
    files_.setWritablePath(tempDir() + "/data/");
    EXPECT_EQ(files_.getWritablePath(), tempDir() + "/data/");

    WorldOptions options = defaultOptions();
    options.dataDir = tempDir() + "/world-data";
    options.assetRoot = root_;
    reopen(options);
    // This must hold before the next lines use the pointer; the instance belongs to the reopened
    // world and is not files_.
    ASSERT_EQ(FileUtils::getInstance(), &world().files());
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), options.dataDir + "/");
    EXPECT_EQ(FileUtils::getInstance()->getAssetRoot(), root_);
}

} // namespace
