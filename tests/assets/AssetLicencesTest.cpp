// Every shipped asset is named in assets/LICENSES.md with its origin and licence, so nothing of unknown terms ships.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/io/app/Assets.h"

namespace {

namespace fs = std::filesystem;

// The files the first column of the table names: "dir/a.png, b.png" names dir/a.png and dir/b.png.
std::set<std::string> NamedFiles(std::istream& in) {
    std::set<std::string> named;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("| ", 0) != 0) continue;
        const std::string cell = line.substr(2, line.find(" |", 2) - 2);
        std::string folder;
        std::istringstream items(cell);
        std::string item;
        while (std::getline(items, item, ',')) {
            item.erase(0, item.find_first_not_of(' '));
            item.erase(item.find_last_not_of(' ') + 1);
            if (const auto slash = item.rfind('/'); slash != std::string::npos)
                folder = item.substr(0, slash + 1);
            else
                item = folder + item;
            named.insert(item);
        }
    }
    return named;
}

TEST(AssetLicences, EveryAssetFileIsNamedInTheLicenceList) {
    const fs::path root = engine::Assets::Folder();
    std::ifstream list(root / "LICENSES.md");
    ASSERT_TRUE(list) << "no LICENSES.md in " << root;
    const auto named = NamedFiles(list);
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string rel = fs::relative(entry.path(), root).generic_string();
        if (rel == "LICENSES.md" || rel.find("LICENSE") != std::string::npos) continue;  // the terms themselves
        ++files;
        EXPECT_TRUE(named.count(rel)) << rel << " is not named in assets/LICENSES.md";
    }
    EXPECT_GT(files, 0);
}

}  // namespace
