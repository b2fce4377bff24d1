#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Texture.h"

namespace scenes {

// The pictures the player cut puzzles from (from a location or a dropped file). Each is kept in the data folder as
// cut, with a small copy for the create panel's list, so that the puzzles saved from it come back in the list after
// a restart even when the file has moved or the address is gone. The list itself is the preference "PlayerPictures":
// a JSON array of {"name", "file"} in the order the pictures were first cut.
class PlayerPictures {
public:
    static constexpr const char* kKey = "PlayerPictures";
    // The oldest picture is forgotten (its files deleted) when one more would pass this many.
    static constexpr size_t kMost = 24;
    // The longer side of the list's copy, in pixels.
    static constexpr int kThumbnailSide = 160;

    struct Entry {
        std::string name;
        std::string file;  // within the folder: 16 hexadecimal digits + ".png"
    };

    // Keeps `picture` and returns the name it is kept under, which its puzzles are named after: its own, unless a
    // bundled picture (`taken`) or a different remembered picture has that name, then the name + " 2", " 3"... The
    // same pixels again are the same picture, under the name they were first kept under. Nothing is kept (and the
    // picture's own name comes back) when it cannot be written: logged, and the puzzle is still played.
    static std::string Remember(const engine::Texture& picture, const std::vector<std::string>& taken);
    // The remembered pictures whose entries hold; an entry that does not (not a name and a file of ours, a file
    // that is gone or no picture) is skipped with a warning.
    static std::vector<Entry> Entries();
    // The list's copy of a remembered picture, named as the picture; none (logged) when it cannot be read.
    static std::shared_ptr<engine::Texture> Thumbnail(const Entry& entry);
    // The picture itself as it was cut, named as remembered; none, with `error` set, when it cannot be read.
    static std::shared_ptr<engine::Texture> Picture(const std::string& name, std::string& error);
    static bool IsRemembered(const std::string& name);

    // Where the files are: a folder in the data folder.
    static std::string FolderName() { return "pictures"; }
};

}  // namespace scenes
