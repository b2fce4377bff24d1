#pragma once
#include "engine/animation/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace game {

class InverseKinematics;

// On the player: what the hands hold. One item at a time rides in the right hand (parented to the hand bone, so it
// swings with the arm and its collider joins the player's body, which is how a chore's volume sees it arrive); the
// vacuum cleaner, a child of the player tagged "Vacuum", is pushed with both hands on its grips. No animation flag is
// raised for either: the animator plays a gesture in place of the walk for any flag it has no clip for.
class Carrier : public engine::Component {
    DV_COMPONENT(Carrier)
public:
    engine::Ref<engine::Transform> hand;  // the right-hand bone
    engine::Ref<engine::Animator> anim;
    engine::Ref<InverseKinematics> ik;
    engine::Vector3 holdOffset{0, -0.08f, 0.06f};  // the item's place below the palm, in the bone's space

    // Empty hands: nothing held, or what was held has been delivered (hidden).
    bool HandsFree() const;
    engine::GameObject* held() const;
    // Takes `item` into the hand; false (and nothing changes) while something else is held.
    bool Take(engine::GameObject& item);

    void Update() override;

    static void Reflect(engine::Reflector<Carrier>& r);

private:
    engine::GameObject* ShownVacuum() const;
    engine::Ref<engine::GameObject> held_;
    engine::Ref<engine::GameObject> pushing_;  // the vacuum whose grips the hands are on
};

}  // namespace game
