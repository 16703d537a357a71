/*
 * Carries a tap on a locked item through a video and back to its overlay. The overlay stores its
 * own name and messages the kept caller; a finished video then goes through HandleShowResult to
 * Data::RewardedAdWatched, which sends VideoWatched to that name. WatchVideo and Data each keep
 * one instance through a static flag.
 */
#include "ads/rewarded.h"

#include "ads/banner_ads.h"
#include "stage/core/stage.h"

namespace game {

// ---- the lock overlay ----

stage::ObjectId WatchVideoCaller::item() const {
    const stage::Object* o = stage().object(object());
    return o ? o->parent : stage::ObjectId{};
}

std::string WatchVideoCaller::itemName() const {
    const stage::Object* o = stage().object(item());
    return o ? o->name : std::string();
}

void WatchVideoCaller::switchItem(bool on) {
    const stage::Object* it = stage().object(item());
    if (!it) return;
    if (it->button) SetButton(it->id, on);
    if (it->touch) SetCollider(it->id, on);
}

void WatchVideoCaller::Awake() {
    if (hasVideoWatched()) {
        VideoWatched();
        return;
    }
    switchItem(false);
}

// Only a stored 1 counts as unlocked; an overlay without a parent reads as 0.
bool WatchVideoCaller::hasVideoWatched() {
    const int stored = item() ? GetInt(itemName()) : 0;
    Log("hasVideoWatched : " + std::to_string(stored));
    return stored == 1;
}

void WatchVideoCaller::RewardedVideoAdCaller() {
    if (!Find(kRewardedVideoCaller)) return;
    // Stored before the message goes out, because ShowRewardedAd reads the name when no video is
    // ready.
    SetString(kObjectToFind, stage().object(object())->name);
    SendByName(kRewardedVideoCaller, "ShowRewardedAd");
}

void WatchVideoCaller::VideoWatched() {
    if (item()) SetInt(itemName(), 1);
    TempUnLock();
}

void WatchVideoCaller::TempUnLock() {
    switchItem(true);
    DestroyObject(object());
}

// ---- the rewarded-video caller ----

void WatchVideo::Awake() {
    // Reads the flag before setting it: the first instance sees false and stays, a second sees
    // true and goes.
    spare_ = made;
    made = true;
    if (spare_) DestroyObject(object());
}

void WatchVideo::Start() {
    if (spare_) return;
    // A spare has returned by now, so a later scene's copy cannot clear the settings again.
    if (ClearSettingsOnStart) ClearSettings();
    KeepAcrossScenes(object());
}

void WatchVideo::ShowRewardedAd() {
    // Offline, the lock stays shut, since this returns before the branch that opens it without a
    // video.
    if (!NetworkReachable()) {
        Log("Sorry,No Internet");
        return;
    }
    stage::VideoNetwork& video = AdNetworks(stage()).videoNetwork();
    if (!video.VideoReady(kRewardedPlacement)) {
        const std::string overlay = GetString(kObjectToFind);
        // TempUnLock stores no key, so the overlay locks the item again when it next wakes.
        if (Find(overlay)) SendByName(overlay, "TempUnLock");
        return;
    }
    stage::Stage* st = &stage();
    video.ShowVideo(kRewardedPlacement, [st](stage::ShowResult r) { HandleShowResult(*st, r); });
}

void WatchVideo::HandleShowResult(stage::Stage& stage, stage::ShowResult result) {
    switch (result) {
        case stage::ShowResult::Failed:
            stage.log().error("The ad failed to be shown.");
            break;
        case stage::ShowResult::Skipped:
            stage.log().info("The ad was skipped before reaching the end.");
            break;
        case stage::ShowResult::Finished:
            Data::RewardedAdWatched(stage);
            break;
    }
}

// ---- Data ----

void Data::Awake() {
    spare_ = made;
    made = true;
    if (spare_) DestroyObject(object());
}

void Data::Start() {
    if (!spare_) KeepAcrossScenes(object());
}

void Data::RewardedAdWatched(stage::Stage& stage) {
    stage::Ops ops(&stage);
    ops.Log("Reward Received");
    const std::string overlay = ops.GetString(kObjectToFind);
    // If the overlay is no longer found, nothing is sent and no key is stored.
    if (!overlay.empty() && ops.Find(overlay)) ops.SendByName(overlay, "VideoWatched");
}

}  // namespace game
