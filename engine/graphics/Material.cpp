/*
 * Keeps one shared material per name for the process, so a change made through one holder shows to
 * all.
 */
#include "engine/graphics/Material.h"

#include <mutex>

namespace engine {

std::shared_ptr<Material> Material::Load(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Material>> library;
    std::lock_guard lock(mutex);
    auto& m = library[name];
    if (!m) m = Create(name);
    return m;
}

}  // namespace engine
