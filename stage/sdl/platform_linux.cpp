#include "stage/sdl/platform.h"

#if defined(__linux__) || defined(__APPLE__) || defined(__unix__)
#include <ifaddrs.h>
#include <net/if.h>
#endif

namespace stage::sdl {

#if defined(__linux__) || defined(__APPLE__) || defined(__unix__)
bool networkReachable() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        const unsigned flags = a->ifa_flags;
        found = a->ifa_addr && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
}
#else
// Without a way to ask, assume a connection: the game then only tries and fails quietly.
bool networkReachable() { return true; }
#endif

}  // namespace stage::sdl
