#pragma once
// A module that the root manager calls once per physics step while it is started.
namespace ormek {

class IFixedUpdateMode {
public:
    virtual ~IFixedUpdateMode() = default;
    virtual void FixedUpdate() = 0;
};

} // namespace ormek
