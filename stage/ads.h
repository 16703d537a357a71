// The advert services the game calls. The real networks live outside the game; the
// app provides stand-ins, and tests provide scriptable ones.
#pragma once

namespace stage {

class AdServices {
public:
    virtual ~AdServices() = default;
};

}  // namespace stage
