#pragma once
// A move-only owner of one handle that an owning object hands out and takes back: a registry
// key, a loaded library. It gives the handle back exactly once, when it ends or is reset,
// unless it was told to forget it.

#include <utility>

namespace kestrove::common {

// `Release` is a type whose `operator()(Owner&, Handle)` gives a handle back to its owner.
template <typename Owner, typename Handle, typename Release>
class OwnedHandle {
  public:
    OwnedHandle() = default;
    OwnedHandle(Owner& owner, Handle handle) : owner(&owner), handle(handle) {}
    ~OwnedHandle() { Reset(); }
    OwnedHandle(OwnedHandle&& other) noexcept
        : owner(std::exchange(other.owner, nullptr)),
          handle(std::exchange(other.handle, Handle{})) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            owner = std::exchange(other.owner, nullptr);
            handle = std::exchange(other.handle, Handle{});
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    bool Holds() const { return owner != nullptr; }
    Handle Get() const { return handle; }
    Owner* OwnerOf() const { return owner; }

    // Gives the handle back now; afterwards this holds nothing.
    void Reset() {
        if (owner != nullptr)
            Release{}(*std::exchange(owner, nullptr), std::exchange(handle, Handle{}));
    }
    // Forgets the handle without giving it back.
    void Forget() {
        owner = nullptr;
        handle = Handle{};
    }

  private:
    Owner* owner = nullptr;
    Handle handle{};
};

}  // namespace kestrove::common
