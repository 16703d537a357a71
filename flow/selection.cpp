#include "flow/selection.h"

namespace game {

void selection::Start() {
    SetSoundVolume("BGS", 0.6f);
    Jump("lolli", {0, 0.48f, 0}, 5, 2, 1.2f).delay(0.5f);
    Jump("jelly", {-3.36f, -0.88f, 0}, 5, 2, 1.2f).delay(1.2f);
    Jump("coco", {2.95f, -0.82f, 0}, 5, 2, 1.2f).delay(1.8f);
}

// Back to the menu; the music goes too, and the menu brings its own. The load happens
// after this frame, so "BGS" is still there to be found.
void selection::Update() {
    if (!BackKeyStep()) return;
    LoadScene(CurrentSceneIndex() - 1);
    DestroyObject("BGS");
}

void selection::StartChain(std::string_view firstScene) {
    SetActive(ads_call, true);
    LoadScene(firstScene);
}

void selection::jelly() { StartChain("jelly"); }
void selection::lolli() { StartChain("lollipop"); }
void selection::coco() { StartChain("chocolate"); }

}  // namespace game
