// Interstitial triggers: which services each call type tries, in which order, where it
// asks for loads, and the run's first menu visit that shows nothing.
#include <optional>

#include "ads/banner_ads.h"
#include "ads/full_screen_generic.h"
#include "ads_fixture.h"

namespace ads_test {
namespace {

using game::CallType;

class Triggers : public AdsRun {
protected:
    // A scene with the banner wrapper (for the a-tries) and one trigger of this call type.
    void startWith(int callType) {
        enter(addScene("menu", {Def("bannerAds").script("BannerAds"),
                                Def("trigger").script("FullScreenGeneric",
                                                      {{"CallTypeName", V(std::to_string(callType))}})}));
    }
    // Switches the trigger off and on again; the calls it made then.
    std::vector<std::string> enableAgain() {
        setActive("trigger", false);
        ads().clearCalls();
        setActive("trigger", true);
        return ads().calls;
    }
    void makeBannerInterstitialReady() { ads().interstitials().back()->fireLoaded(); }
};

// What a chain of calls put on the screen: "c <location>", "a", "u" or "".
std::string shownBy(const std::vector<std::string>& calls) {
    for (const std::string& c : calls) {
        if (c.starts_with("ShowInterstitialAt ")) return "c " + c.substr(19);
        if (c.starts_with("interstitial ") && c.ends_with(" Show")) return "a";
        if (c == "ShowVideo") return "u";
    }
    return "";
}

std::vector<std::string> loadsIn(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.starts_with("LoadInterstitialAt ")) out.push_back(c.substr(19));
    return out;
}

struct Chain {
    int callType;
    std::vector<std::string> cReady;  // locations the interstitial network has loaded
    bool aReady, uReady;
    std::string shown;
    std::vector<std::string> loads;
};

const Chain kChains[] = {
    // MainMenu after the first visit: c at MainMenuEnd (loading it), then a, then u.
    {0, {"MainMenuEnd", "Static", "GameLoopEnd"}, true, true, "c MainMenuEnd", {}},
    {0, {"Static", "GameLoopEnd"}, true, true, "a", {"MainMenuEnd"}},
    {0, {}, false, true, "u", {"MainMenuEnd"}},
    {0, {}, false, false, "", {"MainMenuEnd"}},
    // acu: a, then c at Static (loading it), then u.
    {1, {"Static"}, true, true, "a", {}},
    {1, {"Static", "GameLoopEnd"}, false, true, "c Static", {}},
    {1, {"GameLoopEnd"}, false, true, "u", {"Static"}},
    {1, {"GameLoopEnd", "MainMenuEnd"}, false, false, "", {"Static"}},
    // auc: a, then u, then c at GameLoopEnd without a load.
    {2, {"GameLoopEnd"}, true, true, "a", {}},
    {2, {"GameLoopEnd"}, false, true, "u", {}},
    {2, {"GameLoopEnd"}, false, false, "c GameLoopEnd", {}},
    {2, {"Static"}, false, false, "", {}},
    // uac: u, then a, then c at GameLoopEnd without a load.
    {3, {"GameLoopEnd"}, true, true, "u", {}},
    {3, {"GameLoopEnd"}, true, false, "a", {}},
    {3, {}, false, false, "", {}},
    // uca: u, then c at GameLoopEnd (loading it), then a.
    {4, {"GameLoopEnd"}, true, true, "u", {}},
    {4, {"GameLoopEnd"}, true, false, "c GameLoopEnd", {}},
    {4, {"Static"}, true, false, "a", {"GameLoopEnd"}},
    {4, {}, false, false, "", {"GameLoopEnd"}},
    // cua: c at GameLoopEnd (loading it), then u, then a.
    {5, {"GameLoopEnd"}, true, true, "c GameLoopEnd", {}},
    {5, {"Static"}, true, true, "u", {"GameLoopEnd"}},
    {5, {}, true, false, "a", {"GameLoopEnd"}},
    // none, and values outside the enumeration, show nothing and load nothing.
    {6, {"MainMenuEnd", "Static", "GameLoopEnd"}, true, true, "", {}},
    {7, {"MainMenuEnd", "Static", "GameLoopEnd"}, true, true, "", {}},
    {-1, {"MainMenuEnd", "Static", "GameLoopEnd"}, true, true, "", {}},
};

TEST_F(Triggers, EachCallTypeTriesItsServicesInOrder) {
    for (const Chain& c : kChains) {
        SCOPED_TRACE("call type " + std::to_string(c.callType) + ", shows \"" + c.shown + "\"");
        fresh();
        game::FullScreenGeneric::firstTimeOnMainMenu = false;
        for (const std::string& l : c.cReady) ads().setInterstitialReady(l);
        ads().setVideoReady("", c.uReady);
        startWith(c.callType);
        if (c.aReady) makeBannerInterstitialReady();
        const std::vector<std::string> calls = enableAgain();
        EXPECT_EQ(shownBy(calls), c.shown);
        EXPECT_EQ(loadsIn(calls), c.loads);
    }
}

TEST_F(Triggers, TheRunsFirstMenuShowsNothingAndEveryLaterOneTries) {
    for (const char* l : {"MainMenuEnd", "Static", "GameLoopEnd", "MainMenuStart"})
        ads().setInterstitialReady(l);
    ads().clearCalls();
    startWith(0);
    EXPECT_EQ(ads().count("ShowInterstitialAt MainMenuEnd"), 0u) << "nothing at launch, even with one loaded";
    EXPECT_EQ(shownBy(enableAgain()), "c MainMenuEnd");
    EXPECT_EQ(shownBy(enableAgain()), "c MainMenuEnd") << "every later enabling tries again";

    // The first visit is once a run, not once a scene: a new menu scene does not count.
    ads().clearCalls();
    enter(addScene("menu again", {Def("trigger").script("FullScreenGeneric", {{"CallTypeName", V("0")}})}));
    EXPECT_EQ(shownBy(ads().calls), "c MainMenuEnd");
}

TEST_F(Triggers, EveryTriggerLoadsTheFourLocationsWhenItWakes) {
    ads().setInterstitialReady("Static");
    startWith(6);  // none: shows nothing, yet loads
    std::vector<std::string> asked;
    for (const std::string& c : ads().calls)
        if (c.starts_with("InterstitialReadyAt ")) asked.push_back(c.substr(20));
    EXPECT_EQ(asked, (std::vector<std::string>{"MainMenuStart", "Static", "GameLoopEnd", "MainMenuEnd"}));
    EXPECT_EQ(loadsIn(ads().calls),
              (std::vector<std::string>{"MainMenuStart", "GameLoopEnd", "MainMenuEnd"}));
}

}  // namespace
}  // namespace ads_test
