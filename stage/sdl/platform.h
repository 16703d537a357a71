// The few things SDL does not answer, per operating system.
#pragma once

namespace stage::sdl {

// Some interface other than loopback is up and running.
bool networkReachable();

}  // namespace stage::sdl
