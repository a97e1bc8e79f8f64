// Tween: the store of running tweens and their per-frame step.
#include "platform/tween/Tween.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// The order matters: step recognises punches by the range PunchPosition to PunchRotation, so a new
// kind must not be placed between them unless it is a punch. Float, Colour and Vector hand their
// value to a callback and can run without a target; the others write to a transform and need one.
enum class Kind {
    Position,
    LocalPosition,
    Scale,
    Rotation,
    PunchPosition,
    PunchScale,
    PunchRotation,
    Float,
    Colour,
    Vector
};

// One tween's whole state. Tween handles hold just the id, so a record can go away while handles
// to it remain. For a punch, to holds the punch amount and from is unused.
struct Record {
    uint64_t id = 0;
    std::string name;
    Kind kind = Kind::Float;
    int axis = -1; // -1: the whole vector
    bool hasTarget = false;
    Ref<GameObject> target;
    const GameObject* targetKey = nullptr; // for lookups by object, valid while target is
    Vector3 from{0}, to{0};
    Color colourFrom, colourTo;
    // The offset a punch has already added to its target; the next step adds just the difference
    // from it.
    Vector3 punchLast{0};
    bool readsStart = true; // whether the start values are read when the tween starts

    float duration = 1;
    float delayLeft = 0;
    double elapsed = 0; // summed in double: a song-long move must not drift by float rounding
    Ease ease = Ease::OutExpo;
    // Total number of plays, or -1 for endless; played counts the finished ones.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    int played = 0;
    bool backwards = false;
    bool unscaled = false;
    bool paused = false;
    bool started = false;
    bool done = false; // finished or cancelled: removed after the current pass
    int64_t createdFrame = 0;

    std::function<void(float)> onFloat;
    std::function<void(const Color&)> onColour;
    std::function<void(const Vector3&)> onVector;
    std::function<void()> onStart, onComplete;
    std::function<void(float)> onUpdate;
};

// The list owns the records and sets the order in which they are stepped; byId points into it, so
// an entry must leave both together. Records are allocated one by one, so their addresses hold
// when the list grows in the middle of a pass.
struct TweenStore {
    std::vector<std::unique_ptr<Record>> list;
    std::unordered_map<uint64_t, Record*> byId;
    uint64_t nextId = 0;
    bool updating = false;
};

TweenStore& S()
{
    static TweenStore s;
    return s;
}

// Treats a done record as absent although it stays stored until the pass ends, so the setters and
// queries on a finished or cancelled tween's handle have no effect on it.
Record* find(uint64_t id)
{
    auto it = S().byId.find(id);
    return it == S().byId.end() || it->second->done ? nullptr : it->second;
}

Tween add(std::unique_ptr<Record> r, uint64_t& idOut)
{
    TweenStore& s = S();
    // Ids start at 1 and are not reused, even after Clear, so an old handle cannot reach a newer
    // tween.
    r->id = ++s.nextId;
    r->createdFrame = Time::frameCount;
    idOut = r->id;
    s.byId[r->id] = r.get();
    s.list.push_back(std::move(r));
    return Tween::FromId(idOut);
}

std::unique_ptr<Record> make(Kind kind, GameObject* target, float seconds, int axis = -1)
{
    auto r = std::make_unique<Record>();
    r->kind = kind;
    r->axis = axis;
    // A negative length becomes 0, which step plays as a jump straight to the end.
    r->duration = std::max(0.0f, seconds);
    if (target) {
        r->hasTarget = true;
        r->target = Ref<GameObject>(target);
        r->targetKey = target;
    } else if (kind != Kind::Float && kind != Kind::Colour && kind != Kind::Vector) {
        // The record is still stored, so the caller gets an ordinary handle, but find ignores it,
        // no callback runs, and the next UpdateAll removes it.
        r->done = true; // a move, scale, rotation or punch of nothing never runs
    }
    return r;
}

Tween start(std::unique_ptr<Record> r)
{
    uint64_t id = 0;
    return add(std::move(r), id);
}

Tween vectorTween(Kind kind, GameObject* target, const Vector3& to, float seconds)
{
    auto r = make(kind, target, seconds);
    r->to = to;
    return start(std::move(r));
}

// Only the chosen component of to is set here; begin fills the other two from the target once the
// tween starts.
Tween axisTween(Kind kind, GameObject* target, int axis, float to, float seconds)
{
    auto r = make(kind, target, seconds, axis);
    r->to[axis] = to;
    return start(std::move(r));
}

// Punch and value kinds have no single property to read and give zero, which is why their makers
// turn readsStart off.
Vector3 readVector(Kind kind, GameObject& g)
{
    Transform& t = g.transform();
    switch (kind) {
    case Kind::Position:
        return t.position();
    case Kind::LocalPosition:
        return t.localPosition;
    case Kind::Scale:
        return t.localScale;
    case Kind::Rotation:
        return t.localEulerAngles();
    default:
        return Vector3(0);
    }
}

void writeVector(Kind kind, GameObject& g, const Vector3& v)
{
    Transform& t = g.transform();
    switch (kind) {
    case Kind::Position:
        t.SetPosition(v);
        break;
    case Kind::LocalPosition:
        t.localPosition = v;
        break;
    case Kind::Scale:
        t.localScale = v;
        break;
    case Kind::Rotation:
        t.SetLocalEulerAngles(v);
        break;
    default:
        break;
    }
}

// Start values, read when the tween starts.
void begin(Record& r, GameObject* g)
{
    // Reading is put off until the delay has run out, so a delayed tween sets off from wherever
    // its target is by then, not from where it was when the tween was made.
    if (!g || !r.readsStart)
        return;
    const Vector3 now = readVector(r.kind, *g);
    Vector3 to = r.to;
    if (r.axis >= 0) {
        const float target = r.to[r.axis];
        to = now;
        to[r.axis] = target;
    }
    // The goal is restated relative to the start angle, so the plain interpolation in apply
    // follows the turn DeltaAngle gives. From 350 to 10, a difference of 20 makes the goal 370,
    // and the angle climbs through 360 instead of running back through 180.
    if (r.kind == Kind::Rotation)
        for (int i = 0; i < 3; ++i)
            to[i] = now[i] + DeltaAngle(now[i], to[i]);
    r.from = now;
    r.to = to;
}

// Sets the tween's value for a progress from 0 to 1. The transform kinds use g without a check, so
// the caller must have confirmed the target through liveTarget; value kinds ignore g.
void apply(Record& r, GameObject* g, float progress)
{
    switch (r.kind) {
    case Kind::Float:
        if (r.onFloat)
            r.onFloat(r.from.x + (r.to.x - r.from.x) * EaseValue(r.ease, progress));
        return;
    case Kind::Vector:
        if (r.onVector)
            r.onVector(r.from + (r.to - r.from) * EaseValue(r.ease, progress));
        return;
    case Kind::Colour:
        if (r.onColour) {
            // Unclamped, so an overshooting curve overshoots the colour as well.
            const float e = EaseValue(r.ease, progress);
            const Color& a = r.colourFrom;
            const Color& b = r.colourTo;
            r.onColour(Color(a.r + (b.r - a.r) * e, a.g + (b.g - a.g) * e, a.b + (b.b - a.b) * e,
                             a.a + (b.a - a.a) * e));
        }
        return;
    case Kind::PunchPosition:
    case Kind::PunchScale:
    case Kind::PunchRotation: {
        // Punches add to the property instead of overwriting it, so other changes made to it
        // meanwhile are kept. Offsets of 0.4 and then 0.1 are applied as +0.4 and -0.3. As
        // PunchValue is 0 at the end, the deltas of a full position or scale punch add up to
        // nothing.
        const Vector3 offset = r.to * PunchValue(progress);
        const Vector3 delta = offset - r.punchLast;
        r.punchLast = offset;
        Transform& t = g->transform();
        if (r.kind == Kind::PunchPosition)
            t.localPosition += delta;
        else if (r.kind == Kind::PunchScale)
            t.localScale += delta;
        else
            t.localRotation = t.localRotation * EulerToQuaternion(delta);
        return;
    }
    default: {
        const float e = EaseValue(r.ease, progress);
        // A single-axis tween rereads the vector and replaces one component, so MoveX and MoveY
        // can run together on one object. Rotation is the exception: the other two angles are
        // written back at their start values on every step.
        if (r.axis >= 0) {
            Vector3 v = readVector(r.kind, *g);
            if (r.kind == Kind::Rotation)
                v = r.from; // Euler angles read back may come out in another equivalent form
            v[r.axis] = r.from[r.axis] + (r.to[r.axis] - r.from[r.axis]) * e;
            writeVector(r.kind, *g, v);
        } else {
            writeVector(r.kind, *g, r.from + (r.to - r.from) * e);
        }
        return;
    }
    }
}

// The target of a tween that has one, or null; marks the tween done when the target is gone.
bool liveTarget(Record& r, GameObject*& g)
{
    g = nullptr;
    if (!r.hasTarget)
        return true;
    g = r.target.get();
    if (!g)
        r.done = true;
    return g != nullptr;
}

// Advances one tween by a frame: wait out the delay, start, apply the value, then loop or
// complete. Callbacks run in the middle of this and may cancel the tween or destroy its target,
// hence the repeated checks of done and liveTarget.
void step(Record& r)
{
    // A tween first moves in the frame after its creation, which leaves its creator time to chain
    // the setters.
    if (r.done || r.createdFrame == Time::frameCount)
        return;
    GameObject* g = nullptr;
    // An inactive target or a pause freezes the delay as well as the play. liveTarget comes first,
    // so a paused tween whose target is gone is still marked done.
    if (!liveTarget(r, g) || (g && !g->activeInHierarchy()) || r.paused)
        return;
    float dt = r.unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
    if (!r.started) {
        if (r.delayLeft > 0) {
            r.delayLeft -= dt;
            if (r.delayLeft > 0)
                return;
            // The part of the frame left after the delay goes to the play: with 0.1 s of delay
            // left and a frame of 0.25 s, delayLeft falls to -0.15 and the play begins with 0.15
            // s.
            dt = -r.delayLeft;
            r.delayLeft = 0;
        }
        r.started = true;
        begin(r, g);
        if (r.onStart)
            r.onStart();
        if (r.done || !liveTarget(r, g))
            return;
    }
    r.elapsed += dt;
    // Clamped to 1, so the last step of a play lands exactly on its end however long the frame
    // was. A zero duration gives 1 at once and avoids the division.
    const float p = r.duration > 0 ? static_cast<float>(std::min(r.elapsed / r.duration, 1.0)) : 1.0f;
    const float progress = r.backwards ? 1 - p : p;
    apply(r, g, progress);
    if (r.onUpdate)
        r.onUpdate(r.kind >= Kind::PunchPosition && r.kind <= Kind::PunchRotation
                       ? progress
                       : EaseValue(r.ease, progress));
    // A callback that cancelled the tween during its last step also prevents OnComplete.
    if (p < 1 || r.done)
        return;
    ++r.played;
    if (r.loops < 0 || r.played < r.loops) {
        // With a duration of 1 and 1.25 elapsed, 0.25 carries over, and the next play shows
        // progress 0.25, or 0.75 if PingPong has just turned it backwards. At most one play is
        // counted per step, so after a very long frame the surplus is worked off over the
        // following ones.
        r.elapsed = r.duration > 0 ? std::max(0.0, r.elapsed - r.duration) : 0;
        if (r.loopType == LoopType::PingPong)
            r.backwards = !r.backwards;
        // The time past the end of the play belongs to the next one; show where that puts us.
        if (r.elapsed > 0 && r.duration > 0) {
            const float next = static_cast<float>(std::min(r.elapsed / r.duration, 1.0));
            apply(r, g, r.backwards ? 1 - next : next);
        }
        return;
    }
    // Set before the callback, so inside it the tween already counts as finished and its handle
    // reports it as not running.
    r.done = true;
    if (r.onComplete) {
        auto callback = std::move(r.onComplete);
        callback();
    }
}

template <typename Match, typename Act> int forEach(Match match, Act act)
{
    int n = 0;
    // Acting may start or cancel tweens; walk a snapshot of the records.
    std::vector<Record*> snapshot;
    for (auto& r : S().list)
        snapshot.push_back(r.get());
    // done is tested as each record's turn comes, so one that an earlier act cancelled is neither
    // acted on nor counted.
    for (Record* r : snapshot)
        if (!r->done && match(*r)) {
            act(*r);
            ++n;
        }
    return n;
}

// The stored address alone is not enough, since a new object may be given the address of a
// destroyed one; the Ref must still lead to the same object.
bool ownedBy(Record& r, const GameObject* target)
{
    return target && r.hasTarget && r.targetKey == target && r.target.get() == target;
}

} // namespace

Tween Tween::Move(GameObject* target, const Vector3& to, float seconds)
{
    return vectorTween(Kind::Position, target, to, seconds);
}
// The goal is in world space, and the other two coordinates stay free for other tweens or code to
// change.
Tween Tween::MoveX(GameObject* target, float to, float seconds)
{
    return axisTween(Kind::Position, target, 0, to, seconds);
}
Tween Tween::MoveY(GameObject* target, float to, float seconds)
{
    return axisTween(Kind::Position, target, 1, to, seconds);
}
Tween Tween::MoveZ(GameObject* target, float to, float seconds)
{
    return axisTween(Kind::Position, target, 2, to, seconds);
}

// Works on localPosition, so the object keeps following its parent while it moves.
Tween Tween::MoveLocal(GameObject* target, const Vector3& to, float seconds)
{
    return vectorTween(Kind::LocalPosition, target, to, seconds);
}
Tween Tween::MoveLocalX(GameObject* target, float to, float seconds)
{
    return axisTween(Kind::LocalPosition, target, 0, to, seconds);
}
Tween Tween::MoveLocalY(GameObject* target, float to, float seconds)
{
    return axisTween(Kind::LocalPosition, target, 1, to, seconds);
}
Tween Tween::MoveLocalZ(GameObject* target, float to, float seconds)
{
    return axisTween(Kind::LocalPosition, target, 2, to, seconds);
}

Tween Tween::Scale(GameObject* target, const Vector3& to, float seconds)
{
    return vectorTween(Kind::Scale, target, to, seconds);
}
Tween Tween::ScaleX(GameObject* target, float to, float seconds)
{
    return axisTween(Kind::Scale, target, 0, to, seconds);
}
Tween Tween::ScaleY(GameObject* target, float to, float seconds)
{
    return axisTween(Kind::Scale, target, 1, to, seconds);
}
Tween Tween::ScaleZ(GameObject* target, float to, float seconds)
{
    return axisTween(Kind::Scale, target, 2, to, seconds);
}

// The scale found at the call becomes the goal, so call it while the target has its resting scale.
// from is applied immediately, not at the first step, so the object already shows it during a
// delay.
Tween Tween::ScaleFrom(GameObject* target, const Vector3& from, float seconds)
{
    auto r = make(Kind::Scale, target, seconds);
    r->readsStart = false;
    r->from = from;
    if (target) {
        r->to = target->transform().localScale;
        target->transform().localScale = from;
    }
    return start(std::move(r));
}

// The angles are local and name an orientation to reach, not an amount to turn by.
Tween Tween::Rotate(GameObject* target, const Vector3& eulerDegrees, float seconds)
{
    return vectorTween(Kind::Rotation, target, eulerDegrees, seconds);
}
Tween Tween::RotateX(GameObject* target, float degrees, float seconds)
{
    return axisTween(Kind::Rotation, target, 0, degrees, seconds);
}
Tween Tween::RotateY(GameObject* target, float degrees, float seconds)
{
    return axisTween(Kind::Rotation, target, 1, degrees, seconds);
}
Tween Tween::RotateZ(GameObject* target, float degrees, float seconds)
{
    return axisTween(Kind::Rotation, target, 2, degrees, seconds);
}

namespace {

// The amount is relative to whatever the property holds, so there is no start value to read.
Tween punch(Kind kind, GameObject* target, const Vector3& amount, float seconds)
{
    auto r = make(kind, target, seconds);
    r->readsStart = false;
    r->to = amount;
    return start(std::move(r));
}

} // namespace

Tween Tween::PunchPosition(GameObject* target, const Vector3& amount, float seconds)
{
    return punch(Kind::PunchPosition, target, amount, seconds);
}
Tween Tween::PunchScale(GameObject* target, const Vector3& amount, float seconds)
{
    return punch(Kind::PunchScale, target, amount, seconds);
}
Tween Tween::PunchRotation(GameObject* target, const Vector3& amountDegrees, float seconds)
{
    return punch(Kind::PunchRotation, target, amountDegrees, seconds);
}

// The owner only governs lifetime: the tween freezes while it is inactive and ends when it is
// destroyed. With a null owner the calls that take a target cannot find the tween, which leaves
// its handle, its name or CancelAll to stop it.
Tween Tween::Value(GameObject* owner, float from, float to, float seconds, std::function<void(float)> onValue)
{
    auto r = make(Kind::Float, owner, seconds);
    // With an owner, begin would otherwise replace the given from with the zero readVector returns
    // for this kind.
    r->readsStart = false;
    r->from.x = from;
    r->to.x = to;
    r->onFloat = std::move(onValue);
    return start(std::move(r));
}

Tween Tween::Value(GameObject* owner, const Color& from, const Color& to, float seconds,
                   std::function<void(const Color&)> onValue)
{
    auto r = make(Kind::Colour, owner, seconds);
    r->readsStart = false;
    r->colourFrom = from;
    r->colourTo = to;
    r->onColour = std::move(onValue);
    return start(std::move(r));
}

Tween Tween::Value(GameObject* owner, const Vector3& from, const Vector3& to, float seconds,
                   std::function<void(const Vector3&)> onValue)
{
    auto r = make(Kind::Vector, owner, seconds);
    r->readsStart = false;
    r->from = from;
    r->to = to;
    r->onVector = std::move(onValue);
    return start(std::move(r));
}

// The curve is looked up at each step, so changing it in the middle of a play can make the value
// jump. Punches ignore it.
Tween& Tween::SetEase(Ease ease)
{
    if (Record* r = find(tweenId))
        r->ease = ease;
    return *this;
}

// Has no effect once the tween has started. The delay comes before the first play only, not
// between loops.
Tween& Tween::SetDelay(float seconds)
{
    if (Record* r = find(tweenId); r && !r->started)
        r->delayLeft = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type)
{
    if (Record* r = find(tweenId)) {
        // Any negative count means endless, and 0 is raised to 1. Lowering the count below the
        // plays already done ends the tween when the current play ends.
        r->loops = count < 0 ? -1 : std::max(1, count);
        r->loopType = type;
    }
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool unscaled)
{
    if (Record* r = find(tweenId))
        r->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetName(std::string name)
{
    if (Record* r = find(tweenId))
        r->name = std::move(name);
    return *this;
}

// Runs once, after the delay and after the start values are read, and is not repeated for later
// loops.
Tween& Tween::OnStart(std::function<void()> callback)
{
    if (Record* r = find(tweenId))
        r->onStart = std::move(callback);
    return *this;
}

// The callback receives the eased value, which may leave 0 to 1 on overshooting curves; punches
// pass their plain progress instead.
Tween& Tween::OnUpdate(std::function<void(float)> callback)
{
    if (Record* r = find(tweenId))
        r->onUpdate = std::move(callback);
    return *this;
}

// Runs after the last play, so not for an endless tween, nor for one that is cancelled or loses
// its target. A second call replaces the first callback.
Tween& Tween::OnComplete(std::function<void()> callback)
{
    if (Record* r = find(tweenId))
        r->onComplete = std::move(callback);
    return *this;
}

// Paused and delayed tweens count as running. The target is checked too, because a tween may not
// be marked done until the next pass after its target goes.
bool Tween::IsRunning() const
{
    Record* r = find(tweenId);
    return r && (!r->hasTarget || r->target);
}

bool Tween::IsPaused() const
{
    Record* r = find(tweenId);
    return r && r->paused;
}

void Tween::Pause()
{
    if (Record* r = find(tweenId))
        r->paused = true;
}

void Tween::Resume()
{
    if (Record* r = find(tweenId))
        r->paused = false;
}

// Leaves the property where the last step put it. The record itself is removed at the end of the
// next UpdateAll.
void Tween::Cancel()
{
    if (Record* r = find(tweenId))
        r->done = true;
}

bool Tween::IsTweening(const GameObject* target)
{
    return forEach([&](Record& r) { return ownedBy(r, target); }, [](Record&) {}) > 0;
}

int Tween::Pause(const GameObject* target)
{
    return forEach([&](Record& r) { return ownedBy(r, target); }, [](Record& r) { r.paused = true; });
}

int Tween::Resume(const GameObject* target)
{
    return forEach([&](Record& r) { return ownedBy(r, target); }, [](Record& r) { r.paused = false; });
}

int Tween::Cancel(const GameObject* target)
{
    return forEach([&](Record& r) { return ownedBy(r, target); }, [](Record& r) { r.done = true; });
}

bool Tween::IsTweening(std::string_view name)
{
    return forEach([&](Record& r) { return r.name == name; }, [](Record&) {}) > 0;
}

int Tween::Pause(std::string_view name)
{
    return forEach([&](Record& r) { return r.name == name; }, [](Record& r) { r.paused = true; });
}

int Tween::Resume(std::string_view name)
{
    return forEach([&](Record& r) { return r.name == name; }, [](Record& r) { r.paused = false; });
}

// Tweens that were never named hold an empty name, so an empty argument matches all of them.
int Tween::Cancel(std::string_view name)
{
    return forEach([&](Record& r) { return r.name == name; }, [](Record& r) { r.done = true; });
}

int Tween::CancelAll()
{
    return forEach([](Record&) { return true; }, [](Record& r) { r.done = true; });
}

int Tween::Count()
{
    int n = 0;
    for (auto& r : S().list)
        if (!r->done && (!r->hasTarget || r->target))
            ++n;
    return n;
}

void Tween::UpdateAll()
{
    TweenStore& s = S();
    // While this is set, Clear must not free records, because step is still using one.
    s.updating = true;
    // Tweens started by callbacks during this pass are appended and wait for the next frame.
    const size_t count = s.list.size();
    for (size_t i = 0; i < count && i < s.list.size(); ++i)
        step(*s.list[i]);
    s.updating = false;
    // Removal waits until after the loop so that indices and the record being stepped stay valid.
    // The order of the rest is kept, so of two tweens writing the same property the later one made
    // still wins.
    std::erase_if(s.list, [&](const std::unique_ptr<Record>& r) {
        // Catches targets destroyed after their tween's turn in this pass, or before its first
        // step.
        if (r->hasTarget && !r->target)
            r->done = true;
        // The lookup entry goes first, while the record can still be read for its id.
        if (r->done)
            s.byId.erase(r->id);
        return r->done;
    });
}

// Drops the tweens without calling OnComplete. Called from a callback during a pass, it only marks
// them done and UpdateAll frees them; a tween started later in that pass survives.
void Tween::Clear()
{
    TweenStore& s = S();
    if (s.updating) {
        CancelAll();
        return;
    }
    s.list.clear();
    s.byId.clear();
}

} // namespace platform
