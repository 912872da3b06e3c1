// One running game owns a data folder: a second program on the same folder
// reads it but writes nothing, and says who has it; a reader reads freely.
#include "engine/DataFolderLock.h"
#include "engine/KeyValueStore.h"
#include "engine/World.h"
#include "tests/support/WorldTest.h"

#include <gmock/gmock.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace eng;

namespace {

class FolderLockTest : public WorldTest {
protected:
    void TearDown() override
    {
        stopOwner();
        WorldTest::TearDown();
    }

    WorldOptions folder(WorldOptions::FolderUse use = WorldOptions::FolderUse::Own)
    {
        WorldOptions options = defaultOptions();
        options.dataDir = tempDir();
        options.folderUse = use;
        return options;
    }

    // Another game: a process that owns the folder, stores level 4 and
    // waits to be killed.
    void startOwner()
    {
        const std::string dir = tempDir(); // made here, not once in each process
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        std::fflush(nullptr);
        owner_ = fork();
        ASSERT_GE(owner_, 0);
        if (owner_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            std::string why;
            auto lock = DataFolderLock::acquire(dir, why);
            {
                KeyValueStore store(dir + "/" + World::kStoreFileName);
                store.setIntegerForKey("level", 4);
            }
            const char ready = lock ? 'y' : 'n';
            if (write(fds[1], &ready, 1) != 1) _exit(1);
            for (;;)
                pause();
        }
        close(fds[1]);
        char ready = 0;
        ASSERT_EQ(read(fds[0], &ready, 1), 1);
        close(fds[0]);
        ASSERT_EQ(ready, 'y');
    }

    void stopOwner()
    {
        if (owner_ <= 0) return;
        kill(owner_, SIGKILL);
        waitpid(owner_, nullptr, 0);
        owner_ = 0;
    }

    pid_t owner_ = 0;
};

TEST_F(FolderLockTest, ASecondGameOnTheFolderReadsItSavesNothingAndSaysWhoHasIt)
{
    startOwner();
    reopen(folder());
    KeyValueStore& store = world().store();
    EXPECT_TRUE(store.isReadOnly());
    EXPECT_THAT(store.problem(), testing::HasSubstr("in use by another running game (process " +
                                                    std::to_string(owner_) + ")"));
    EXPECT_EQ(logCount("progress is not being saved"), 1u);
    EXPECT_EQ(store.getIntegerForKey("level"), 4);
    store.setIntegerForKey("level", 1); // the paused game's stale record
    reopen(folder(WorldOptions::FolderUse::Read));
    EXPECT_EQ(world().store().getIntegerForKey("level"), 4);

    // The owner ends (killed: the system drops its lock): the folder is free.
    stopOwner();
    reopen(folder());
    EXPECT_FALSE(world().store().isReadOnly());
    EXPECT_EQ(world().store().problem(), "");
    world().store().setIntegerForKey("level", 5);
    reopen(folder(WorldOptions::FolderUse::Read));
    EXPECT_EQ(world().store().getIntegerForKey("level"), 5);
}

TEST_F(FolderLockTest, AReaderNeedsNoLockAndLeavesTheFolderToTheGame)
{
    startOwner();
    reopen(folder(WorldOptions::FolderUse::Read));
    EXPECT_EQ(world().store().getIntegerForKey("level"), 4);
    EXPECT_EQ(world().store().problem(), "");
    EXPECT_TRUE(logLines().empty());
}

TEST_F(FolderLockTest, WorldsOfOneProcessShareTheFolder)
{
    reopen(folder());
    World second(folder());
    EXPECT_FALSE(second.store().isReadOnly());
    second.store().setIntegerForKey("coins", 9);
    EXPECT_EQ(second.store().problem(), "");
}

} // namespace
