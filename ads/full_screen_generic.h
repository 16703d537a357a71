// The interstitial trigger: content puts it on objects that are switched on at a break in
// play. Each time its object comes on it tries the advert services in the order its call
// type names and shows the first interstitial that is ready.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "stage/core/script.h"

namespace game {

// Each letter is a service, in the order tried: a the banner network's interstitial,
// c the interstitial network, u the video network.
enum class CallType : int32_t { MainMenu, acu, auc, uac, uca, cua, none };

struct Try {
    char service = 0;               // 'a', 'c' or 'u'; 0 ends the chain
    std::string_view location;      // c: the interstitial network's location
    bool loadWhenNotReady = false;  // c: ask for a load when the location is not ready
};

struct CallRule {
    CallType type;
    std::array<Try, 3> tries;
};

inline constexpr CallRule kCallRules[] = {
    {CallType::MainMenu, {{{'c', "MainMenuEnd", true}, {'a'}, {'u'}}}},
    {CallType::acu, {{{'a'}, {'c', "Static", true}, {'u'}}}},
    {CallType::auc, {{{'a'}, {'u'}, {'c', "GameLoopEnd", false}}}},
    {CallType::uac, {{{'u'}, {'a'}, {'c', "GameLoopEnd", false}}}},
    {CallType::uca, {{{'u'}, {'c', "GameLoopEnd", true}, {'a'}}}},
    {CallType::cua, {{{'c', "GameLoopEnd", true}, {'u'}, {'a'}}}},
};

// The rule of a call type; none for `none` and for any value outside the table.
const CallRule* RuleOf(CallType type);

// The locations every trigger asks to load when it wakes, in this order.
inline constexpr std::array<std::string_view, 4> kTriggerLocations{"MainMenuStart", "Static", "GameLoopEnd",
                                                                   "MainMenuEnd"};

class FullScreenGeneric : public stage::Script {
public:
    CallType CallTypeName = CallType::none;
    // The first menu of a run shows nothing: no advert at launch.
    static inline bool firstTimeOnMainMenu = true;

    void Awake() override;
    void OnEnable() override;

    static void Describe(stage::ScriptClass<FullScreenGeneric>& c) {
        c.field("CallTypeName", &FullScreenGeneric::CallTypeName);
    }

private:
    bool attempt(const Try& t);  // true when it showed an advert or ends the chain
};

}  // namespace game
