// Rewarded videos that unlock decoration items for good.
//
// A lock overlay (WatchVideoCaller) lies on an item as its child and keeps it from being
// picked; its tap asks the kept "RewardedVideoCaller" (WatchVideo) for a video. A finished
// video stores 1 under the item's object name, its unlock key, and takes the overlay off;
// the lock then never comes back. With no video to be had, the item opens for this visit.
// The only link from a video to its overlay is the overlay's name under "ObjectToFind".
#pragma once

#include <string>
#include <string_view>

#include "stage/adverts/ads.h"
#include "stage/core/script.h"

namespace stage {
class Stage;
}

namespace game {

inline constexpr std::string_view kRewardedVideoCaller = "RewardedVideoCaller";
inline constexpr std::string_view kObjectToFind = "ObjectToFind";
inline constexpr std::string_view kRewardedPlacement = "rewardedVideo";

class WatchVideoCaller : public stage::Script {
public:
    void Awake() override;
    bool hasVideoWatched();
    void RewardedVideoAdCaller();
    void VideoWatched();
    void TempUnLock();

    static void Describe(stage::ScriptClass<WatchVideoCaller>& c) {
        c.op("RewardedVideoAdCaller", &WatchVideoCaller::RewardedVideoAdCaller)
            .op("VideoWatched", &WatchVideoCaller::VideoWatched)
            .op("TempUnLock", &WatchVideoCaller::TempUnLock);
    }

private:
    stage::ObjectId item() const;
    std::string itemName() const;
    void switchItem(bool on);
};

class WatchVideo : public stage::Script {
public:
    bool ClearSettingsOnStart = false;
    // One caller a run: a later scene's copy takes itself away before it wakes further.
    static inline bool made = false;

    void Awake() override;
    void Start() override;
    void ShowRewardedAd();
    static void HandleShowResult(stage::Stage& stage, stage::ShowResult result);

    static void Describe(stage::ScriptClass<WatchVideo>& c) {
        c.field("ClearSettingsOnStart", &WatchVideo::ClearSettingsOnStart)
            .op("ShowRewardedAd", &WatchVideo::ShowRewardedAd);
    }

private:
    bool spare_ = false;
};

class Data : public stage::Script {
public:
    static inline bool made = false;

    void Awake() override;
    void Start() override;
    static void RewardedAdWatched(stage::Stage& stage);

private:
    bool spare_ = false;
};

}  // namespace game
