// The on-screen line that progress is not being saved: shown once when the
// store has a problem, over the running screen (and the next one, for a
// while), then gone; never when all is saved.
#include "tests/support/WorldTest.h"

#include "app/SaveProblemNotice.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Scene.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace {

class SaveNoticeTest : public WorldTest {
protected:
    // The label over the running screen, or null.
    eng::Label* shown()
    {
        eng::Scene* scene = director().getRunningScene();
        return scene
                   ? dynamic_cast<eng::Label*>(scene->getChildByName(SaveProblemNotice::kLabelName))
                   : nullptr;
    }
};

TEST_F(SaveNoticeTest, AStoreThatCannotSaveIsToldOnceOverTheScreen)
{
    // A folder where the store's file should be: nothing can be saved.
    eng::WorldOptions options = defaultOptions();
    options.dataDir = tempDir();
    std::filesystem::create_directories(tempDir() + "/" + eng::World::kStoreFileName);
    reopen(options);
    ASSERT_NE(world().store().problem(), "");

    auto notice = eng::makeRef<SaveProblemNotice>();
    notice->watch(); // before any screen runs: it waits for one
    runner().advance(1);
    EXPECT_FALSE(notice->told());
    runScene(eng::Scene::create());
    runner().advance(SaveProblemNotice::kCheckInterval + 0.1f);
    ASSERT_NE(shown(), nullptr);
    EXPECT_THAT(shown()->getString(),
                testing::StartsWith(std::string(SaveProblemNotice::kText) + ":\n"));
    EXPECT_THAT(shown()->getString(), testing::HasSubstr(eng::World::kStoreFileName));

    // The start screens give way to the menu: the line goes along.
    runScene(eng::Scene::create());
    runner().advance(SaveProblemNotice::kCheckInterval + 0.1f);
    EXPECT_NE(shown(), nullptr);

    runner().advance(SaveProblemNotice::kShownSeconds + 2);
    EXPECT_EQ(shown(), nullptr);
    runScene(eng::Scene::create()); // a new screen, the same problem: told already
    runner().advance(5);
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(SaveNoticeTest, NothingIsShownWhileEverythingIsSaved)
{
    eng::WorldOptions options = defaultOptions();
    options.dataDir = tempDir();
    reopen(options);
    runScene(eng::Scene::create());
    auto notice = eng::makeRef<SaveProblemNotice>();
    notice->watch();
    world().store().setIntegerForKey("coins", 3);
    runner().advance(5);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_FALSE(notice->told());
}

TEST_F(SaveNoticeTest, AStoreFoundDamagedIsToldWithWhatWasRecoveredAndWhereTheOldFileLies)
{
    eng::WorldOptions options = defaultOptions();
    options.dataDir = tempDir();
    const std::string path = tempDir() + "/" + eng::World::kStoreFileName;
    {
        eng::KeyValueStore store(path);
        for (int i = 0; i < 3; ++i)
            store.setFloatForKey("level" + std::to_string(i), 2.0f);
    }
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).seekp(0) << "X";
    reopen(options);
    runScene(eng::Scene::create());
    auto notice = eng::makeRef<SaveProblemNotice>();
    notice->watch();
    runner().advance(SaveProblemNotice::kCheckInterval + 0.1f);
    ASSERT_NE(shown(), nullptr);
    EXPECT_TRUE(notice->damageTold());
    const std::string text = shown()->getString();
    EXPECT_THAT(text, testing::StartsWith(SaveProblemNotice::kDamagedText));
    EXPECT_THAT(text, testing::HasSubstr("3 levels won"));
    EXPECT_THAT(text, testing::HasSubstr(world().store().damage()->keptAs));
    EXPECT_FALSE(notice->told()) << "the new store saves";
    // The text sits on a band of its own, so that it reads over any screen.
    ASSERT_EQ(shown()->getChildren().size(), 1u);
    const eng::Size band = shown()->getChildren()[0]->getContentSize();
    EXPECT_GT(band.width, shown()->getContentSize().width);
    EXPECT_GT(band.height, shown()->getContentSize().height);

    runner().advance(SaveProblemNotice::kShownSeconds + 2);
    EXPECT_EQ(shown(), nullptr);
    runScene(eng::Scene::create());
    runner().advance(5);
    EXPECT_EQ(shown(), nullptr) << "told once";
}

} // namespace
