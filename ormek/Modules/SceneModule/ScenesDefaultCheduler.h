#pragma once
// The scheduler of a scene module that was given none: it shows nothing.
#include "ormek/Modules/SceneModule/IScenesChedulerBase.h"

namespace ormek {

class ScenesDefaultCheduler : public IScenesChedulerBase {
public:
    void StartLoadChanage() override {}
    void UpdataProgress(float) override {}
    void EndLoadChanage() override {}
};

} // namespace ormek
