#pragma once
// The loading-view role: the view the resource module shows while it prepares the resources.
// The object given for it is also a component of the resource module (the module loads,
// starts and closes it itself, outside its component list) and a view with Show and Hide.
#include <functional>
#include <string>

namespace ormek {

class ILoadViewComp {
public:
    virtual ~ILoadViewComp() = default;

    virtual void UpdateProgress(float progress, const std::string& describe) = 0;
    virtual void Show() {}
    virtual void Hide() {}

    // The resources could not be prepared. A view that can ask the player shows MESSAGE with
    // the two ways out and returns true; it calls exactly one of them when the player picks.
    // The default returns false, and the module decides by itself (retry, then quit).
    virtual bool ShowFailure(const std::string& message, std::function<void()> retry,
                             std::function<void()> quit) {
        return false;
    }
};

} // namespace ormek
