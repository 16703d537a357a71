// The end of the meal: once most of the sweet is bitten away (or after enough bites),
// what is left goes in a puff of crumbs, the plate shines, and the child is cheered:
// hearts, a happy sound, and the ways on hop to be chosen. Placed once in every eating
// scene with its sound (the cheer) and the objects "puff", "hearts", "gleam" (particles)
// and "plateshine" (a sprite over the plate, clear until then).
#pragma once

#include <string>

#include "stage/core/script.h"

namespace game {

class MealEnd : public stage::Script {
public:
    int bites = 12;          // this many bites end it however they fell
    float share = 0.6f;      // or this much of the sweet bitten away
    std::string sweet = "meal";  // what goes: the sweet with everything on it
    std::string shape = "candy"; // whose drawn box is the sweet's
    std::string marks = "cont";  // holds the bites
    float biteRadius = 0.5f;     // how much one bite takes, in world units

    void Update() override;
    void gone();  // the puff has covered it: the sweet is not there any more

    // How much of the sweet the bites under `marks` have taken, 0..1.
    float bitten() const;

    static void Describe(stage::ScriptClass<MealEnd>& c) {
        c.op("gone", &MealEnd::gone)
            .field("bites", &MealEnd::bites)
            .field("share", &MealEnd::share)
            .field("sweet", &MealEnd::sweet)
            .field("shape", &MealEnd::shape)
            .field("marks", &MealEnd::marks)
            .field("biteRadius", &MealEnd::biteRadius);
    }

private:
    void end();
    int seen_ = 0;  // bites counted so far
    bool ended_ = false;
};

}  // namespace game
