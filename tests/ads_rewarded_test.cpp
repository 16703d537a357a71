// Rewarded-video unlocks: a lock overlay on an item, the kept caller, and the reward that
// finds its overlay by name.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ads/rewarded.h"
#include "ads_fixture.h"
#include "support/temp_dir.h"

namespace ads_test {
namespace {

using stage::ShowResult;

class Locks : public AdsRun {
protected:
    // A decoration-like scene: the kept caller (with its courier) and two locked items.
    int lockScene(std::string name = "decor", bool clearOnStart = false) {
        // The lock is drawn at order 5 over the item at the same spot, so a tap there meets the
        // lock first. Its parent's name is the key an unlock is stored under.
        auto item = [](const char* itemName, const char* lockName, float x) {
            Def lock(lockName);
            lock.at(0, 0)
                .sprite("box", "Default", 5)
                .touch(1, 1)
                .button("RewardedVideoAdCaller")
                .script("WatchVideoCaller");
            Def it(itemName, {lock});
            it.at(x, 0).sprite("box").touch(1, 1).button("pick");
            return it;
        };
        return addScene(
            name, {Def("RewardedVideoCaller", {Def("Data").script("Data")})
                       .script("WatchVideo", {{"ClearSettingsOnStart", V(clearOnStart ? "true" : "false")}}),
                   item("eyes3", "lockEyes3", -2), item("eyes4", "lockEyes4", 2)});
    }
    // Locked means that both the button and the touch of the item are off. An item that isn't
    // there gives false, and one that is must have both parts.
    bool locked(const char* item) {
        const stage::Object* o = object(item);
        return o && !o->button->on && !o->touch->on;
    }
    bool hasLock(const char* path) { return bool(stage().findPath(path)); }
    // Taps the place on the screen, not the object, so the lock has to win the hit test as it
    // would in play.
    void tapLock(const char* lock) { run().tap(stage().worldPosition(stage().find(lock))); }
};

TEST_F(Locks, AStoredOneOpensTheItemAtTheLoadAndTakesTheLockAway) {
    // The store is filled before the scene is entered, because the locks read it as they load.
    settings.setInt("eyes4", 1);
    settings.setInt("eyes3", 2);  // only 1 counts
    enter(lockScene());
    EXPECT_TRUE(locked("eyes3"));
    EXPECT_TRUE(hasLock("eyes3/lockEyes3"));
    EXPECT_FALSE(locked("eyes4"));
    EXPECT_FALSE(hasLock("eyes4/lockEyes4"));
    EXPECT_TRUE(logged("hasVideoWatched : 2"));
    EXPECT_TRUE(logged("hasVideoWatched : 1"));
}

TEST_F(Locks, AFinishedVideoUnlocksForGoodUnderTheItemsName) {
    ads().setVideoReady("rewardedVideo");
    enter(lockScene());
    tapLock("lockEyes3");
    EXPECT_EQ(settings.getString("ObjectToFind"), "lockEyes3");
    EXPECT_EQ(ads().count("ShowVideo rewardedVideo +result"), 1u);
    ASSERT_TRUE(ads().deliverVideoResult(ShowResult::Finished));
    // The lock's removal is checked after a frame has passed.
    run().step();
    EXPECT_TRUE(logged("Reward Received"));
    EXPECT_EQ(settings.getInt("eyes3"), 1);
    EXPECT_EQ(settings.getInt("lockEyes3"), 0) << "the key is the item's, not the lock's";
    EXPECT_FALSE(locked("eyes3"));
    EXPECT_FALSE(hasLock("eyes3/lockEyes3"));
    EXPECT_TRUE(locked("eyes4"));

    // A new run of the program, and another scene with an item of the same name.
    fresh();
    // fresh() keeps the settings store, so the new run reads the 1 saved under "eyes3"; eyes4 was
    // never rewarded and stays locked.
    enter(lockScene("other decor"));
    EXPECT_FALSE(locked("eyes3"));
    EXPECT_TRUE(locked("eyes4"));
}

TEST_F(Locks, SkippedAndFailedVideosKeepTheItemLocked) {
    struct Row {
        ShowResult result;
        const char* line;
        bool error;
    };
    const Row kRows[] = {{ShowResult::Skipped, "The ad was skipped before reaching the end.", false},
                         {ShowResult::Failed, "The ad failed to be shown.", true}};
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.line);
        // A new log for each row lets the errors be counted from zero; the store is shared, but
        // neither outcome writes an unlock to it.
        fresh();
        ads().setVideoReady("rewardedVideo");
        enter(lockScene());
        tapLock("lockEyes3");
        ASSERT_TRUE(ads().deliverVideoResult(r.result));
        run().step();
        EXPECT_TRUE(logged(r.line));
        EXPECT_EQ(errors().size(), r.error ? 1u : 0u);
        EXPECT_TRUE(locked("eyes3"));
        EXPECT_EQ(settings.getInt("eyes3"), 0);
        EXPECT_EQ(settings.getString("ObjectToFind"), "lockEyes3") << "kept for a second try";
    }
}

TEST_F(Locks, WithoutANetworkATapStoresOnlyWhichLockAsked) {
    run().services().network = false;
    // A video is ready, so the missing network alone must stop the show.
    ads().setVideoReady("rewardedVideo");
    enter(lockScene());
    // The whole store is compared before and after, less the one key a tap may write, so any other
    // write fails the test.
    const auto before = settings.all();
    tapLock("lockEyes3");
    EXPECT_TRUE(logged("Sorry,No Internet"));
    EXPECT_EQ(ads().count("ShowVideo rewardedVideo +result"), 0u);
    EXPECT_TRUE(locked("eyes3"));
    auto after = settings.all();
    EXPECT_EQ(std::get<std::string>(after["ObjectToFind"]), "lockEyes3");
    after.erase("ObjectToFind");
    EXPECT_EQ(after, before);
}

TEST_F(Locks, WithNoVideoReadyATapOpensTheItemForThisVisitOnly) {
    const int scene = lockScene();
    enter(scene);
    // No video was made ready. The lock opens its item without storing anything, so entering the
    // scene again finds no 1 and locks it.
    tapLock("lockEyes3");
    run().step();
    EXPECT_FALSE(locked("eyes3"));
    EXPECT_FALSE(hasLock("eyes3/lockEyes3"));
    EXPECT_EQ(settings.getInt("eyes3"), 0);
    enter(scene);  // the next visit
    EXPECT_TRUE(locked("eyes3"));
}

TEST_F(Locks, TheRewardIsLostWhenItsLockHasGone) {
    ads().setVideoReady("rewardedVideo");
    enter(lockScene());
    tapLock("lockEyes3");
    // The kept caller outlives the scene and still gets the result, but the lock it would look up
    // by name has gone with it, so nothing is stored.
    enter(addScene("elsewhere", {}));
    ASSERT_TRUE(ads().deliverVideoResult(ShowResult::Finished));
    EXPECT_TRUE(logged("Reward Received"));
    EXPECT_EQ(settings.getInt("eyes3"), 0);
}

TEST_F(Locks, TheCallerIsMadeOnceARunAndCanClearTheStore) {
    settings.setInt("eyes3", 1);
    settings.setInt("RateUs", 1);
    const int clearing = lockScene("clearing", true);
    // Both stored values must go, not just the unlock: the clearing empties the whole store.
    enter(clearing);
    run().step();
    EXPECT_TRUE(settings.all().empty());
    EXPECT_TRUE(stage().object(stage().find("RewardedVideoCaller"))->kept);
    EXPECT_TRUE(stage().object(stage().find("Data"))->kept);

    // Later scenes bring their own copies; the run keeps the first pair only.
    enter(lockScene("second"));
    enter(lockScene("third"));
    int callers = 0, couriers = 0;
    for (stage::ObjectId id : stage().keptObjects()) {
        // Each comparison adds 1 or 0, so a second kept copy would give 2.
        callers += stage().object(id)->name == "RewardedVideoCaller";
        couriers += stage().object(id)->name == "Data";
    }
    EXPECT_EQ(callers, 1);
    EXPECT_EQ(couriers, 1);
    // Two items and two locks make 4; a surplus caller with its courier would make 6.
    EXPECT_EQ(stage().sceneObjects().size(), 4u) << "the items and their locks only";
}

TEST_F(Locks, NoCallerAliveMeansATapDoesNothing) {
    ads().setVideoReady("rewardedVideo");
    Def lock("lockEyes3");
    lock.sprite("box", "Default", 5).touch(1, 1).button("RewardedVideoAdCaller").script("WatchVideoCaller");
    // The scene has no "RewardedVideoCaller", so the tap has nobody to pass the request to, though
    // a video is ready.
    enter(addScene("bare", {Def("eyes3", {lock}).sprite("box").touch(1, 1).button("pick")}));
    tapLock("lockEyes3");
    EXPECT_EQ(settings.getString("ObjectToFind"), "");
    EXPECT_TRUE(locked("eyes3"));
}

// The unlock is in the store the moment the video's result is handled: a process killed
// in the next frame loses nothing and leaves no damaged store behind.
TEST(LockStore, AnUnlockIsKeptWhenTheGameIsKilledRightAfter) {
    testing_support::TempDir dir("unlock");
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    // The game runs in a child process so that it can really be killed. The pipe tells the parent
    // when the result has been handled.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFd[0]);
        stage::Logger storeLog;
        // Opened in the child, after the fork, so the parent shares no open database with it.
        auto store = stage::SqliteSettings::open(dir.path(), storeLog);
        stage::FakeAds ads;
        ads.setVideoReady("rewardedVideo");
        stage::Runner::Options o;
        o.registerScripts = game::RegisterGameScripts;
        o.ads = &ads;
        o.settings = store.get();
        stage::Runner run(std::move(o));
        run.services().network = true;
        stage::SceneDef scene;
        scene.name = "decor";
        // Here the two names don't contain one another, so the key has to come from the lock's
        // parent and not from trimming the lock's name.
        Def lock("lock_eyes5");
        lock.sprite("box").touch(1, 1).button("RewardedVideoAdCaller").script("WatchVideoCaller");
        scene.objects.push_back(
            Def("RewardedVideoCaller", {Def("Data").script("Data")}).script("WatchVideo").def);
        scene.objects.push_back(Def("item_eyes5", {lock}).sprite("box").touch(1, 1).button("pick").def);
        run.assets().addSprite("box", {1, 1});
        run.content().addScene(scene);
        run.start(0);
        run.step();
        run.tap("lock_eyes5");
        // No step follows before the parent is told, so the unlock must be stored within this call
        // and not in a later frame.
        ads.deliverVideoResult(stage::ShowResult::Finished);
        const char done = 1;
        // _exit leaves at once, without running the test program's exit handlers in the child.
        if (write(pipeFd[1], &done, 1) != 1) _exit(1);
        // Never returns, which also keeps the child from going on into the parent's checks.
        for (;;) run.step();  // the game goes on until it is killed
    }
    // With its own write end closed, the parent reads end of file if the child dies early, and
    // fails instead of waiting for ever.
    close(pipeFd[1]);
    char done = 0;
    ASSERT_EQ(read(pipeFd[0], &done, 1), 1);
    // SIGKILL can't be caught, so no destructor gets to close or flush the store.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is gone before the store is opened again; the status then proves that
    // a signal ended it, not an early exit.
    waitpid(child, &status, 0);
    close(pipeFd[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    stage::Logger log;
    auto store = stage::SqliteSettings::open(dir.path(), log);
    EXPECT_TRUE(log.lines().empty()) << "the store opens clean";
    EXPECT_EQ(store->getInt("item_eyes5"), 1);
    EXPECT_EQ(store->getString("ObjectToFind"), "lock_eyes5");
}

}  // namespace
}  // namespace ads_test
