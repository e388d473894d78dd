/*
 * Bounds-checked lookup in the lobby's entry lists, and the component's registration.
 */
#include "match/lobby.hpp"
#include "platform/registration.hpp"

namespace Halvenmark::Fennick::Scripts {

// With three entries, index 2 gives the last; -1 and 3 give null.
UIPlaceholder* Lobby::entryAt(const std::vector<P::Ref<UIPlaceholder>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::Lobby)
