// Saved progress of PuzzleController: which pieces are home (under the puzzle's name) and where the loose ones lie
// (under name + "_Positions").
#include <vector>

#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Engine.h"
#include "game/puzzle/engine/PuzzleController.h"
#include "game/puzzle/engine/PuzzleProgressText.h"

namespace game {

using engine::Debug;
using engine::PlayerPrefs;
using engine::Transform;

namespace {
void WarnBadEntries(const std::string& key, const std::vector<std::string>& bad, const engine::Object* context) {
    for (const auto& entry : bad)
        Debug::LogWarning(
            "Saved puzzle progress under \"" + key + "\" has an entry that is not readable, skipped: \"" + entry + "\"",
            context);
}
}  // namespace

// A piece counts as home when its id is not in movedPieces. The flags absorb repeated ids, and ids
// out of range are ignored: with four pieces and moved ids 2, 0, 2, pieces 1 and 3 are saved as
// home.
void PuzzleController::SaveProgress(const std::string& _saveKey) {
    std::vector<char> moved(pieces.size(), 0);
    for (int id : movedPieces)
        if (id >= 0 && id < static_cast<int>(pieces.size())) moved[static_cast<size_t>(id)] = 1;
    std::vector<int> inPlace;
    inPlace.reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
        if (!moved[i]) inPlace.push_back(static_cast<int>(i));
    PlayerPrefs::SetString(_saveKey, PuzzleProgressText::WriteInPlace(inPlace));

    if (!enablePositionSaving) return;
    std::vector<PuzzleProgressText::LoosePiece> loose;
    loose.reserve(movedPieces.size());
    for (int id : movedPieces) {
        if (id < 0 || id >= static_cast<int>(pieces.size())) continue;
        Transform* t = pieces[id]->transform.get();
        if (!t) continue;
        // A piece still on its way is saved at its destination, so saving in the middle of a
        // scatter does not store a point along the path.
        auto headed = scatterTargets_.find(id);
        loose.push_back(
            {id, headed != scatterTargets_.end() ? headed->second : t->position(), t->rotation().eulerAngles().z});
    }
    PlayerPrefs::SetString(_saveKey + "_Positions",
                           PuzzleProgressText::WriteLoose(loose, PuzzleProgressText::LocaleDecimalSeparator()));
}

// Returns true only when the loose positions were read too. False can therefore still mean that
// the pieces at home were restored, and LoadProgress then skips the regrouping.
bool PuzzleController::LoadPieces(const std::string& _saveKey) {
    if (!PlayerPrefs::HasKey(_saveKey)) {
        Debug::Log("No saved data found for: <i>" + _saveKey + "</i>", &gameObject());
        return false;
    }
    auto inPlace = PuzzleProgressText::ReadInPlace(PlayerPrefs::GetString(_saveKey));
    WarnBadEntries(_saveKey, inPlace.badEntries, &gameObject());
    for (int id : inPlace.ids) ReturnPiece(id, 0);

    const std::string positionsKey = _saveKey + "_Positions";
    if (!enablePositionSaving || !PlayerPrefs::HasKey(positionsKey)) return false;
    auto loose = PuzzleProgressText::ReadLoose(PlayerPrefs::GetString(positionsKey));
    WarnBadEntries(positionsKey, loose.badEntries, &gameObject());
    for (const auto& entry : loose.pieces) {
        currentPiece = entry.id;
        MovePiece(entry.id, entry.position, false, 0);
        if (randomizeRotation && entry.id < static_cast<int>(pieces.size()))
            if (Transform* t = pieces[entry.id]->transform.get()) {
                engine::Vector3 e = t->eulerAngles();
                t->Rotate({e.x, e.y, entry.angle}, engine::Space::Self);
            }
    }
    currentPiece = -1;
    return true;
}

void PuzzleController::LoadProgress(const std::string& _saveKey) {
    // The delay lets the whole load finish, with every loose piece handed to MovePiece, before
    // groups are tried.
    if (LoadPieces(_saveKey)) Invoke(0.1f, [this] { TryToClampAllGroups(); });
}

void PuzzleController::LoadProgressWithoutRegrouping(const std::string& _saveKey) {
    LoadPieces(_saveKey);
}

void PuzzleController::ResetProgress(const std::string& _saveKey) {
    // Sequences stop first, or a running glide would carry its piece away again after it is put
    // home. The scatter targets go with them, because SaveProgress prefers a recorded target to
    // the actual position.
    StopAllSequences();
    scatterTargets_.clear();
    PlayerPrefs::DeleteKey(_saveKey);
    PlayerPrefs::DeleteKey(_saveKey + "_Positions");
    state = PuzzleState::None;
    currentPiece = -1;
    currentObject = nullptr;
    currentGroup = nullptr;
    ungroupedPieces.clear();
    movedPieces.clear();
    overlappedPieces.clear();
    Transform& me = root();
    for (auto& p : pieces) {
        Transform* t = p->transform.get();
        if (!t) continue;
        // The home pose is local to the controller's object, so the piece must leave its group
        // before the pose is applied. Leaving also has to come before the groups are destroyed
        // below, since destroying an object takes its children with it.
        t->SetParent(&me, true);
        t->SetLocalPosition(p->startPosition);
        t->SetLocalRotation(p->startRotation);
    }
    // Emptied groups would still count for the one-group test of assembling anywhere: remove them.
    for (auto* g : gameObject().GetComponentsInChildren<PuzzlePieceGroup>(true)) {
        // Emptied at once, so the group holds no records however late its object disappears.
        g->puzzlePieces.clear();
        engine::Engine::current().Destroy(&g->gameObject());
    }
}

}  // namespace game
