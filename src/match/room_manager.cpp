/*
 * Registers the room component, whose start only logs a warning.
 */
#include "match/room_manager.hpp"
#include "platform/registration.hpp"

#include "ui/ui_manager.hpp"

namespace Halvenmark::Fennick::Scripts {

// No field is read or written, so the room's settings stay as they are.
void RoomManager::onStart() {
    log().warning("(Room Manager) Matches need a network session, which this game does not open: the room only "
                  "marks the scene.",
                  this);
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::RoomManager)
