/*
 * Reads the three store addresses from JSON and accepts them only as a full set. LoadStoreLinks
 * fetches the document and ParseStoreLinks checks it, gathering faults in a DataReader that is
 * asked once at the end.
 */
#include "scenes/StoreLinks.h"

#include <nlohmann/json.hpp>

#include "engine/io/app/AppServices.h"
#include "scenes/DataReader.h"
#include "scenes/SceneData.h"

namespace scenes {

std::optional<StoreLinks> ParseStoreLinks(const nlohmann::json& doc, std::string& error) {
    DataReader in(kStoreLinksFile);
    const DataNode root = in.Root(doc);
    StoreLinks links;
    struct Entry {
        const char* key;
        std::string* target;
    };
    // Pairs each key with the field it fills; the pointers aim into `links`, which must outlive
    // the table.
    const Entry entries[] = {{"storePage", &links.storePage},
                             {"publisherPage", &links.publisherPage},
                             {"promotedGamePage", &links.promotedGamePage}};
    // The result is not tested here, since a fault stays in the reader until the ok() check after
    // the loop.
    in.Object(root, "an object of store addresses");
    for (const auto& [key, target] : entries) {
        const DataNode url = in.Field(root, key);
        // Only a web page is handed to the system's opener: a file or app address in the data never runs.
        if (in.Text(url, *target, "an http(s) address") && !engine::AppServices::IsOpenableUrl(*target))
            in.Fail(url, "an http(s) address");
    }
    if (!in.ok()) {
        error = in.error();
        return std::nullopt;
    }
    return links;
}

std::optional<StoreLinks> LoadStoreLinks(std::string& error) {
    auto doc = ReadDataFile(kStoreLinksFile, error);
    if (!doc) return std::nullopt;
    return ParseStoreLinks(*doc, error);
}

}  // namespace scenes
