/*
 * Forwards the start of each frame to the pump's static Poll.
 */
#include "engine/net/WebRequestSystem.h"

#include "engine/net/WebRequestPump.h"

namespace engine {

void WebRequestSystem::OnFrameStart() {
    WebRequestPump::Poll();
}

} // namespace engine
