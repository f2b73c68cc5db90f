/*
 * Static entry points of the SDK, which keep no state of their own. Calls about ads go to the one
 * HouseAdNetwork, work for the game goes to the engine's main-thread queue, and waiting goes to
 * the event thread. The network is created on the first call that needs it, so a test may
 * configure it or force outcomes before Initialize.
 */
#include "sdk/mobileads/MobileAds.h"

#include "engine/core/MainThread.h"
#include "sdk/mobileads/HouseAdTestController.h"
#include "sdk/mobileads/MainThreadExecutor.h"
#include "sdk/mobileads/detail/EventThread.h"
#include "sdk/mobileads/detail/HouseAdNetwork.h"

namespace mobileads {

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> done) {
    detail::HouseAdNetwork::Get().Initialize(std::move(done));
}

void MainThreadExecutor::ExecuteInUpdate(std::function<void()> action) {
    engine::MainThread::Post(std::move(action));
}

void HouseAdTestController::Configure(const HouseAdSettings& settings) {
    detail::HouseAdNetwork::Get().Configure(settings);
}
HouseAdSettings HouseAdTestController::Current() {
    return detail::HouseAdNetwork::Get().Current();
}
void HouseAdTestController::ForceNextLoad(LoadOutcome outcome) {
    detail::HouseAdNetwork::Get().ForceLoad(outcome);
}
void HouseAdTestController::ForceNextPresent(PresentOutcome outcome) {
    detail::HouseAdNetwork::Get().ForcePresent(outcome);
}
void HouseAdTestController::PressClose() {
    detail::HouseAdNetwork::Get().PressClose();
}
void HouseAdTestController::ClickBanner() {
    detail::HouseAdNetwork::Get().ClickBanner();
}
HouseAdStatus HouseAdTestController::Status() {
    return detail::HouseAdNetwork::Get().Status();
}
void HouseAdTestController::Settle() {
    detail::EventThread::WaitIdle();
}
std::thread::id HouseAdTestController::EventThreadId() {
    return detail::EventThread::Id();
}
void HouseAdTestController::Reset() {
    // Handlers already queued run first. They may themselves request loads or shows, and waiting
    // lets the clearing below remove those too instead of leaking them into the next test.
    detail::EventThread::WaitIdle();
    detail::HouseAdNetwork::Get().Reset();
}

} // namespace mobileads
