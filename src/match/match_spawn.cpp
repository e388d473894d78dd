// The match clock's format and the choice of a spawn point away from the players.

#include "match/arena_helper.hpp"

#include "character/controller.hpp"
#include "match/room_manager.hpp"
#include "platform/physics_scene/physics.hpp"
#include "session/character_helper.hpp"
#include "session/spawn_zone.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace Halvenmark::Fennick::Scripts {

namespace {
constexpr float kFreeRadius = 10;      // no player closer than this to a free point
constexpr int kTriesPerZone = 5;       // random points a zone gets to find a free one
constexpr int kFallbackPoints = 5;     // random points per zone in the fallback
// The clock stops at the largest whole number of seconds an int holds.
constexpr double kLongestTime = std::numeric_limits<int>::max();

// Distance to the nearest player; the largest float with none.
float clearance(const P::Vec3& point, const std::vector<Controller*>& players) {
    float nearest = std::numeric_limits<float>::max();
    for (const Controller* c : players)
        if (c) nearest = std::min(nearest, glm::distance(point, c->transform().position()));
    return nearest;
}
}  // namespace

std::string ArenaHelper::FormatTime(float time) {
    double t = std::isfinite(time) ? std::trunc(static_cast<double>(time)) : (time > 0 ? kLongestTime : 0);
    t = std::clamp(t, 0.0, kLongestTime);
    const long long seconds = static_cast<long long>(t);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

P::Vec3 ArenaHelper::CalculateSpawnPoint(const SpawnZone& spawnZone, int& functionCount, bool& foundPoint,
                                         const std::vector<Controller*>& allPlayers) {
    // The tries run in a loop: the same five points a recursion would draw.
    P::Vec3 point(0);
    do {
        ++functionCount;
        point = CharacterHelper::SpawnPosition(spawnZone);
        if (clearance(point, allPlayers) >= kFreeRadius) {
            foundPoint = true;
            return point;
        }
    } while (functionCount <= kTriesPerZone - 1);
    return point;
}

P::Vec3 ArenaHelper::CalculateSpawnPointWithLeastOpponents(const std::vector<SpawnZone*>& spawnZones,
                                                           const std::vector<Controller*>& allPlayers, int& zoneIndex) {
    zoneIndex = -1;
    P::Vec3 best(0);
    float bestScore = -1;
    for (std::size_t i = 0; i < spawnZones.size(); ++i) {
        if (!spawnZones[i]) continue;
        P::Vec3 zoneBest(0);
        float zoneScore = -1;
        for (int k = 0; k < kFallbackPoints; ++k) {
            const P::Vec3 p = CharacterHelper::SpawnPosition(*spawnZones[i]);
            const float c = clearance(p, allPlayers);
            if (c > zoneScore) {
                zoneScore = c;
                zoneBest = p;
            }
        }
        if (zoneScore > bestScore) {
            bestScore = zoneScore;
            best = zoneBest;
            zoneIndex = static_cast<int>(i);
        }
    }
    return best;
}

P::Vec3 ArenaHelper::SpawnPoint(const std::vector<SpawnZone*>& spawnZones, const std::vector<Controller*>& controllers,
                                RoomManager* roomManager, int& zoneIndex) {
    zoneIndex = -1;
    struct Candidate {
        P::Vec3 point;
        int zone;
    };
    std::vector<Candidate> candidates;
    P::Scene* scene = nullptr;
    for (std::size_t i = 0; i < spawnZones.size(); ++i) {
        const SpawnZone* zone = spawnZones[i];
        if (!zone || !zone->scene()) continue;
        scene = zone->scene();
        // The room object keeps the counters when there is one.
        int localCount = 0;
        bool localFound = false;
        int& count = roomManager ? roomManager->generateSpawmPointFunctionCount : localCount;
        bool& found = roomManager ? roomManager->foundSpawnPoint : localFound;
        count = 0;
        found = false;
        const P::Vec3 p = CalculateSpawnPoint(*zone, count, found, controllers);
        if (found) candidates.push_back({p, static_cast<int>(i)});
    }
    if (!scene) return P::Vec3(0);  // no zone: no point

    P::Vec3 result(0);
    if (!candidates.empty()) {
        const Candidate& c = candidates[static_cast<std::size_t>(
            scene->random().range(0, static_cast<int>(candidates.size())))];
        result = c.point;
        zoneIndex = c.zone;
    } else {
        result = CalculateSpawnPointWithLeastOpponents(spawnZones, controllers, zoneIndex);
    }
    P::RaycastHitInfo hit;
    if (P::Physics::raycast(*scene, result + P::kUp, -P::kUp, hit)) result.y = hit.point.y;
    return result;
}

}  // namespace Halvenmark::Fennick::Scripts
