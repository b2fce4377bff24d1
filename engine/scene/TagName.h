#pragma once
#include <iosfwd>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

// An object's tag. It reads like a string, and assigning it tells the engine, which keeps objects indexed by tag
// so that a search by tag reads only the objects that carry it.
class TagName {
public:
    explicit TagName(GameObject& owner) : owner_(owner) {}
    TagName(const TagName&) = delete;

    TagName& operator=(std::string value);
    // Copies the text only; the owner stays.
    TagName& operator=(const TagName& other) { return *this = other.value_; }

    const std::string& str() const { return value_; }
    operator const std::string&() const { return value_; }
    bool empty() const { return value_.empty(); }

    friend bool operator==(const TagName& a, std::string_view b) { return a.value_ == b; }
    friend bool operator==(const TagName& a, const TagName& b) { return a.value_ == b.value_; }
    friend std::ostream& operator<<(std::ostream& os, const TagName& t);

private:
    GameObject& owner_;
    std::string value_ = "Untagged";
};

}  // namespace engine
