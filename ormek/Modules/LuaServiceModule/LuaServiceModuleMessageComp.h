#pragma once
// The hand-off of LuaServiceModule's received messages to the main loop: a locked queue and a
// routine that gives DealMessage one message per frame, as ServiceModuleMessageComp does.
#include <functional>
#include <memory>

#include "engine/core/Routine.h"
#include "ormek/ModelCompBase.h"
#include "ormek/Modules/ServiceModule/ReceivedMessageQueue.h"

namespace ormek {

class LuaServiceModule;

class LuaServiceModuleMessageComp : public ModelCompBase<LuaServiceModule> {
public:
    void Load(ModelBase* module, const Args& agr) override;
    void ReceiveMessage(std::shared_ptr<IMessage> Msg);
    engine::Routine DealMesageCoroutine();
    bool IsDealMesageing() const { return ReceiveMessageQueue->IsDealMesageing(); }
    size_t QueuedBytes() const { return ReceiveMessageQueue->Bytes(); }
    // See ReceivedMessageQueue::PauseIfFull.
    bool PauseIfFull(std::function<void()> resume) {
        return ReceiveMessageQueue->PauseIfFull(std::move(resume));
    }

private:
    std::shared_ptr<ormek::ReceivedMessageQueue> ReceiveMessageQueue =
        std::make_shared<ormek::ReceivedMessageQueue>();
};

} // namespace ormek
