/*
 * Gives each object the next id and a life record pointing at it, cleared on destruction.
 */
#include "engine/scene/Object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<int64_t> gNextId{1};
}

Object::Object() : id_(gNextId++), life_(std::make_shared<ObjectLife>()) {
    life_->object = this;
}
Object::Object(const Object&) : Object() {}
Object::~Object() {
    life_->object = nullptr;
}

}  // namespace engine
