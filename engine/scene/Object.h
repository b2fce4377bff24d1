#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object;

// Shared between an object and every Ref to it; cleared when the object is destroyed.
struct ObjectLife {
    Object* object = nullptr;
};

// Base of everything that lives in a scene and can be referred to weakly.
class Object {
public:
    Object();
    Object(const Object& other);  // a copy is a new object: new identity, new life
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    int64_t GetInstanceID() const { return id_; }
    const std::shared_ptr<ObjectLife>& life() const { return life_; }
    // True between creation and the end of the frame in which it was destroyed.
    bool alive() const { return life_->object != nullptr; }

protected:
    friend class Engine;
    void Kill() { life_->object = nullptr; }

private:
    int64_t id_;
    std::shared_ptr<ObjectLife> life_;
};

}  // namespace engine
