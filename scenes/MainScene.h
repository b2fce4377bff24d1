#pragma once

namespace scenes {

// "MainScene", the story mode: the family home from scenes/data/house.json and the twenty levels of
// scenes/data/story_levels.json in it.
void BuildMainScene();

}  // namespace scenes
