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
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();
};

// The store PlayerPrefs talks to: the running engine's (Engine::current().prefs()); without an engine, the one
// given to SetCurrentPrefs (nullptr clears it); without either, a temporary in-memory store, and the log says so once.
PrefsStore& CurrentPrefs();
void SetCurrentPrefs(PrefsStore* store);
// The running engine binds its store here (the prefs room knows no engine); returns the store bound before.
PrefsStore* BindEnginePrefs(PrefsStore* store);

}  // namespace engine
