#pragma once
// The hand-off of ServiceModule's received messages to the main loop: a locked queue filled on
// the socket thread and a routine, started through a zero-delay timer, that gives the module's
// DealMessage one message per frame in arrival order.
#include <memory>

#include "engine/core/Routine.h"
#include "ormek/ModelCompBase.h"
#include "ormek/Modules/ServiceModule/ReceivedMessageQueue.h"

namespace ormek {

class ServiceModule;

class ServiceModuleMessageComp : public ModelCompBase<ServiceModule> {
public:
    void Load(ModelBase* module, const Args& agr) override;

    // Any thread.
    void ReceiveMessage(std::shared_ptr<IMessage> Msg);
    // The per-frame routine (see ReceivedMessageQueue::DealRoutine).
    engine::Routine DealMesageCoroutine();
    bool IsDealMesageing() const { return ReceiveMessageQueue->IsDealMesageing(); }
    size_t QueuedCount() const { return ReceiveMessageQueue->Count(); }
    size_t QueuedBytes() const { return ReceiveMessageQueue->Bytes(); }
    bool QueueFull() const { return ReceiveMessageQueue->IsFull(); }
    // See ReceivedMessageQueue::PauseIfFull.
    bool PauseIfFull(std::function<void()> resume) {
        return ReceiveMessageQueue->PauseIfFull(std::move(resume));
    }

private:
    std::shared_ptr<ormek::ReceivedMessageQueue> ReceiveMessageQueue =
        std::make_shared<ormek::ReceivedMessageQueue>();
};

} // namespace ormek
