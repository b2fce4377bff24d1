#include "scenes/StoreLinks.h"

#include <nlohmann/json.hpp>

#include "engine/io/app/AppServices.h"
#include "scenes/SceneData.h"

namespace scenes {

namespace {
const char* TypeName(const nlohmann::json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "true or false";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a text";
    if (j.is_array()) return "a list";
    return "an object";
}
}  // namespace

std::optional<StoreLinks> ParseStoreLinks(const nlohmann::json& doc, const std::string& fileLabel, std::string& error) {
    if (!doc.is_object()) {
        error = fileLabel + ": at the top: expected an object of store addresses, found " + TypeName(doc);
        return std::nullopt;
    }
    StoreLinks links;
    struct Entry {
        const char* key;
        std::string* target;
    };
    const Entry entries[] = {{"storePage", &links.storePage},
                             {"publisherPage", &links.publisherPage},
                             {"promotedGamePage", &links.promotedGamePage}};
    for (const auto& [key, target] : entries) {
        const std::string place = fileLabel + ": at \"" + key + "\": ";
        auto it = doc.find(key);
        if (it == doc.end()) {
            error = place + "expected an http(s) address, found nothing";
            return std::nullopt;
        }
        if (!it->is_string()) {
            error = place + "expected an http(s) address as a text, found " + TypeName(*it);
            return std::nullopt;
        }
        const std::string url = it->get<std::string>();
        if (!engine::AppServices::IsOpenableUrl(url)) {
            error = place + "expected an http(s) address, found " + it->dump();
            return std::nullopt;
        }
        *target = url;
    }
    return links;
}

std::optional<StoreLinks> LoadStoreLinks(std::string& error) {
    auto doc = ReadDataFile(kStoreLinksFile, error);
    if (!doc) return std::nullopt;
    return ParseStoreLinks(*doc, DataFileLabel(kStoreLinksFile), error);
}

}  // namespace scenes
