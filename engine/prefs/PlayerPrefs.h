#pragma once
#include <string>

#include "engine/prefs/PrefsStore.h"

namespace engine {

// The game's view of the preference store of the running engine (Engine::prefs()).
class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    // The setters return whether the write is committed. One that is not is still kept for the run; the store
    // logs why and SaveProblem() says so until writes work again.
    static bool SetInt(const std::string& key, int value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static bool DeleteKey(const std::string& key);
    static bool DeleteAll();
    static void Save();
    // Empty while progress is saved; otherwise why it is not, in plain words (for the notice on screen).
    static std::string SaveProblem();
};

// The store PlayerPrefs talks to: the running engine's (Engine::current().prefs()); without an engine, the one
// given to SetCurrentPrefs (nullptr clears it); without either, a temporary in-memory store, and the log says so once.
PrefsStore& CurrentPrefs();
void SetCurrentPrefs(PrefsStore* store);
// The running engine binds its store here (the prefs room knows no engine); returns the store bound before.
PrefsStore* BindEnginePrefs(PrefsStore* store);

}  // namespace engine
