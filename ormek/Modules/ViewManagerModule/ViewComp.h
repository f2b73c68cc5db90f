#pragma once
// What the view manager needs of a view: its place in its layer, the layer, the canvas that
// draws it, and showing and hiding.
#include <cstdint>

#include "ormek/Modules/ViewManagerModule/UILevel.h"

namespace engine {
class Canvas;
}

namespace ormek {

class ViewComp {
public:
    virtual ~ViewComp() = default;

    virtual int32_t GetIndex() const = 0;
    // Stores the position and makes it the canvas's sorting order.
    virtual void SetIndex(int32_t _Index) = 0;
    virtual UILevel GetLevel() const = 0;
    virtual void SetCanvas(engine::Canvas* _Canvas) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

} // namespace ormek
