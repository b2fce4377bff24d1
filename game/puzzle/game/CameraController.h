#pragma once
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/graphics/Camera.h"
#include "engine/scene/Component.h"

namespace game {

// Pan and zoom of the puzzle camera: drag the view with one pointer, pinch or double-click to zoom.
class CameraController : public engine::Component {
    DV_COMPONENT(CameraController)
public:
    engine::Ref<engine::Camera> controlledCamera;
    float zoomSpeed = 1.0f;
    engine::Vector2 zoomLimits{3, -3};
    bool doubleClickZooming = true;
    bool disableZooming = false;
    engine::Vector2 panLimits{10, 8};
    bool disablePanning = false;
    engine::Transform* cameraTransform = nullptr;
    float initialZoom = 0;
    engine::Vector3 initialPosition{};
    engine::Vector3 deltaPosition{};
    engine::Vector3 oldPointerPosition{0, 0, 1};  // (0, 0, 1): no pointer position recorded
    float doubleClickMaxDelay = 0.3f;
    float doubleClickDelay = 0;
    bool inMovement = false;

    void Start() override { ReInit(); }
    void LateUpdate() override;

    void ReInit();
    bool IsCameraMoved() { return inMovement; }
    void ReturnCamera(bool resetZoom);
    void SetInitialZoom(float _initialZoom) { initialZoom = _initialZoom; }
    void SetInitialPosition(engine::Vector3 _initialPosition) { initialPosition = _initialPosition; }

    static void Reflect(engine::Reflector<CameraController>& r);

private:
    // The press under way began on the user interface (a dialog's button, a slider): it neither drags the view nor
    // counts as the first click of a double click, so the tap right after a dialog closes does not zoom.
    bool pressOnUi_ = false;
    engine::Vector3 PointerWorld() const;
    engine::Vector3 ClampToPanLimits(engine::Vector3 p) const;
};

}  // namespace game
