/*
 * Keeps pictures as PNG files named by a hash of their pixels, with a JSON list in the preferences
 * that ties names to files. Remember hashes a picture and looks for it in the list; if it is new,
 * it picks a free name, writes both files and then the list. Entries, Picture and IsRemembered
 * read the list afresh on each call, while Thumbnail works from an entry it is given. ReadList
 * checks the form of each entry before its file name can become part of a path.
 */
#include "scenes/PlayerPictures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Debug.h"
#include "engine/io/app/AppData.h"
#include "engine/io/app/FileBytes.h"
#include "engine/io/image/ImageCodec.h"
#include "engine/prefs/PlayerPrefs.h"

namespace scenes {

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;
using nlohmann::json;

// Larger than any picture we write: the cut's 2048-pixel side at four bytes a pixel, uncompressed.
constexpr uint64_t kLargestFile = 64ull << 20;

fs::path Folder() {
    return engine::AppData::Folder() / PlayerPictures::FolderName();
}

// The list's copy sits beside the picture.
std::string ThumbnailFile(const std::string& file) {
    // Cuts off the four characters of ".png", so "0123456789abcdef.png" gives
    // "0123456789abcdef_list.png". The name must have passed IsOurFile or come from FileOf.
    return file.substr(0, file.size() - 4) + "_list.png";
}

// Only names we made: the list is outside input and must never reach a path of its own choosing.
bool IsOurFile(const std::string& file) {
    // The length is tested first, so that position 16 exists for the comparison. Upper case digits
    // are refused because FileOf writes lower case.
    if (file.size() != 20 || file.compare(16, 4, ".png") != 0) return false;
    return std::all_of(file.begin(), file.begin() + 16,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The same pixels give the same file, so a picture given twice is kept once.
std::string FileOf(const engine::Texture& t) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint8_t b) {
        h ^= b;
        h *= 1099511628211ull;
    };
    // The size goes in before the pixels, so a 2 by 8 and a 4 by 4 picture with the same run of
    // pixels differ. Shifting out the low byte first makes the result independent of the machine's
    // byte order.
    for (int v : {t.width(), t.height()})
        for (int i = 0; i < 4; ++i) mix(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    for (const auto& c : t.data()) {
        mix(c.r);
        mix(c.g);
        mix(c.b);
        mix(c.a);
    }
    // Sixteen digits and the terminating zero. The format pads with leading zeros, which keeps the
    // name at the fixed length IsOurFile demands.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return std::string(out) + ".png";
}

// The entries as stored, each checked for its form only; a bad one is reported and left out.
std::vector<PlayerPictures::Entry> ReadList() {
    std::vector<PlayerPictures::Entry> out;
    if (!PlayerPrefs::HasKey(PlayerPictures::kKey)) return out;
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // array and so ends in the warning below.
    const json list = json::parse(PlayerPrefs::GetString(PlayerPictures::kKey), nullptr, false);
    if (!list.is_array()) {
        engine::Debug::LogWarning(std::string("The list of the player's pictures (\"") + PlayerPictures::kKey +
                                  "\") is not a list; no picture of the player's is offered.");
        return out;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        // The order matters: indexing a const object by a missing key is undefined, and get throws
        // on a value that is not a string, so contains and is_string come first.
        const bool ok = e.is_object() && e.contains("name") && e["name"].is_string() &&
                        !e["name"].get<std::string>().empty() && e.contains("file") && e["file"].is_string() &&
                        IsOurFile(e["file"].get<std::string>());
        if (!ok) {
            engine::Debug::LogWarning("The player's picture number " + std::to_string(i + 1) +
                                      " was skipped: expected a name and a picture file of the game's, found " +
                                      e.dump().substr(0, 120));
            continue;
        }
        out.push_back({e["name"].get<std::string>(), e["file"].get<std::string>()});
    }
    return out;
}

// Keeps the order of the entries, oldest first, which Remember relies on when it drops from the
// front.
void WriteList(const std::vector<PlayerPictures::Entry>& entries) {
    json list = json::array();
    for (const auto& e : entries) list.push_back({{"name", e.name}, {"file", e.file}});
    PlayerPrefs::SetString(PlayerPictures::kKey, list.dump());
}

// Written beside and then moved over, so that a picture is never half there.
bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& why) {
    std::error_code ec;
    // A failure here is not tested on its own: without the folder the stream below cannot open,
    // and its state reports it.
    fs::create_directories(path.parent_path(), ec);
    const fs::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.good()) {
            why = "it could not be written";
            fs::remove(part, ec);
            return false;
        }
    }
    // The block above has closed the stream by now; Windows would refuse to move a file still open
    // for writing. A file already at the target is replaced.
    fs::rename(part, path, ec);
    if (ec) {
        // Taken before the cleanup, which reuses ec and would overwrite the reason.
        why = ec.message();
        fs::remove(part, ec);
        return false;
    }
    return true;
}

std::shared_ptr<engine::Texture> ReadPicture(const fs::path& path, std::string& why) {
    auto bytes = engine::FileBytes::Read(path, kLargestFile, why);
    if (!bytes) return nullptr;
    auto decoded = engine::ImageCodec::DecodeAny(*bytes);
    if (!decoded) why = decoded.error;
    return decoded.texture;
}

}  // namespace

std::string PlayerPictures::Remember(const engine::Texture& picture, const std::vector<std::string>& taken) {
    const std::string own = picture.name.empty() ? "picture" : picture.name;
    auto entries = ReadList();
    const std::string file = FileOf(picture);
    // Content decides before names do: a known picture returns here, with nothing written and its
    // present name ignored.
    for (const auto& e : entries)
        if (e.file == file) return e.name;

    std::string name = own;
    auto used = [&](const std::string& n) {
        return std::find(taken.begin(), taken.end(), n) != taken.end() ||
               std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == n; });
    };
    // With "cat" among the taken names and "cat 2" among the entries, the loop stops at "cat 3".
    for (int n = 2; used(name); ++n) name = own + " " + std::to_string(n);

    std::string why;
    const auto png = engine::ImageCodec::EncodePng(picture);
    // Each step runs only if the one before succeeded; otherwise an empty result takes its place,
    // and the first failure in the chain supplies the reason below.
    auto small = png.ok() ? engine::ImageCodec::DecodeAny(png.bytes, engine::DecodeOptions{kThumbnailSide})
                          : engine::ImageDecodeResult{};
    const auto smallPng = small ? engine::ImageCodec::EncodePng(*small.texture) : engine::ImageEncodeResult{};
    if (!png.ok() || !small || !smallPng.ok()) {
        why = !png.ok() ? png.error : !small ? small.error : smallPng.error;
    } else if (WriteFile(Folder() / file, png.bytes, why) &&
               WriteFile(Folder() / ThumbnailFile(file), smallPng.bytes, why)) {
        // The entry is added only after both files are written, so the list does not name a
        // picture that failed to reach the disk.
        entries.push_back({name, file});
        // The new entry is already counted: with 24 kept, the next makes 25 and the front one
        // goes. The loop also shortens a stored list that was longer still. A file that cannot be
        // deleted does not keep its entry alive.
        while (entries.size() > kMost) {
            std::error_code ec;
            fs::remove(Folder() / entries.front().file, ec);
            fs::remove(Folder() / ThumbnailFile(entries.front().file), ec);
            entries.erase(entries.begin());
        }
        // Stores what ReadList accepted plus the new entry, so malformed entries vanish from the
        // preference at this point.
        WriteList(entries);
        return name;
    }
    engine::Debug::LogWarning("The picture \"" + own + "\" could not be kept for the list of saved puzzles (" + why +
                              "); it is played all the same.");
    return own;
}

std::vector<PlayerPictures::Entry> PlayerPictures::Entries() {
    std::vector<Entry> out;
    for (auto& e : ReadList()) {
        std::error_code ec;
        // Looks only for the presence of both files; whether they decode shows later, in Thumbnail
        // or Picture. An error while looking counts as absence. The skipped entry stays in the
        // preference, since nothing is written here.
        if (!fs::is_regular_file(Folder() / e.file, ec) || !fs::is_regular_file(Folder() / ThumbnailFile(e.file), ec)) {
            engine::Debug::LogWarning("The player's picture \"" + e.name + "\" was skipped: its file is gone.");
            continue;
        }
        out.push_back(std::move(e));
    }
    return out;
}

std::shared_ptr<engine::Texture> PlayerPictures::Thumbnail(const Entry& entry) {
    std::string why;
    auto t = ReadPicture(Folder() / ThumbnailFile(entry.file), why);
    if (!t) {
        engine::Debug::LogWarning("The player's picture \"" + entry.name + "\" was skipped: " + why);
        return nullptr;
    }
    t->name = entry.name;
    return t;
}

std::shared_ptr<engine::Texture> PlayerPictures::Picture(const std::string& name, std::string& error) {
    for (const auto& e : ReadList()) {
        // Should a stored list hold a name twice, the first entry wins.
        if (e.name != name) continue;
        std::string why;
        auto t = ReadPicture(Folder() / e.file, why);
        if (!t) {
            error = "the player's picture \"" + name + "\" cannot be read: " + why;
            return nullptr;
        }
        // The file is called by its hash, so the name has to come from the entry.
        t->name = name;
        return t;
    }
    error = "there is no picture of the player's named \"" + name + "\"";
    return nullptr;
}

// Asks the list alone, not the disk, so Picture can still fail for a name that is remembered.
bool PlayerPictures::IsRemembered(const std::string& name) {
    const auto list = ReadList();
    return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.name == name; });
}

}  // namespace scenes
