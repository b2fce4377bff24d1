// Every model the game ships loads through the model loader with no error or warning, with what the game relies on:
// the house's doors and storeys, the props' moving parts, and the characters' skeleton and clips.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/core/Debug.h"
#include "engine/io/app/Assets.h"
#include "engine/io/model/ModelLoader.h"
#include "engine/scene/Engine.h"

namespace {

namespace fs = std::filesystem;

// Names of every object under `t`.
void Names(engine::Transform& t, std::set<std::string>& out) {
    // Names go into a set, so objects that share a name leave one entry. A later count of 1 proves
    // that at least one such object exists, not how many there are or where in the tree.
    out.insert(t.gameObject().name);
    for (auto* c : t.children()) Names(*c, out);
}

// Each test gets an engine of its own, because Spawn makes real game objects in it.
struct ShippedModels : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{nullptr, 1}};
    fs::path models = engine::Assets::Folder() / "models";

    std::set<std::string> Spawned(const fs::path& file) {
        // The scope stays open until the function returns, so the names are gathered before it
        // closes.
        engine::Engine::BuildScope scope(engine);
        std::string error;
        auto* root = engine::ModelLoader::Spawn(file.string(), nullptr, &error);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one
        // to return. A failed spawn gives an empty set, so the caller's name checks fail as well.
        EXPECT_NE(root, nullptr) << file << ": " << error;
        std::set<std::string> names;
        if (root) Names(root->transform(), names);
        return names;
    }
};

TEST_F(ShippedModels, EveryModelLoadsWithoutAWord) {
    int files = 0;
    // Capture starts before the first load and stops before the lines are read. A load that
    // succeeds but logs something still fails the test, once for each line.
    auto cap = engine::LogCapture::Start();
    for (const auto& entry : fs::recursive_directory_iterator(models)) {
        if (entry.path().extension() != ".glb") continue;
        ++files;
        auto loaded = engine::ModelLoader::Load(entry.path().string());
        EXPECT_TRUE(loaded) << entry.path() << ": " << loaded.error;
    }
    cap->Stop();
    for (const auto& line : cap->lines()) ADD_FAILURE() << line.text;
    // Guards against an empty or half-filled folder, where the loop would pass having checked
    // little or nothing: 41 models are the least accepted.
    EXPECT_GT(files, 40);
}

TEST_F(ShippedModels, TheHouseTheMovingPartsAndTheFamilyHaveTheirNamedObjects) {
    const auto house = Spawned(models / "house.glb");
    // Names are matched exactly, so a part that is renamed or merged into another object in the
    // model file fails here by name.
    for (const char* name : {"Door_Front", "Door_BabyRoom", "Door_Garden", "Gate", "House_F0_Plaster",
                             "House_F1_Plaster", "House_F0_Stairs_Wood", "House_Glass"})
        EXPECT_TRUE(house.count(name)) << name;
    EXPECT_TRUE(Spawned(models / "props" / "Fridge.glb").count("FridgeDoor"));
    const auto car = Spawned(models / "props" / "Car.glb");
    for (const char* wheel : {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"}) EXPECT_TRUE(car.count(wheel)) << wheel;
    for (const char* who : {"Player", "Mother", "Father", "Child", "Baby"}) {
        const auto names = Spawned(models / "characters" / (std::string(who) + ".glb"));
        for (const char* bone : {"Hips", "Head", "LeftHand", "RightFoot"}) EXPECT_TRUE(names.count(bone)) << who;
    }
    const auto player = Spawned(models / "characters" / "Player.glb");
    for (const char* part :
         {"Hair_Short", "Hair_Long", "Hair_Bun", "Hair_Spiky", "Hair_Ponytail", "Hat_Cap", "Hat_Beanie"})
        EXPECT_TRUE(player.count(part)) << part;
    EXPECT_TRUE(Spawned(models / "characters" / "Baby.glb").count("Body_Sick"));
}

TEST_F(ShippedModels, TheCharactersCarryTheirClips) {
    auto loaded = engine::ModelLoader::Load((models / "characters" / "Player.glb").string());
    // Stops here on a failed load, since the loop below reads through loaded.model.
    ASSERT_TRUE(loaded) << loaded.error;
    std::set<std::string> clips;
    for (const auto& clip : loaded.model->clips) clips.insert(clip->name);
    for (const char* clip :
         {"Idle", "Walk", "Run", "Sit", "Sleep", "Wave", "Carry", "PickUp", "Push", "Hug", "Feed", "Drive"})
        EXPECT_TRUE(clips.count(clip)) << clip;
}

}  // namespace
