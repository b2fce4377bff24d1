#pragma once
// What the game remembers between runs, and the two flags that carry a decision from one scene to the next.
//
// There is no save file and no cache: every reader asks the preference store (engine::PlayerPrefs) at the moment
// it needs a value and every writer writes at once, with the literal key below. No helper wraps the store, so a
// grep for a key finds every reader and writer. Absent keys read as 0, 0.0 or "".
//
// Fixed keys
//   "Level"                 int     story level (0..19) last chosen in level selection; the menu writes it just
//                                   before loading "Loading", the story level scene reads it.
//   "LevelCompleted"        int     story progress: highest unlocked story level, 0..19.
//   "LevelPuzzle"           int     puzzle level (0..19) last chosen.
//   "LevelCompletedPuzzle"  int     puzzle progress, same rule as "LevelCompleted".
//   "Cash"                  int     coin balance; every writer reads, adds or subtracts, and writes back.
//   "Audio"                 string  "OFF" mutes all game audio; anything else, "" included, is sound on.
//   "Mode"                  string  "Story" or "Puzzle"; the loading screen picks the level scene by it.
//   "ShirtSelected"         int     index of the worn shirt.
//   "HairSelected"          int     index of the worn hair style.
//   "HatSelected"           int     index of the worn hat; shown only while "Hat" + index is 1.
//   "MusicPlayer"           int     puzzle-screen music, 1 on / 0 off; read only when the key exists.
//   "SoundPlayer"           int     puzzle-screen sound effects, same rule.
//   "StripHintSeen"         int     1 once the player has taken a piece out of the strip of loose pieces or put
//                                   one back; the strip's one-line hint shows until then.
//
// Keys built at run time (N in decimal, no leading zeros; P the puzzle's object name, for a generated puzzle
// "Puzzle_" + picture name + "_" + columns + "x" + rows)
//   "Shirt" + N, "Hair" + N, "Hat" + N   int     1 = owned. "Shirt0" and "Hair0" are set at every shop start.
//   P                                    string  which pieces are placed.
//   P + "_Positions"                     string  positions and turns of the pieces the player has moved.
//   P + "_timer"                         float   remaining puzzle time; absent: the full time limit.
//   P + "_elapsedTime"                   float   seconds already played.
//   P + "_hints"                         int     remaining hints; nothing writes it.
//   P + "_X", P + "_Y"                   int     columns and rows of a generated puzzle.
//
// Progress unlock, in both modes: on a win of level L, if L equals the stored progress and L < 19, the progress
// becomes L + 1; the comparison reads the store afresh.
//
// In-memory flags (process lifetime, false at launch, each with a reset for tests)
//   GameManager::next                   set by the story next-level button; the next main-menu start clears it.
//   GameManagerPuzzle::nextPuzzleNew    set by the puzzle win panel's next button.
//
// The ad, notification and minimap services keep entries of their own in the same store; the game never touches
// them.
