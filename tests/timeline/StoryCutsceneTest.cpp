/*
 * Loads the story scene in a test engine and checks its cutscenes against what ends up on screen
 * and in the story's state. A test that plays a step stores the level number in PlayerPrefs, loads
 * MainScene, runs a frame, starts the step through its TriggerScene and then advances time before
 * looking again. Level data can be swapped for an edited copy in a scratch folder, which has to
 * happen before the load. The bed test also measures the bed model and compares the player's bones
 * with it in the bed's own space.
 */
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/io/app/Assets.h"
#include "engine/io/model/ModelLoader.h"
#include "game/story/GameManager.h"
#include "game/story/TriggerScene.h"
#include "game/story/timeline/CutsceneDirector.h"
#include "scenes/House.h"
#include "scenes/SceneData.h"
#include "scenes/Scenes.h"
#include "tests/story/StoryFixture.h"
#include "tests/support/TempFolder.h"

using engine::GameObject;
using game::GameManager;
using Json = nlohmann::json;

namespace {

// At this step 60 frames make one second, so the frame counts below can be read as times in a
// cutscene.
constexpr float kStep = 1.0f / 60;

// Walks the whole tree and counts keys at any depth, whatever their value; plain values add
// nothing. For example, {"steps": [{"cutscene": {}}, {"length": 2}]} gives 1, found through the
// object, then the array, then the first element.
size_t CountCutscenes(const Json& j) {
    size_t n = 0;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) n += (it.key() == "cutscene") + CountCutscenes(*it);
    } else if (j.is_array()) {
        for (const auto& v : j) n += CountCutscenes(v);
    }
    return n;
}

struct StoryCutsceneTest : story_test::StoryTest {
    StoryCutsceneTest() {
        NoAds();
        scenes::Register(engine, "MainScene");
    }
    // The body of a destructor runs before the members are destroyed, so the data folder setting
    // is dropped while scratch still exists.
    ~StoryCutsceneTest() override { scenes::SetDataFolder(std::nullopt); }

    // Reads whichever data folder is set at the moment, so it has to be called before Use to get
    // the shipped levels. A missing or malformed file makes parse throw, which fails the test.
    Json Shipped() {
        std::ifstream in(scenes::DataFolder() / "story_levels.json");
        return Json::parse(in);
    }
    // Fills scratch with a complete data folder in which only the levels differ, then points the
    // scenes at it. Call it at most once per test, as the source folder is scratch itself
    // afterwards.
    void Use(const Json& levels) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it.
        std::ofstream(scratch.path() / "story_levels.json") << levels.dump();
        // The levels file is skipped because copy_file reports an error when its target exists,
        // and the edited one is already there.
        for (const auto& f : std::filesystem::directory_iterator(scenes::DataFolder()))
            if (f.path().filename() != "story_levels.json")
                std::filesystem::copy_file(f.path(), scratch.path() / f.path().filename());
        // Comes last, since the loop above still needs DataFolder to name the original folder.
        scenes::SetDataFolder(scratch.path());
    }
    dvtest::TempFolder scratch;
};

}  // namespace

// Every cutscene of the shipped levels is built with all the objects it names.
TEST_F(StoryCutsceneTest, EveryShippedCutsceneFindsWhatItNames) {
    const size_t expected = CountCutscenes(Shipped());
    // Capturing starts before the load, as a message about a dropped cutscene may come while the
    // scene is built or in its first frame.
    auto cap = engine::LogCapture::Start();
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(kStep);
    cap->Stop();
    for (const auto& l : cap->lines()) EXPECT_EQ(l.text.find("cutscene is left out"), std::string::npos) << l.text;
    // The log check names the cutscene at fault; the count also catches one that was dropped
    // without a message.
    EXPECT_EQ(engine::FindObjectsOfType<game::CutsceneDirector>(true).size(), expected);
}

// A cutscene written into a level's step plays in the story scene: its rig's camera is the one on screen, the
// mother waves, her line is typed into the dialogue box, and at its end the step is done as any step is.
TEST_F(StoryCutsceneTest, AStepsCutscenePlaysInTheStoryScene) {
    Json levels = Shipped();
    // Indices count from 0 here and in PlayerPrefs, while object names count from 1: levels[1]
    // with objectives[0] is "Levels/Level2/Step1" below.
    Json& step = levels["levels"][1]["objectives"][0];
    step.erase("length");
    step["cutscene"] = Json::parse(R"({
        "length": 3, "returnBlend": 0.5,
        "shots": [{"at": 0, "position": [0, 1.6, 12], "lookAt": [-1.5, 1.2, 15.2], "fov": 45}],
        "characters": [{"at": 0.2, "until": 2.5, "object": "Mother", "flag": "Wave"}],
        "lines": [{"at": 0.3, "duration": 2.2, "speaker": "Mother", "text": "Good morning, sleepyhead!"}]
    })");
    Use(levels);
    engine::PlayerPrefs::SetInt("Level", 1);
    auto cap = engine::LogCapture::Start();
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(kStep);
    cap->Stop();
    for (const auto& l : cap->lines()) EXPECT_EQ(l.text.find("left out"), std::string::npos) << l.text;
    auto* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    auto* trigger = GameObject::Find("Levels/Level2/Step1");
    ASSERT_NE(trigger, nullptr);
    auto* t = trigger->GetComponent<game::TriggerScene>();
    ASSERT_NE(t->cineCamera.get(), nullptr);
    auto* rigCamera = t->cineCamera->GetComponent<engine::Camera>();
    auto* playerCamera = GameObject::FindWithTag("MainCamera")->GetComponent<engine::Camera>();
    EXPECT_GT(rigCamera->depth, playerCamera->depth);

    // Entering the trigger comes first, then the click on the hand icon starts the step. No frame
    // runs before the next checks, so the rig must be switched on and placed at its first shot, z
    // 12 and 45 degrees, within the click itself.
    t->Entered(*gm->Player);
    gm->handIcon->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(t->cineCamera->activeInHierarchy());
    EXPECT_NEAR(t->cineCamera->transform().position().z, 12, 1e-4);
    EXPECT_NEAR(rigCamera->fieldOfView, 45, 1e-4);
    // One second in, the wave (0.2 to 2.5) and the line (0.3 to 2.5) are both under way. The line
    // has had 0.7 seconds of typing, so the box should hold more than 3 of its 25 characters but
    // not all of them.
    engine.Frames(60, kStep);
    auto* window = GameObject::Find("StoryCanvas/CutsceneDialog");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->activeSelf());
    EXPECT_EQ(GameObject::Find("StoryCanvas/CutsceneDialog/CutsceneSpeaker")->GetComponent<engine::Text>()->text,
              "Mother");
    const std::string typed =
        GameObject::Find("StoryCanvas/CutsceneDialog/CutsceneText")->GetComponent<engine::Text>()->text;
    EXPECT_GT(typed.size(), 3u);
    EXPECT_LT(typed.size(), std::string("Good morning, sleepyhead!").size());
    auto* mother = GameObject::Find("Mother");
    ASSERT_NE(mother, nullptr);
    EXPECT_TRUE(mother->GetComponentInChildren<engine::Animator>(true)->GetBool("Wave"));

    // 60 + 125 = 185 frames is about 3.08 seconds, just past the cutscene's length of 3.
    engine.Frames(125, kStep);
    EXPECT_FALSE(t->cineCamera->activeInHierarchy());
    EXPECT_FALSE(window->activeSelf());
    EXPECT_EQ(gm->textCount, 1);
    EXPECT_FALSE(mother->GetComponentInChildren<engine::Animator>(true)->GetBool("Wave"));
}

// Feeding the baby: the bottle that the player fetched is in the right hand, and the cutscene brings that hand to
// the baby's mouth; at its end the hand lets go, the bottle is put away and the level is won.
TEST_F(StoryCutsceneTest, FeedingTheBabyHoldsTheBottleToItsMouth) {
    engine::PlayerPrefs::SetInt("Level", 4);
    ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
    engine.Frame(kStep);
    auto* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    // The two earlier steps are not played; their results are set by hand, here and by hiding
    // Step1.
    gm->textCount = 2;  // up to the baby's room and the milk fetched
    GameObject::Find("Levels/Level5/Step1")->SetActive(false);
    auto* bottle = GameObject::Find("PlayerItems");
    ASSERT_NE(bottle, nullptr);
    auto* milk = bottle->transform().Find("HandMilk");
    ASSERT_NE(milk, nullptr);
    milk->gameObject().SetActive(true);  // the pick-up brings the feeding step out
    auto* feed = GameObject::Find("Levels/Level5/Step3");
    ASSERT_NE(feed, nullptr);
    ASSERT_TRUE(feed->activeSelf());
    auto* t = feed->GetComponent<game::TriggerScene>();
    t->Entered(*gm->Player);
    gm->handIcon->GetComponent<engine::Button>()->Click();

    auto* anim = gm->Player->GetComponent<engine::Animator>();
    auto* hand = anim->GetBoneTransform(engine::HumanBodyBones::RightHand);
    ASSERT_NE(hand, nullptr);
    auto* mouth = GameObject::Find("Levels/Level5/BabyMouth");  // the spot the hand reaches for, marked in the level
    ASSERT_NE(mouth, nullptr);
    engine.RunFor(2.0f);
    EXPECT_TRUE(milk->gameObject().activeInHierarchy());
    EXPECT_LT(engine::Vector3::Distance(hand->position(), mouth->transform().position()), 0.2f);
    // The distance at two seconds is kept so that the later check is relative: a hand that came
    // within 0.15 has to end more than 0.35 away.
    const float reaching = engine::Vector3::Distance(hand->position(), mouth->transform().position());

    engine.RunFor(3.5f);
    EXPECT_GT(engine::Vector3::Distance(hand->position(), mouth->transform().position()), reaching + 0.2f)
        << "the hand lets go at the end";
    // Tests activeSelf because activeInHierarchy would also be false if only a parent had been
    // hidden.
    EXPECT_FALSE(milk->gameObject().activeSelf()) << "the bottle is put away";
    EXPECT_TRUE(gm->youWinPanel->activeSelf());
}

// The bed scenes lay the player on the mattress of the parents' bed, as the bed model has it: every bone over the
// mattress, just above its top (not up on the headboard), the head towards the headboard.
TEST_F(StoryCutsceneTest, TheBedScenesLayThePlayerOnTheMattress) {
    std::string error;
    const auto layout = scenes::HouseLayout::Read(error);
    ASSERT_TRUE(layout) << error;
    const scenes::HouseLayout::Placement* bed = nullptr;
    // The pointer refers into layout, which therefore has to outlive it. With several beds in the
    // list the last one is taken.
    for (const auto& p : layout->props)
        if (p.model == "DoubleBed") bed = &p;
    ASSERT_NE(bed, nullptr);

    // The mattress: the part of the model raised off the floor; the headboard: what stands above the mattress.
    engine::Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    // Holds one entry per triangle corner, so a vertex shared by several triangles appears several
    // times.
    std::vector<engine::Vector3> points;
    GameObject* model = nullptr;
    {
        engine::Engine::BuildScope scope(engine);
        model = engine::ModelLoader::Spawn((engine::Assets::Folder() / "models" / "props" / "DoubleBed.glb").string(),
                                           nullptr, &error);
        ASSERT_NE(model, nullptr) << error;
        // The sub-mesh whose lowest point is highest is taken as the mattress. With lowest points
        // 0, 0.3 and 0.1 in turn, the second replaces the first and the third is passed over.
        float raised = -1;
        for (auto* r : model->GetComponentsInChildren<engine::MeshRenderer>()) {
            const engine::Mesh& mesh = *r->mesh;
            for (int i = 0; i < mesh.subMeshCount(); ++i) {
                const engine::SubMesh sub = mesh.subMesh(i);
                // The box starts inside out, so the first corner sets both of its ends.
                engine::Vector3 a{1e9f, 1e9f, 1e9f}, b{-1e9f, -1e9f, -1e9f};
                for (uint32_t k = sub.indexStart; k < sub.indexStart + sub.indexCount; ++k) {
                    const engine::Vector3 v = r->transform().TransformPoint(mesh.vertices[mesh.triangles[k]]);
                    a = engine::Vector3::Min(a, v);
                    b = engine::Vector3::Max(b, v);
                    points.push_back(v);
                }
                if (a.y > raised) {
                    raised = a.y;
                    lo = a;
                    hi = b;
                }
            }
        }
    }
    // The bounds and points are copies and stay valid after the model is gone.
    engine.DestroyImmediate(model);  // once the scope has woken its components
    ASSERT_GT(lo.y, 0.1f) << "a mattress above the floor";
    float headboardZ = 0;
    int above = 0;
    for (const auto& v : points)
        if (v.y > hi.y + 0.1f) {
            headboardZ += v.z;
            ++above;
        }
    // Also guards the division below against a count of zero.
    ASSERT_GT(above, 0) << "a headboard above the mattress";
    headboardZ /= static_cast<float>(above);
    // Undoes the bed's placement: the position is subtracted first, then the yaw is turned back.
    // For a bed at (3, 0, 5), the world point (3, 0.6, 5) becomes (0, 0.6, 0) whatever the yaw.
    const engine::Quaternion toBed = engine::Quaternion::Euler(0, -bed->yaw, 0);
    auto onBed = [&](engine::Vector3 world) { return toBed * (world - bed->position); };

    struct BedCase {
        int level;
        const char* step;
    };
    // Each case loads the scene afresh, so objects are looked up again in every pass and none are
    // carried over.
    for (const BedCase c : {BedCase{0, "Step1"}, BedCase{18, "Step4"}, BedCase{19, "Step3"}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " " + c.step);
        engine::PlayerPrefs::SetInt("Level", c.level);
        ASSERT_TRUE(engine.LoadSceneNow("MainScene"));
        engine.Frame(kStep);
        auto* gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        auto* level = GameObject::Find("Levels/Level" + std::to_string(c.level + 1));
        ASSERT_NE(level, nullptr);
        auto* step = level->transform().Find(c.step);  // a later step, still hidden
        ASSERT_NE(step, nullptr);
        step->gameObject().SetActive(true);
        // Calls the step's function directly, without the entering and the click that the other
        // tests go through.
        step->gameObject().GetComponent<game::TriggerScene>()->triggerFunc();
        engine.RunFor(1.5f);
        auto* anim = gm->Player->GetComponent<engine::Animator>();
        ASSERT_EQ(anim->currentClip(), "Sleep");
        // Each bone is checked on its own, and the trace names the one that strays. With a
        // mattress top at 0.6, its height has to lie between 0.6 and 0.95.
        for (int b = 0; b < engine::kHumanBoneCount; ++b) {
            const auto bone = static_cast<engine::HumanBodyBones>(b);
            SCOPED_TRACE(engine::HumanoidRig::BoneName(bone));
            const engine::Vector3 p = onBed(anim->GetBoneTransform(bone)->position());
            EXPECT_GT(p.x, lo.x);
            EXPECT_LT(p.x, hi.x);
            EXPECT_GT(p.z, lo.z);
            EXPECT_LT(p.z, hi.z);
            EXPECT_GT(p.y, hi.y) << "above the mattress";
            EXPECT_LT(p.y, hi.y + 0.35f) << "lying on it, not floating over it";
        }
        // Only distances along the bed's z are compared, so the check works whichever end the
        // headboard is at.
        const float head = onBed(anim->GetBoneTransform(engine::HumanBodyBones::Head)->position()).z;
        const float feet = onBed(anim->GetBoneTransform(engine::HumanBodyBones::LeftFoot)->position()).z;
        EXPECT_LT(std::abs(head - headboardZ), std::abs(feet - headboardZ)) << "the head towards the headboard";
    }
}
