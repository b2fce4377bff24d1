#pragma once
#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"
#include "engine/scene/Component.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 GetPoint(float d) const { return origin + direction * d; }
};

// What a camera paints before drawing: a sky gradient, its background colour, only a fresh depth, or nothing.
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// Looks along its +z. Screen points are pixels with the origin at the bottom left; viewport points are 0..1;
// the z of a screen or viewport point is the distance in world units in front of the camera.
class Camera : public Component {
    DV_COMPONENT(Camera)
public:
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half-height in world units
    float fieldOfView = 60.0f;      // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Rect rect{0, 0, 1, 1};  // viewport part of the screen
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;
    int cullingMask = -1;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;

    // The active camera tagged "MainCamera", or null. Code asks this one; every enabled camera draws, tagged or not.
    static Camera* main();

    float aspect() const;
    Rect pixelRect() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    static void Reflect(Reflector<Camera>& r);
};

}  // namespace engine
