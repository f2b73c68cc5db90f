/*
 * Queues messages from the receiving thread and has them handled on the main loop. A message
 * pushed while no routine is active posts a timer, which starts the routine that passes messages
 * to the module until the queue is empty.
 */
#include "ormek/Modules/ServiceModule/ServiceModuleMessageComp.h"

#include "ormek/Modules/ServiceModule/ServiceModule.h"
#include "ormek/Modules/ServiceModule/ZeroDelayTimer.h"

namespace ormek {

void ServiceModuleMessageComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<ServiceModule>::Load(module, agr);
    State = ModelCompBaseState::LoadEnd;
    module->LoadEnd();
}

void ServiceModuleMessageComp::ReceiveMessage(std::shared_ptr<IMessage> Msg) {
    // False means a routine already scheduled or running will reach this message; a second one
    // would compete for the same queue.
    if (!ReceiveMessageQueue->Push(std::move(Msg))) return;
    // The routine starts on the main loop, where the module is read.
    std::weak_ptr<ModelCompBase<>> weak = weak_from_this();
    ZeroDelayTimer([weak] {
        auto self = std::static_pointer_cast<ServiceModuleMessageComp>(weak.lock());
        if (self && self->MyModule) self->MyModule->StartCoroutine(self->DealMesageCoroutine());
    });
}

engine::Routine ServiceModuleMessageComp::DealMesageCoroutine() {
    // Held weakly, so a waiting routine does not keep this component alive; the queue itself is
    // shared with the routine.
    std::weak_ptr<ModelCompBase<>> weak = weak_from_this();
    return ReceivedMessageQueue::DealRoutine(
        ReceiveMessageQueue, [weak](const std::shared_ptr<IMessage>& msg) {
            auto self = std::static_pointer_cast<ServiceModuleMessageComp>(weak.lock());
            if (self && self->MyModule) self->MyModule->DealMessage(msg);
        });
}

} // namespace ormek
