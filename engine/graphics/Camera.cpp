/*
 * Finds the main camera, converts points between world, viewport and screen space, and turns
 * screen points into rays. World and screen meet in viewport space. The point conversions work out
 * the view's half size at a given depth themselves instead of using projectionMatrix, so a change
 * to the projection has to be made in both places. The transform and screen size are read afresh
 * at each call.
 */
#include "engine/graphics/Camera.h"

#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

namespace engine {

Camera* Camera::main() {
    // The first match wins, in the order the search returns them.
    for (auto* go : GameObject::FindGameObjectsWithTag("MainCamera"))
        if (auto* c = go->GetComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

Rect Camera::pixelRect() const {
    auto& e = Engine::current();
    float w = static_cast<float>(e.screenWidth), h = static_cast<float>(e.screenHeight);
    // A rect of (0.5, 0, 0.5, 1) on a 1920 by 1080 screen gives (960, 0, 960, 1080).
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
    Rect p = pixelRect();
    return p.height > 0 ? p.width / p.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Scale is fixed at one, so that scaling the camera's object does not alter the view.
    return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic) {
        float h = orthographicSize, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 c = worldToCameraMatrix().MultiplyPoint3x4(world);
    // At 60 degrees and depth 10 halfH is 5.77, so a point 5.77 above the axis lands at y = 1.
    // Behind a perspective camera halfH is negative and x and y come out mirrored; the negative z
    // tells such points apart.
    float halfH = orthographic ? orthographicSize : std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f) * c.z;
    float halfW = halfH * aspect();
    if (halfH == 0 || halfW == 0) return {0.5f, 0.5f, c.z};
    return {c.x / halfW * 0.5f + 0.5f, c.y / halfH * 0.5f + 0.5f, c.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    float z = v.z;
    float halfH = orthographic ? orthographicSize : std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f) * z;
    float halfW = halfH * aspect();
    Vector3 c{(v.x - 0.5f) * 2.0f * halfW, (v.y - 0.5f) * 2.0f * halfH, z};
    return transform().position() + transform().rotation() * c;
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect p = pixelRect();
    return {p.x + v.x * p.width, p.y + v.y * p.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect p = pixelRect();
    return {p.width > 0 ? (s.x - p.x) / p.width : 0, p.height > 0 ? (s.y - p.y) / p.height : 0, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
    return ViewportToScreenPoint(WorldToViewportPoint(w));
}
Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(s));
}

Ray Camera::ViewportPointToRay(Vector3 v) const {
    Vector3 nearP = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    // The same viewport point one unit deeper; the two together give the line of sight.
    Vector3 farP = ViewportToWorldPoint({v.x, v.y, nearClipPlane + 1.0f});
    if (orthographic) return {nearP, transform().forward()};
    return {nearP, (farP - nearP).normalized()};
}

Ray Camera::ScreenPointToRay(Vector3 s) const {
    return ViewportPointToRay(ScreenToViewportPoint(s));
}

}  // namespace engine

namespace engine {

void Camera::Reflect(Reflector<Camera>& r) {
    r.field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace engine
