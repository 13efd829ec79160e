// The common base of the simulation's named records (towns, road nodes,
// rooms, modules, roads, players): one name, which may be absent. An absent
// name and an empty one are the same thing: neither is ever matched by a
// lookup by name.
#pragma once

#include <string>

class NamedObject {
public:
    NamedObject() = default;
    explicit NamedObject(const char* text) { setName(text); }

    // Null leaves the name empty.
    void setName(const char* text) { name_.assign(text ? text : ""); }
    void setName(std::string text) { name_ = std::move(text); }
    const std::string& name() const { return name_; }
    bool hasName() const { return !name_.empty(); }
    // The name's text, or null when there is none (what the game's
    // accessors hand out).
    const char* nameOrNull() const { return name_.empty() ? nullptr : name_.c_str(); }

private:
    std::string name_;
};
