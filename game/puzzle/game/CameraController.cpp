/*
 * Moves and zooms an orthographic camera from pointer input, within limits measured from a
 * recorded home view. ReInit finds the camera and records its size and position as that home, so
 * it has to run again whenever other code places the camera anew. LateUpdate then handles panning
 * first and zooming second, and both keep to the limits around the home. The inMovement flag tells
 * other code that a press is under way here.
 */
#include "game/puzzle/game/CameraController.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/EventSystem.h"

namespace game {

using engine::Input;
using engine::Vector2;
using engine::Vector3;

void CameraController::Reflect(engine::Reflector<CameraController>& r) {
    r.field("controlledCamera", &CameraController::controlledCamera)
        .field("zoomSpeed", &CameraController::zoomSpeed)
        .field("zoomLimits", &CameraController::zoomLimits)
        .field("doubleClickZooming", &CameraController::doubleClickZooming)
        .field("disableZooming", &CameraController::disableZooming)
        .field("panLimits", &CameraController::panLimits)
        .field("disablePanning", &CameraController::disablePanning)
        .field("initialZoom", &CameraController::initialZoom)
        .field("initialPosition", &CameraController::initialPosition)
        .field("deltaPosition", &CameraController::deltaPosition)
        .field("oldPointerPosition", &CameraController::oldPointerPosition)
        .field("doubleClickMaxDelay", &CameraController::doubleClickMaxDelay)
        .field("doubleClickDelay", &CameraController::doubleClickDelay)
        .field("inMovement", &CameraController::inMovement)
        .method("ReInit", &CameraController::ReInit)
        .method("IsCameraMoved", &CameraController::IsCameraMoved)
        .method("ReturnCamera", &CameraController::ReturnCamera)
        .method("SetInitialZoom", &CameraController::SetInitialZoom)
        .method("SetInitialPosition", &CameraController::SetInitialPosition);
}

// The camera is looked for in order: the assigned one, one on this object, then the main camera.
// With none at all the home values stay as they were, and LateUpdate and ReturnCamera do nothing.
void CameraController::ReInit() {
    if (!controlledCamera) controlledCamera = GetComponent<engine::Camera>();
    if (!controlledCamera) {
        controlledCamera = engine::Camera::main();
        engine::Debug::LogWarning(
            "There's no <i>camera</i> attached/assigned for <b>CameraController<b> component of " + gameObject().name +
                ". We'll use first found Main Camera.",
            &gameObject());
    }
    engine::Camera* cam = controlledCamera.get();
    if (!cam) {
        engine::Debug::LogError("CameraController of " + gameObject().name + " has no camera to move.", &gameObject());
        cameraTransform = nullptr;
        return;
    }
    cameraTransform = &cam->transform();
    initialZoom = cam->orthographicSize;
    initialPosition = cameraTransform->position();
}

void CameraController::ReturnCamera(bool resetZoom) {
    engine::Camera* cam = controlledCamera.get();
    if (!cam) return;
    cam->transform().SetPosition(initialPosition);
    if (resetZoom) cam->orthographicSize = initialZoom;
}

Vector3 CameraController::PointerWorld() const {
    return controlledCamera->ScreenToWorldPoint(Input::mousePosition());
}

// The limits are distances from the home position: with a home x of 2 and panLimits.x of 10, x
// stays between -8 and 12.
Vector3 CameraController::ClampToPanLimits(Vector3 p) const {
    return {engine::Mathf::Clamp(p.x, initialPosition.x - panLimits.x, initialPosition.x + panLimits.x),
            engine::Mathf::Clamp(p.y, initialPosition.y - panLimits.y, initialPosition.y + panLimits.y), p.z};
}

void CameraController::LateUpdate() {
    engine::Camera* cam = controlledCamera.get();
    if (!cam) return;
    engine::Transform& ct = cam->transform();
    const Vector3 none{0, 0, 1};
    if (Input::GetMouseButtonDown(0)) pressOnUi_ = engine::EventSystem::IsPointerOverGameObject();
    const bool released = Input::GetMouseButtonUp(0);
    // Copied before the flag is cleared, so the frame of the release still knows where the press
    // began.
    const bool pressOnUi = pressOnUi_;
    if (released) pressOnUi_ = false;

    if (!disablePanning && Input::touchCount() <= 1) {
        inMovement = false;
        // After a pinch the recorded position is `none`; taking the present one keeps the view
        // from jumping when one finger stays down.
        if (Input::GetMouseButtonDown(0) || oldPointerPosition == none) oldPointerPosition = PointerWorld();
        if (Input::GetMouseButton(0)) {
            // A press that began on the interface holds the pointer too (no piece is picked up under it), but the
            // view stays put.
            inMovement = true;
            // Old minus new: a pointer moving right gives a negative x, the camera goes left and
            // the picture follows the pointer.
            deltaPosition = pressOnUi ? Vector3{} : oldPointerPosition - PointerWorld();
            // A smaller move leaves oldPointerPosition alone, so slow drags add up until they pass
            // the threshold.
            if (std::fabs(deltaPosition.x) > 0.001f || std::fabs(deltaPosition.y) > 0.001f) {
                Vector3 p = ct.position();
                ct.SetPosition(ClampToPanLimits({p.x + deltaPosition.x, p.y + deltaPosition.y, p.z}));
                oldPointerPosition = PointerWorld();  // after the move, so the picture follows the finger
            }
        }
    }

    if (!disableZooming) {
        if (Input::touchCount() >= 2) {
            oldPointerPosition = none;
            engine::Touch t0 = Input::GetTouch(0), t1 = Input::GetTouch(1);
            Vector2 q0 = t0.position - t0.deltaPosition, q1 = t1.position - t1.deltaPosition;
            float previous = (q0 - q1).magnitude(), current = (t0.position - t1.position).magnitude();
            // Fingers going from 200 to 300 pixels apart at zoomSpeed 1 take 1 off the size, which
            // zooms in.
            cam->orthographicSize += (previous - current) * zoomSpeed / 100.0f;
        }
        if (doubleClickZooming && released && !pressOnUi && engine::Time::timeScale() > 0) {
            float now = engine::Time::time();
            // doubleClickDelay holds a deadline, not a length: with a delay of 0.3, a release at
            // 5.0 sets it to 5.3, and a second release at 5.2 counts as a double click. Setting it
            // to 0 afterwards makes a third click start a new pair.
            if (doubleClickDelay > now) {
                if (cam->orthographicSize < initialZoom) {
                    cam->orthographicSize = initialZoom;
                } else {
                    Vector3 p = PointerWorld();
                    ct.SetPosition(ClampToPanLimits({p.x, p.y, ct.position().z}));
                    cam->orthographicSize = initialZoom + zoomLimits.y;
                }
                doubleClickDelay = 0;
            } else {
                doubleClickDelay = now + doubleClickMaxDelay;
            }
        }
        // zoomLimits.x is the upper offset and y the lower: with {3, -3} and a home size of 8 the
        // size stays between 5 and 11.
        cam->orthographicSize =
            engine::Mathf::Clamp(cam->orthographicSize, initialZoom + zoomLimits.y, initialZoom + zoomLimits.x);
    }
}

}  // namespace game
