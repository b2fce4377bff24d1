/*
 * Converts vectors, rotations and poses between engine and Bullet types, and defines the collision
 * group bits.
 */
#pragma once
#include <btBulletDynamicsCommon.h>

#include "engine/core/Quaternion.h"

namespace engine::physics_detail {

inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
// The casts are needed because btScalar is double in a double-precision Bullet build, and braces
// refuse to narrow it silently.
inline Vector3 FromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()), static_cast<float>(q.w())};
}
// Rotation comes first in Bullet's constructor. A btTransform built this way has no scale, so
// scale has to go into the shape.
inline btTransform ToBt(Vector3 p, Quaternion q) {
    return btTransform(ToBt(q), ToBt(p));
}

// Collision groups: bodies, static shapes, trigger volumes, and the bit that queries (rays) carry.
constexpr int kBodyGroup = 1;
// Each group is a separate bit, so that several can be combined in one mask.
constexpr int kStaticGroup = 2;
constexpr int kTriggerGroup = 64;
constexpr int kQueryGroup = 128;

}  // namespace engine::physics_detail
