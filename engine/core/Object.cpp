/*
 * Numbers objects atomically from 1 and clears their shared handle on destruction, so Refs read
 * null.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int64_t> nextObjectId{1};
}

Object::Object() : handle_(std::make_shared<ObjectHandle>()), id_(nextObjectId++) {
    handle_->object = this;
}

Object::~Object() { handle_->object = nullptr; }

} // namespace engine
