// A glTF model loaded and turned: ModelLoader reads the file once (a second load would share its meshes and
// pictures), Instantiate places it as objects, and a small component turns it.
//   example_gltf_model [model.glb]   (the shipped test model by default)
#include <cstring>
#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/io/model/ModelLoader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "examples/ExampleRunner.h"

using namespace engine;

namespace {

std::string modelPath = std::string(DV_SOURCE_DIR) + "/assets/models/lantern.glb";

class Turn : public Component {
    DV_COMPONENT(Turn)
public:
    float degreesPerSecond = 40;
    void Update() override { transform().Rotate(Vector3::up(), degreesPerSecond * Time::deltaTime(), Space::World); }
};

void Build() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 1.2f, -3});
    cam->transform().LookAt({0, 0.5f, 0});
    cam->AddComponent<Camera>()->backgroundColor = {0.2f, 0.22f, 0.28f, 1};
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Quaternion::Euler(40, 20, 0));
    sun->AddComponent<Light>();

    std::string error;
    GameObject* model = ModelLoader::Spawn(modelPath, nullptr, &error);
    if (!model) return;  // the loader has said why, once
    model->AddComponent<Turn>();
}

}  // namespace

int main(int argc, char** argv) {
    // a model named on the command line instead of the shipped one
    if (argc > 1 && argv[argc - 1][0] != '-' && (argc < 3 || std::strncmp(argv[argc - 2], "--", 2) != 0)) {
        modelPath = argv[argc - 1];
        --argc;
    }
    if (!std::filesystem::exists(modelPath)) {
        Debug::LogError("example: no model at " + modelPath);
        return 1;
    }
    return examples::Run(argc, argv, "glTF model", Build);
}
