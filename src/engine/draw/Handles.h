#pragma once
// Names for the things a device keeps on its side (meshes and pictures): a number given when the
// thing is made, never given again. A copy is a new thing and gets a new number; a move hands the
// number over and gives the moved-from thing a new one, so no two live things share a number.
#include <cstdint>

namespace rt {

class ResourceId {
public:
    ResourceId() : value_(Next()) {}
    ResourceId(const ResourceId&) : value_(Next()) {}
    ResourceId(ResourceId&& other) noexcept : value_(other.value_) { other.value_ = Next(); }
    ResourceId& operator=(const ResourceId& other) {
        if (this != &other) value_ = Next();
        return *this;
    }
    ResourceId& operator=(ResourceId&& other) noexcept {
        if (this != &other) {
            value_ = other.value_;
            other.value_ = Next();
        }
        return *this;
    }
    uint64_t value() const { return value_; }

private:
    static uint64_t Next();
    uint64_t value_;
};

}  // namespace rt
