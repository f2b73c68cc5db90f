#pragma once
// A module that the root manager calls once per frame while it is started.
namespace ormek {

class IUpdataMode {
public:
    virtual ~IUpdataMode() = default;
    // TIME: seconds since the previous frame.
    virtual void Update(float time) = 0;
};

} // namespace ormek
