/*
 * Owns the game objects, takes their components through waking, enabling, disabling and
 * destruction, and runs the frame that ticks them. An attached component is filed by type and tick
 * slot, then woken at once or, while a tree is being built, when the outermost BuildScope closes.
 * A frame goes from input through fixed steps, Start, Update, sequences, delayed calls and
 * LateUpdate to animation and rendering; queued destruction and a pending scene load come last.
 * objects_ and owned_ share one index, which also sorts the tag lists, so they have to change
 * together.
 */
#include "engine/scene/Engine.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Debug.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;
}  // namespace

// Engines can nest: the new one becomes current and remembers its predecessor, which the
// destructor puts back. Build index -1 stands for no scene loaded yet.
Engine::Engine(EngineOptions options)
    : Scheduler(static_cast<const FrameClock&>(*this)), EngineServices(std::move(options.prefs), options.randomSeed) {
    previous_ = gCurrent;
    gCurrent = this;
    BindFacades(this);
    activeScene_ = {"", -1};
}

Engine::~Engine() {
    // Tear down every object so components see OnDisable/OnDestroy while the engine still stands.
    for (auto* go : rootObjects()) DestroyNow(go);
    // The schedule and the subsystems have to outlive the objects, since destroying a component
    // cancels its sequences and delayed calls and reports it to the subsystems.
    ClearSchedule();
    ClearSubsystems();
    if (gCurrent == this) {
        gCurrent = previous_;
        BindFacades(previous_);
    }
}

// Dereferences without a check, so code that may run with no engine has to ask hasCurrent() first.
Engine& Engine::current() {
    return *gCurrent;
}
bool Engine::hasCurrent() {
    return gCurrent != nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Objects

GameObject* Engine::CreateObject(const std::string& name, Transform* parent) {
    auto go = std::make_unique<GameObject>(name);
    GameObject* raw = go.get();
    // Read before either list grows, so it is the object's place in both: with three objects in
    // the lists, the fourth gets 3.
    raw->index_ = objects_.size();
    owned_.push_back(std::move(go));
    objects_.push_back(raw);
    IndexByTag(raw);
    raw->AttachComponent(std::make_unique<Transform>());
    if (parent) {
        raw->transform_->SetParent(parent, false);
    }
    return raw;
}

// Hands out the live list, or a shared empty one for an unknown tag. Creating, retagging or
// destroying objects can change or free that list, so copy it before doing so in a loop.
const std::vector<GameObject*>& Engine::objectsWithTag(const std::string& tag) const {
    static const std::vector<GameObject*> kNone;
    auto it = byTag_.find(tag);
    return it == byTag_.end() ? kNone : it->second;
}

// Keeps a tag's list sorted by index_, which is creation order. An older object that is retagged
// goes into the middle: index 4 entering {2, 7} lands before 7.
void Engine::IndexByTag(GameObject* go) {
    auto earlier = [](const GameObject* a, size_t index) { return a->index_ < index; };
    auto& list = byTag_[go->tag];
    // New objects come last, so this is nearly always an append.
    auto at = list.empty() || list.back()->index_ < go->index_
                  ? list.end()
                  : std::lower_bound(list.begin(), list.end(), go->index_, earlier);
    list.insert(at, go);
    go->inTagIndex_ = true;
}

// The tag is passed in because go->tag may already hold the new one, as in Retag, while the object
// is still filed under the old. The binary search relies on the list being sorted by index_.
void Engine::UnindexByTag(GameObject* go, const std::string& tag) {
    if (!go->inTagIndex_) return;
    go->inTagIndex_ = false;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return;
    auto earlier = [](const GameObject* a, size_t index) { return a->index_ < index; };
    auto& list = it->second;
    auto at = std::lower_bound(list.begin(), list.end(), go->index_, earlier);
    if (at != list.end() && *at == go) list.erase(at);
    if (list.empty()) byTag_.erase(it);
}

void Engine::Retag(GameObject* go, const std::string& old) {
    UnindexByTag(go, old);
    IndexByTag(go);
}

// Returns a copy, so callers can destroy roots while looping over it.
std::vector<GameObject*> Engine::rootObjects() const {
    std::vector<GameObject*> roots;
    for (auto* go : objects_)
        if (!go->transform_->parent()) roots.push_back(go);
    return roots;
}

void Engine::ComponentAttached(Component* c) {
    c->tickIndex_ = ticking_.size();
    ticking_.push_back(c);
    c->serial_ = nextSerial_++;
    IndexByType(c);
    // A Transform is marked awake and enabled here without Awake or OnEnable being called.
    if (dynamic_cast<Transform*>(c)) {
        c->awoken_ = true;
        c->enabledState_ = true;
        return;
    }
    if (!c->gameObject_->activeInHierarchy()) return;  // waits for the first activation
    if (buildDepth_ > 0) {
        pendingWake_.push_back(c);
        return;
    }
    WakeComponent(c);
}

// awoken_ is set before the call, so a nested wake-up can't run Awake twice. The conditions for
// OnEnable are read after Awake returns, because Awake may have switched its own component off or
// deactivated the object.
void Engine::WakeComponent(Component* c) {
    if (c->destroyRequested_ || !c->alive()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    if (c->enabled_ && c->gameObject_->activeInHierarchy() && !c->enabledState_) EnableComponent(c);
}

// The state is set first, so a callback that touches the enabled flag doesn't enable the component
// a second time. Tick lists and subsystems know the component by the time its OnEnable runs.
void Engine::EnableComponent(Component* c) {
    c->enabledState_ = true;
    JoinTicks(c);
    for (auto& s : subsystems_) s->OnComponentEnabled(*c);
    c->OnEnable();
}

// Does nothing unless the component is in the enabled state, so deactivating an object and then
// destroying it gives one OnDisable, not two.
void Engine::DisableComponent(Component* c) {
    if (!c->enabledState_) return;
    c->enabledState_ = false;
    LeaveTicks(c);
    for (auto& s : subsystems_) s->OnComponentDisabling(*c);
    c->OnDisable();
}

Engine::BuildScope::BuildScope(Engine& e) : e_(e) {
    ++e_.buildDepth_;
}
// Wake-ups run when the outermost scope closes: with two nested, the inner one takes the depth
// from 2 to 1 and returns.
Engine::BuildScope::~BuildScope() {
    if (--e_.buildDepth_ > 0) return;
    // Taken out before the loop, because an Awake may instantiate more objects, whose own scope
    // fills and empties pendingWake_ meanwhile.
    auto pending = std::move(e_.pendingWake_);
    e_.pendingWake_.clear();
    for (auto* c : pending)
        if (c->alive() && c->gameObject_->activeInHierarchy()) e_.WakeComponent(c);
}

void Engine::ActivationChanged(GameObject& root, bool nowActive) {
    // Walk the tree; children whose own flag is off keep their state.
    std::vector<GameObject*> changed;
    std::function<void(GameObject&, bool)> walk = [&](GameObject& g, bool on) {
        bool eff = on && g.activeSelf_;
        if (eff == g.activeInHierarchy_) return;
        g.activeInHierarchy_ = eff;
        changed.push_back(&g);
        for (auto* ch : g.transform_->children()) walk(ch->gameObject(), eff);
    };
    // root's own flag may already say so; force the walk from the root
    root.activeInHierarchy_ = !nowActive;
    // Turning root on under an inactive parent changes nothing: its flag was just set to false,
    // the walk works out false again and stops there.
    bool parentOn = !root.transform_->parent() || root.transform_->parent()->gameObject().activeInHierarchy_;
    walk(root, parentOn);
    // Callbacks start once the whole tree has its new flags, so an OnEnable or OnDisable sees its
    // relatives in their new state.
    for (auto* g : changed) {
        // Counted up front: a component added by one of these callbacks has already been dealt
        // with by ComponentAttached.
        auto comps = g->components_.size();
        for (size_t i = 0; i < comps; ++i) {
            Component* c = g->components_[i].get();
            if (dynamic_cast<Transform*>(c) || c->destroyRequested_) continue;
            if (nowActive) {
                if (buildDepth_ > 0)
                    pendingWake_.push_back(c);
                else
                    WakeComponent(c);
            } else {
                DisableComponent(c);
                // Deactivating an object ends its sequences, whereas SetEnabled(false) lets them
                // go on. Delayed calls are cancelled by neither.
                StopAllSequences(c);
            }
        }
    }
}

// In an inactive object nothing happens yet; the flag is read when the object is activated. When
// Awake itself switches the component on, OnEnable runs right here, and WakeComponent then finds
// the state already set.
void Engine::ComponentEnabledChanged(Component* c) {
    if (!c->gameObject_->activeInHierarchy() || c->destroyRequested_) return;
    if (c->enabled_) {
        if (!c->awoken_) {
            WakeComponent(c);
        } else if (!c->enabledState_) {
            EnableComponent(c);
        }
    } else {
        DisableComponent(c);
    }
}

// The components are not marked here, so they go on ticking until the queue is processed at the
// end of the frame.
void Engine::Destroy(GameObject* go) {
    if (!go || go->destroyRequested_ || !go->alive()) return;
    go->destroyRequested_ = true;
    destroyQueue_.push_back(go);
}

// Unlike the components of a queued object, this one is marked at once and the passes skip it from
// now on, though its OnDisable and OnDestroy wait for the queue. A Transform can't go alone,
// because its object relies on it.
void Engine::Destroy(Component* c) {
    if (!c || c->destroyRequested_ || dynamic_cast<Transform*>(c)) return;
    c->destroyRequested_ = true;
    componentDestroyQueue_.push_back(c);
}

void Engine::DestroyImmediate(GameObject* go) {
    if (!go || !go->alive()) return;
    DestroyNow(go);
    tickingDirty_ = true;
}

void Engine::DestroyComponentNow(Component* c) {
    if (!c->alive()) return;
    DisableComponent(c);
    StopAllSequences(c);
    CancelAllInvokes(c);
    if (c->awoken_) c->OnDestroy();
    LeaveTicks(c);
    UnindexByType(c);
    c->Kill();
    // The slot is emptied, not erased, because SetFocus or Quit may be walking ticking_ by index.
    // ProcessDestroyQueue closes the gaps.
    if (c->tickIndex_ < ticking_.size() && ticking_[c->tickIndex_] == c) ticking_[c->tickIndex_] = nullptr;
    tickingDirty_ = true;
    auto& comps = c->gameObject_->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
    // This frees the component, so c must not be used afterwards.
    if (it != comps.end()) comps.erase(it);
}

// Works in stages over the whole tree: all components are disabled, then the OnDestroy calls run,
// and after that objects are unindexed and killed. An OnDestroy can therefore still reach the rest
// of its tree.
void Engine::DestroyNow(GameObject* go) {
    if (!go->alive()) return;
    go->destroyRequested_ = true;
    // children first leave with their parent; OnDisable then OnDestroy for each component
    std::vector<GameObject*> tree;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        tree.push_back(g);
        for (auto* ch : g->transform_->children()) collect(&ch->gameObject());
    };
    collect(go);
    for (auto* g : tree) {
        g->destroyRequested_ = true;
        for (auto& c : g->components_) {
            // The mark keeps SetEnabled from enabling the component again and Destroy from
            // queueing it while the callbacks run.
            c->destroyRequested_ = true;
            DisableComponent(c.get());
            StopAllSequences(c.get());
            CancelAllInvokes(c.get());
        }
    }
    for (auto* g : tree)
        for (auto& c : g->components_)
            if (c->awoken_ && !dynamic_cast<Transform*>(c.get())) c->OnDestroy();
    // Just the top of the tree is unlinked, as the links below it go with the tree. Left in place,
    // the parent would keep a pointer to a freed Transform.
    if (Transform* p = go->transform_->parent()) {
        auto& s = p->children_;
        s.erase(std::remove(s.begin(), s.end(), go->transform_), s.end());
        go->transform_->parent_ = nullptr;
    }
    std::vector<std::string> leavingTags;
    for (auto* g : tree) {
        for (auto& c : g->components_) {
            if (c->tickIndex_ < ticking_.size() && ticking_[c->tickIndex_] == c.get())
                ticking_[c->tickIndex_] = nullptr;
            LeaveTicks(c.get());
            UnindexByType(c.get());
            c->Kill();
        }
        // Taken off their tags' lists together below: one by one, a large tree would shift a long list each time.
        if (g->inTagIndex_ && std::find(leavingTags.begin(), leavingTags.end(), g->tag.str()) == leavingTags.end())
            leavingTags.push_back(g->tag);
        // The cleared flag is what erase_if looks for below, in one sweep per leaving tag.
        g->inTagIndex_ = false;
        g->Kill();
        if (g->index_ < objects_.size() && objects_[g->index_] == g) objects_[g->index_] = nullptr;
    }
    for (const auto& tag : leavingTags)
        if (auto it = byTag_.find(tag); it != byTag_.end()) {
            std::erase_if(it->second, [](const GameObject* o) { return !o->inTagIndex_; });
            if (it->second.empty()) byTag_.erase(it);
        }
    tickingDirty_ = true;
    // owned_ and objects_ run in step (both in creation order), so each object's index finds its owner
    std::vector<std::unique_ptr<GameObject>> doomed;
    // Moving the owners into `doomed` puts the destructors off until the function returns, when
    // both lists are closed up again.
    for (auto* g : tree) doomed.push_back(std::move(owned_[g->index_]));
    std::erase_if(owned_, [](const auto& p) { return p == nullptr; });
    std::erase(objects_, nullptr);
    // Removing index 1 from 0..3 turns 2 and 3 into 1 and 2. The relative order stays, so the tag
    // lists remain sorted without being touched.
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->index_ = i;
}

// Repeats until both queues are empty, because OnDisable and OnDestroy may queue more. Each queue
// is moved out first, so those additions go into a fresh one and not into the list being walked.
void Engine::ProcessDestroyQueue() {
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& c : comps)
            if (Component* live = c.get()) DestroyComponentNow(live);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& go : objs)
            if (GameObject* live = go.get()) DestroyNow(live);
    }
    if (tickingDirty_) {
        ticking_.erase(std::remove(ticking_.begin(), ticking_.end(), nullptr), ticking_.end());
        for (size_t i = 0; i < ticking_.size(); ++i) ticking_[i]->tickIndex_ = i;
        tickingDirty_ = false;
    }
}

// Copies the tree with its components, then redirects references, then settles activation. The
// wake-ups come when the scope closes on return, or later inside an outer scope, so no Awake sees
// a half-wired copy.
GameObject* Engine::Instantiate(GameObject& original, Transform* parent) {
    std::unordered_map<Object*, Object*> map;
    BuildScope scope(*this);
    std::function<GameObject*(GameObject&, Transform*)> copy = [&](GameObject& src, Transform* p) {
        GameObject* dst = CreateObject(src.name, nullptr);
        dst->tag = src.tag;
        dst->layer = src.layer;
        dst->activeSelf_ = src.activeSelf_;
        // Held inactive while it is filled, so attaching the clones doesn't wake them; `settle`
        // works out the real value.
        dst->activeInHierarchy_ = false;
        Transform& st = src.transform();
        Transform& dt = dst->transform();
        dt.localPosition_ = st.localPosition_;
        dt.localRotation_ = st.localRotation_;
        dt.localScale_ = st.localScale_;
        if (p) {
            dt.parent_ = p;
            p->children_.push_back(&dt);
        }
        map[&src] = dst;
        map[&st] = &dt;
        for (auto& c : src.components_) {
            if (dynamic_cast<Transform*>(c.get()) || c->destroyRequested_) continue;
            auto clone = c->CloneComponent();
            if (!clone) {
                Debug::LogWarning("Instantiate: " + c->type().name + " cannot be copied and was left out");
                continue;
            }
            clone->enabled_ = c->enabled_;
            map[c.get()] = dst->AttachComponent(std::move(clone));
        }
        for (auto* ch : st.children()) copy(ch->gameObject(), &dt);
        return dst;
    };
    GameObject* root = copy(original, nullptr);
    root->name = original.name + "(Clone)";
    // A reference to something inside the original moves to its copy, and one to anything outside
    // stays: a copied turret aims its own new barrel but still targets the same player. Null isn't
    // in the map and stays null.
    RemapFn remap = [&](Object* o) -> Object* {
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    };
    for (auto& [src, dst] : map)
        if (auto* c = dynamic_cast<Component*>(dst))
            for (auto& f : c->type().fields)
                if (f.remap) f.remap(*c, remap);
    if (parent) {
        // keep the original's local placement under the new parent
        root->transform_->parent_ = parent;
        parent->children_.push_back(root->transform_);
        root->transform_->Changed();
    }
    // activation state of the whole copy, then wake-ups once the scope closes
    std::function<void(GameObject&, bool)> settle = [&](GameObject& g, bool parentOn) {
        g.activeInHierarchy_ = parentOn && g.activeSelf_;
        for (auto* ch : g.transform_->children()) settle(ch->gameObject(), g.activeInHierarchy_);
    };
    bool parentOn = !parent || parent->gameObject().activeInHierarchy();
    settle(*root, parentOn);
    // The map gives the clones in no useful order, and an enclosing scope may already have
    // components waiting. Sorting merges both and puts repeats side by side, as unique needs.
    for (auto& [src, dst] : map)
        if (auto* c = dynamic_cast<Component*>(dst))
            if (!dynamic_cast<Transform*>(c) && c->gameObject_->activeInHierarchy()) pendingWake_.push_back(c);
    // wake in creation order
    std::sort(pendingWake_.begin(), pendingWake_.end(),
              [](Component* a, Component* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    pendingWake_.erase(std::unique(pendingWake_.begin(), pendingWake_.end()), pendingWake_.end());
    return root;
}

// Without an outer BuildScope, the copies' Awake and OnEnable run inside the inner call, before
// this position and rotation are set.
GameObject* Engine::Instantiate(GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    GameObject* go = Instantiate(original, parent);
    go->transform().SetPosition(position);
    go->transform().SetRotation(rotation);
    return go;
}

void Engine::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // The mark goes on the root because DoSceneLoad checks roots alone and destroys whole trees.
    go->transform().root()->gameObject().persistent_ = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Scenes

void Engine::RegisterScene(const std::string& name, int buildIndex, SceneBuilder builder) {
    sceneRegistry_[name] = {buildIndex, std::move(builder)};
}

bool Engine::HasScene(const std::string& name) const {
    return sceneRegistry_.count(name) > 0;
}

std::vector<SceneInfo> Engine::scenes() const {
    std::vector<SceneInfo> out;
    for (auto& [n, v] : sceneRegistry_) out.push_back({n, v.first});
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.buildIndex < b.buildIndex; });
    return out;
}

// Notes the name and leaves the load to the end of the frame, so the caller finishes in the old
// scene. A second request in the same frame replaces the first.
bool Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return false;
    }
    pendingScene_ = name;
    return true;
}

bool Engine::LoadScene(int buildIndex) {
    for (auto& [n, v] : sceneRegistry_)
        if (v.first == buildIndex) return LoadScene(n);
    Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
    return false;
}

// Replaces the scene before returning, so pointers to objects that aren't persistent are dead
// afterwards. An unknown name goes through LoadScene for its error message.
bool Engine::LoadSceneNow(const std::string& name) {
    if (!HasScene(name)) return LoadScene(name);
    DoSceneLoad(name);
    return true;
}

// The name is taken by value because Frame passes pendingScene_ itself, which the first line
// clears. Clearing it that early also lets a LoadScene made during this load stand for a later
// frame.
void Engine::DoSceneLoad(std::string name) {
    pendingScene_.clear();
    for (auto* go : rootObjects())
        if (!go->persistent_) DestroyNow(go);
    ProcessDestroyQueue();
    auto& entry = sceneRegistry_[name];
    activeScene_ = {name, entry.first};
    {
        // Closed before the subsystems are told, so with no outer scope the new components are
        // awake when OnSceneLoaded runs.
        BuildScope scope(*this);
        entry.second();
    }
    for (auto& s : subsystems_) s->OnSceneLoaded();
}

// ---------------------------------------------------------------------------------------------------------------
// The frame

void Engine::JoinTicks(Component* c) {
    const uint32_t roles = c->type().tickRoles;
    if (!roles) return;  // takes part in no pass (its Start would be empty and nothing waits for it)
    // A component that has started and is enabled again rejoins its passes but not the start list,
    // so Start runs once.
    if (!c->started_) startList_.Add(c);
    if (roles & kTickFixedUpdate) fixedUpdateList_.Add(c);
    if (roles & kTickUpdate) updateList_.Add(c);
    if (roles & kTickLateUpdate) lateUpdateList_.Add(c);
}

void Engine::LeaveTicks(Component* c) {
    for (TickList* list : {&startList_, &fixedUpdateList_, &updateList_, &lateUpdateList_}) list->Remove(c);
}

// Filed under the exact dynamic type, not a base. Removal looks it up the same way, so it must
// happen before the destructor, where typeid would name a base class.
void Engine::IndexByType(Component* c) {
    auto& list = byType_[std::type_index(typeid(*c))];
    c->typeSlot_ = static_cast<int32_t>(list.size());
    list.push_back(c);
}

void Engine::UnindexByType(Component* c) {
    if (c->typeSlot_ < 0) return;
    auto it = byType_.find(std::type_index(typeid(*c)));
    if (it == byType_.end()) return;
    auto& list = it->second;
    const auto slot = static_cast<size_t>(c->typeSlot_);
    if (slot < list.size() && list[slot] == c) {
        // The last entry fills the gap, which is quick but gives up the order: taking b from {a,
        // b, c} leaves {a, c}, with c now in slot 1.
        list[slot] = list.back();
        list[slot]->typeSlot_ = static_cast<int32_t>(slot);
        list.pop_back();
    }
    c->typeSlot_ = -1;
}

template <typename F>
void Engine::Pass(TickList& list, F&& f) {
    // components added during the pass wait for the next frame
    list.ForEach(nextSerial_, [&f](Component* c) {
        // Checked again for each component, since one earlier in the pass may have disabled or
        // destroyed it.
        if (c->destroyRequested_ || !c->enabledState_ || !c->enabled_) return;
        f(c);
    });
}

template <typename F>
void Engine::ForEachTicking(F&& f) {
    // components added during the pass wait for the next frame
    size_t n = ticking_.size();
    // Walked by index up to the starting size, because callbacks may append to ticking_ or leave
    // empty slots in it.
    for (size_t i = 0; i < n; ++i) {
        Component* c = ticking_[i];
        if (!c || c->destroyRequested_ || !c->enabledState_ || !c->enabled_) continue;
        f(c);
    }
}

void Engine::Frame(float dt) {
    BeginFrame(dt);

    input().BeginFrame();
    RunPosted();
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->OnInput();

    while (TakeFixedStep()) {
        SetInFixedStep(true);
        Pass(fixedUpdateList_, [](Component* c) {
            // Fixed steps run before the Start pass, so a new component gets its first FixedUpdate
            // in a later frame.
            if (c->started_) c->FixedUpdate();
        });
        SetInFixedStep(false);
        for (auto& s : subsystems_) s->OnFixedStep(fixedDeltaTime());
    }

    Pass(startList_, [this](Component* c) {
        if (!c->started_) {
            // Set before Start is called, so a Start that switches its component off and on again
            // doesn't put it back on the start list.
            c->started_ = true;
            startList_.Remove(c);
            c->Start();
        }
    });
    Pass(updateList_, [](Component* c) {
        // A component first enabled by another's Update has not started yet and waits for the next
        // frame's Start pass.
        if (c->started_) c->Update();
    });
    ResumeSequences();
    RunInvokes();
    Pass(lateUpdateList_, [](Component* c) {
        if (c->started_) c->LateUpdate();
    });
    for (auto& s : subsystems_) s->OnAnimate(deltaTime());
    for (auto& s : subsystems_) s->OnRender();

    ProcessDestroyQueue();
    if (!pendingScene_.empty()) DoSceneLoad(pendingScene_);
}

void Engine::Frames(int count, float dt) {
    for (int i = 0; i < count && !quitRequested_; ++i) Frame(dt);
}

void Engine::RunFor(float seconds, float dt) {
    // The small margin absorbs rounding: for 1 second from time 0, a sum that ends at 0.9999999999
    // counts as done and adds no extra frame.
    double end = unscaledTimeAsDouble() + seconds - 1e-9;
    while (unscaledTimeAsDouble() < end && !quitRequested_) Frame(dt);
}

// ---------------------------------------------------------------------------------------------------------------
// Application

void Engine::SetFocus(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    ForEachTicking([focused](Component* c) { c->OnApplicationFocus(focused); });
}

void Engine::Quit() {
    if (quitRequested_) return;
    // Set first, so a Quit from within OnApplicationQuit returns at once. The frame in progress
    // still finishes; Frames and RunFor then stop.
    quitRequested_ = true;
    size_t n = ticking_.size();
    // Disabled components are told too, unlike in SetFocus, as long as they are awake.
    for (size_t i = 0; i < n; ++i)
        if (Component* c = ticking_[i]; c && c->awoken_ && !c->destroyRequested_) c->OnApplicationQuit();
    // Saved last, so preferences written in OnApplicationQuit are included.
    prefs().Save();
}

}  // namespace engine
