#pragma once
// The operations every module has, in their slot order.
#include "ormek/Args.h"

namespace ormek {

class IModule {
public:
    virtual ~IModule() = default;
    virtual void Load(const Args& agr) = 0;
    virtual bool LoadEnd() = 0;
    virtual void Start(const Args& agr) = 0;
    virtual void Close() = 0;
    virtual void ShowInspector() = 0;
};

} // namespace ormek
