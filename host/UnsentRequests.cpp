#include "host/UnsentRequests.h"

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/World.h"
#include "host/HostCallbacks.h"

namespace UnsentRequests {

void answerLater(const std::string& command)
{
    eng::World* world = eng::World::current();
    if (!world) return;
    // One per-frame update per request, on a target of its own that the
    // update holds: it waits for a frame after the one that sent the
    // request, answers once and removes itself.
    eng::RefPtr<eng::Ref> target = eng::makeRef<eng::Ref>();
    const unsigned sentIn = world->director().getFrameCount();
    eng::Ref* key = target.get();
    world->scheduler().scheduleUpdate(key, [world, key, command, sentIn, target](float) {
        if (world->director().getFrameCount() <= sentIn) return;
        eng::RefPtr<eng::Ref> keep = target; // the update is removed below
        world->scheduler().unscheduleUpdate(key);
        HostCallbacks::ApiHTTPResponse(command, kFailureBody);
    });
}

} // namespace UnsentRequests
