// Physics: the registry of colliders and bodies, the per-frame contact pass (sort and sweep along
// the course's depth axis) and ray casts.
#include "platform/physics/Physics.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

struct Contact {
    uint64_t id = 0;
    Collider* a = nullptr; // a < b, so a pair has one spelling
    Collider* b = nullptr;
    Ref<Collider> refA, refB;
    Ref<GameObject> bodyA, bodyB;      // the body objects told besides the colliders' own objects
    bool toldA = false, toldB = false; // enter delivered to that side, so exit is owed
    bool seen = false;
};

struct Entry {
    Collider* collider;
    Bounds bounds;
    Rigidbody* body;
};

struct PhysicsState {
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    std::vector<Contact> contacts;
    std::vector<Entry> entries; // reused between steps
    uint64_t nextContact = 0;
    uint64_t stamp = 0;
};

PhysicsState& P()
{
    static PhysicsState s;
    return s;
}

bool takesPart(const Collider& c)
{
    return c.isActiveAndEnabled() && !c.gameObject().IsDestroying();
}

// Every behaviour of the collider's object and of its body's object, other than on objects going away.
void tell(Collider& self, GameObject* body, Collider& other, bool enter)
{
    auto deliver = [&](GameObject& g) {
        if (g.IsDestroying())
            return;
        for (Behaviour* b : g.GetComponents<Behaviour>()) {
            if (b->IsDestroying() || dynamic_cast<Collider*>(b))
                continue;
            if (enter)
                b->OnTriggerEnter(other);
            else
                b->OnTriggerExit(other);
        }
    };
    GameObject& own = self.gameObject();
    deliver(own);
    if (body && body != &own)
        deliver(*body);
}

void tellExit(const Contact& c)
{
    Collider* a = c.refA.get();
    Collider* b = c.refB.get();
    if (!a || !b)
        return;
    if (c.toldA)
        tell(*a, c.bodyA.get(), *b, false);
    if (c.toldB && c.refA && c.refB)
        tell(*b, c.bodyB.get(), *a, false);
}

Contact* findContact(uint64_t id)
{
    for (Contact& c : P().contacts)
        if (c.id == id)
            return &c;
    return nullptr;
}

} // namespace

GameObject* RaycastHit::gameObject() const
{
    return collider ? &collider->gameObject() : nullptr;
}

void Physics::added(Collider* collider)
{
    P().colliders.push_back(collider);
}

void Physics::removed(Collider* collider)
{
    PhysicsState& s = P();
    std::erase(s.colliders, collider);
    // Contacts end through OnDisable before a collider goes; whatever is left goes quietly.
    std::erase_if(s.contacts, [&](const Contact& c) { return c.a == collider || c.b == collider; });
}

void Physics::added(Rigidbody* body)
{
    P().bodies.push_back(body);
}

void Physics::removed(Rigidbody* body)
{
    std::erase(P().bodies, body);
}

void Physics::endContacts(Collider* collider)
{
    PhysicsState& s = P();
    std::vector<Contact> ending;
    std::erase_if(s.contacts, [&](const Contact& c) {
        if (c.a != collider && c.b != collider)
            return false;
        ending.push_back(c);
        return true;
    });
    for (const Contact& c : ending)
        tellExit(c);
}

void Physics::Step()
{
    PhysicsState& s = P();
    const uint64_t stamp = ++s.stamp;

    // Which colliders belong to a body: the nearest Rigidbody at or above them.
    for (Rigidbody* rb : s.bodies) {
        GameObject& g = rb->gameObject();
        if (rb->IsDestroying() || g.IsDestroying() || !g.activeInHierarchy())
            continue;
        for (Collider* c : g.GetComponentsInChildren<Collider>()) {
            if (c->gameObject().GetComponentInParent<Rigidbody>() != rb)
                continue;
            c->stepBody = rb;
            c->stepStamp = stamp;
        }
    }

    std::vector<Entry>& entries = s.entries;
    entries.clear();
    float longest = 0;
    for (Collider* c : s.colliders) {
        if (!takesPart(*c))
            continue;
        Entry e{c, c->bounds(), c->stepStamp == stamp ? c->stepBody : nullptr};
        longest = std::max(longest, e.bounds.max.z - e.bounds.min.z);
        entries.push_back(e);
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& x, const Entry& y) { return x.bounds.min.z < y.bounds.min.z; });

    for (Contact& c : s.contacts)
        c.seen = false;
    std::vector<Contact> starting;
    auto byMinZ = [](const Entry& e, float z) { return e.bounds.min.z < z; };
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& body = entries[i];
        if (!body.body)
            continue;
        // Only colliders whose near end lies within one longest collider of this one can reach it.
        auto first = std::lower_bound(entries.begin(), entries.end(), body.bounds.min.z - longest, byMinZ);
        for (auto it = first; it != entries.end() && it->bounds.min.z <= body.bounds.max.z; ++it) {
            const Entry& other = *it;
            if (other.collider == body.collider || other.body == body.body)
                continue;
            // A pair of two bodies is met from both sides; take it from the earlier one only.
            if (other.body && static_cast<size_t>(it - entries.begin()) < i)
                continue;
            if (!body.collider->isTrigger && !other.collider->isTrigger)
                continue;
            if (!body.bounds.Intersects(other.bounds) || !body.collider->Overlaps(*other.collider))
                continue;
            Collider* a = std::min(body.collider, other.collider);
            Collider* b = std::max(body.collider, other.collider);
            auto known = std::find_if(s.contacts.begin(), s.contacts.end(),
                                      [&](const Contact& c) { return c.a == a && c.b == b; });
            if (known != s.contacts.end()) {
                known->seen = true;
                continue;
            }
            Contact c;
            c.a = a;
            c.b = b;
            c.refA = Ref<Collider>(a);
            c.refB = Ref<Collider>(b);
            Rigidbody* ra = a == body.collider ? body.body : other.body;
            Rigidbody* rbb = b == body.collider ? body.body : other.body;
            c.bodyA = Ref<GameObject>(ra ? &ra->gameObject() : nullptr);
            c.bodyB = Ref<GameObject>(rbb ? &rbb->gameObject() : nullptr);
            starting.push_back(c);
        }
    }

    // Exits first: pairs no longer overlapping leave the list before anyone is told.
    std::vector<Contact> ending;
    std::erase_if(s.contacts, [&](const Contact& c) {
        if (c.seen)
            return false;
        ending.push_back(c);
        return true;
    });
    for (const Contact& c : ending)
        tellExit(c);

    std::vector<uint64_t> ids;
    for (Contact& c : starting) {
        c.id = ++s.nextContact;
        c.seen = true;
        ids.push_back(c.id);
        s.contacts.push_back(c);
    }
    // A callback may disable either side; a pair ended meanwhile is told no more.
    for (uint64_t id : ids) {
        Contact* c = findContact(id);
        if (!c || !c->refA || !c->refB)
            continue;
        c->toldA = true;
        Collider* a = c->a;
        Collider* b = c->b;
        GameObject* bodyA = c->bodyA.get();
        GameObject* bodyB = c->bodyB.get();
        tell(*a, bodyA, *b, true);
        c = findContact(id);
        if (!c || !c->refA || !c->refB)
            continue;
        c->toldB = true;
        tell(*b, bodyB, *a, true);
    }
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
                      bool hitTriggers)
{
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance >= 0))
        return false;
    const Vector3 dir = direction / length;
    bool found = false;
    for (Collider* c : P().colliders) {
        if (!takesPart(*c) || (c->isTrigger && !hitTriggers))
            continue;
        float d = 0;
        Vector3 n;
        if (!c->Raycast(origin, dir, found ? hit.distance : maxDistance, d, n))
            continue;
        if (found && d >= hit.distance)
            continue;
        found = true;
        hit.distance = d;
        hit.normal = n;
        hit.point = origin + dir * d;
        hit.collider = c;
    }
    return found;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance)
{
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, hit);
}

int Physics::ContactCount()
{
    return static_cast<int>(P().contacts.size());
}

int Physics::ColliderCount()
{
    return static_cast<int>(P().colliders.size());
}

void Physics::Clear()
{
    P().contacts.clear();
}

} // namespace platform
