// Object and Ref: the life token every scene object and component carries, and the handle that the
// rest of the code keeps instead of a pointer; a Ref reads as null once its object is destroyed.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>

namespace platform {

struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : life(std::make_shared<LifeToken>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life->alive = false; }

    const std::shared_ptr<LifeToken>& lifeToken() const { return life; }
    // True once Destroy was asked for; the object itself goes at the end of the frame.
    bool IsDestroying() const { return destroying; }

protected:
    friend class World;
    std::shared_ptr<LifeToken> life;
    bool destroying = false;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr(object), life(object ? object->lifeToken() : nullptr) {}
    Ref(T& object) : Ref(&object) {}
    template <typename U>
    Ref(const Ref<U>& other) : ptr(other.get()), life(other.get() ? other.get()->lifeToken() : nullptr) {}

    T* get() const { return life && life->alive ? ptr : nullptr; }
    T* operator->() const
    {
        T* p = get();
        assert(p && "Ref used after its object was destroyed");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* ptr = nullptr;
    std::shared_ptr<LifeToken> life;
};

} // namespace platform
