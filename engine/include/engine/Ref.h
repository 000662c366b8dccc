#pragma once
// Reference counting with an autorelease pool.
//
// A new object starts with one reference owned by its creator. `create()`
// functions hand back autoreleased objects: the pool drops that reference after
// the current frame unless someone retained the object (adding a node as a child
// retains it). Deleting happens exactly when the count reaches zero.
#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() {
        assert(m_refCount > 0 && "retain on a dead object");
        ++m_refCount;
    }
    // Deletes the object when the last reference goes.
    void release() {
        assert(m_refCount > 0 && "release on a dead object");
        if (m_refCount == 0) return;
        if (--m_refCount == 0) delete this;
    }
    // Hands one reference to the pool, which releases it when it drains.
    Ref* autorelease();
    unsigned referenceCount() const { return m_refCount; }

    // Objects alive right now (all kinds); tests use it to catch leaks.
    static size_t liveCount();

protected:
    Ref();

private:
    unsigned m_refCount = 1;
};

// Releases every object handed to it, once per frame (the director drains it).
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object);
    // Objects autoreleased while draining are released in the same drain.
    void drain();
    size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
};

// Owning smart pointer for engine internals: retains on copy, releases on reset.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : m_p(p) { if (m_p) m_p->retain(); }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
    RefPtr(RefPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~RefPtr() { if (m_p) m_p->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(m_p, o.m_p); return *this; }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset(T* p = nullptr) { *this = RefPtr(p); }
    bool operator==(const RefPtr& o) const { return m_p == o.m_p; }
    bool operator!=(const RefPtr& o) const { return m_p != o.m_p; }

private:
    T* m_p = nullptr;
};

}  // namespace engine
