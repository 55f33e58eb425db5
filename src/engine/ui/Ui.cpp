/*
 * Lays out UI rectangles, finds which object a screen point hits, and turns presses and keys into
 * button clicks and trigger events. Layout is worked out on demand: each query climbs to the
 * canvas and comes back down through the anchors, so nothing has to be refreshed after a move.
 * DispatchTaps drives the input side: keys first, then touches, then the primary pointer. A press
 * picks its target through HitTest and Handler, and stays in pressed_ until the finger lifts, the
 * input is canceled or the scene unloads. Scene bindings end in CallBinding.
 */
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/input/Input.h"

namespace rt {

RT_SUBSYSTEM(UiSystem, 10);

RT_REGISTER(Canvas) {
    c.Field("referenceWidth", &Canvas::referenceWidth);
    c.Field("referenceHeight", &Canvas::referenceHeight);
    c.Field("match", &Canvas::match);
    c.Field("sortOrder", &Canvas::sortOrder);
    c.Field("followCamera", &Canvas::followCamera);
    c.Field("followSize", &Canvas::followSize);
}

RT_REGISTER(UiRect) {
    c.Field("anchorMin", &UiRect::anchorMin);
    c.Field("anchorMax", &UiRect::anchorMax);
    c.Field("anchoredPosition", &UiRect::anchoredPosition);
    c.Field("sizeDelta", &UiRect::sizeDelta);
    c.Field("pivot", &UiRect::pivot);
    // Shorthand: anchor both corners at one point.
    c.FieldFn("anchor", [](UiRect& r, const Json& j, LinkContext& ctx) {
        Vec2 a;
        auto err = FieldCodec<Vec2>::Read(j, a, ctx);
        r.anchorMin = r.anchorMax = a;
        return err;
    });
}

RT_REGISTER(Image) {
    AddEnabledField(c);
    c.Field("color", &Image::color);
    c.Field("raycastTarget", &Image::raycastTarget);
    c.Field("sprite", &Image::sprite);
    c.Field("fillAmount", &Image::fillAmount);
    c.Field("preserveAspect", &Image::preserveAspect);
}

RT_REGISTER(Text) {
    AddEnabledField(c);
    c.Field("color", &Text::color);
    c.Field("raycastTarget", &Text::raycastTarget);
    c.Field("text", &Text::text);
    c.Field("fontSize", &Text::fontSize);
    c.Field("alignment", &Text::alignment);
}

RT_REGISTER(Button) {
    AddEnabledField(c);
    c.Field("interactable", &Button::interactable);
    c.Field("onClick", &Button::onClick);
}

RT_REGISTER(KeyNavigation) { AddEnabledField(c); }

RT_REGISTER(EventTrigger) {
    AddEnabledField(c);
    c.Field("onDown", &EventTrigger::onDown);
    c.Field("onDrag", &EventTrigger::onDrag);
    c.Field("onUp", &EventTrigger::onUp);
}

// ---------------------------------------------------------------- bindings

std::string FieldCodec<UiBinding>::Read(const Json& j, UiBinding& b, LinkContext& ctx) {
    if (!j.is_object() || !j.contains("op") || !j["op"].is_string())
        return "expected a binding {\"target\": path, \"op\": name, \"arg\": value}";
    if (j.contains("target")) {
        auto err = ReadObjectRef(j["target"], b.target, ctx);
        if (!err.empty()) return "target: " + err;
    }
    b.op = j["op"].get<std::string>();
    // The name is turned into an id once at load, so that CallBinding can look the operation up by
    // number.
    b.opId = InternOp(b.op);
    b.arg = {};
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        // Integers are tested first because is_number is true for them as well: 3 becomes an int,
        // 3.0 a float.
        if (a.is_number_integer())
            b.arg = a.get<int>();
        else if (a.is_number())
            b.arg = a.get<float>();
        else if (a.is_string())
            b.arg = a.get<std::string>();
        else if (a.is_boolean())
            b.arg = a.get<bool>();
        else
            return "arg: expected a number, a text or true/false";
    }
    // A misspelt key is reported as an error instead of being silently dropped.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "op" && it.key() != "arg")
            return "unknown key \"" + it.key() + "\" of a binding";
    return {};
}

void CallBinding(const UiBinding& b) {
    if (!b.target || b.target->destroyed()) return;
    // A binding filled in by code, not by Read, may still have opId -1; its name is then interned
    // at each call.
    int id = b.opId >= 0 ? b.opId : InternOp(b.op);
    const auto& comps = b.target->components();
    // The count is taken before the first call, so a component that an operation appends to the
    // target is not run in the same pass.
    size_t n = comps.size();
    for (size_t i = 0; i < n; ++i) {
        Script* s = AsScript(comps[i].get());
        if (!s) continue;
        const OpInfo* op = s->Class().FindOp(id);
        if (!op) continue;
        // A plain operation runs to its end here, while a routine is only handed to its script to
        // run. Scripts that lack the operation are passed over without an error.
        if (op->call)
            op->call(*s, b.arg);
        else if (op->routine)
            s->StartRoutine(op->routine(*s, b.arg));
    }
}

// Both a released press and the Return key end here. HitTest and Handler do not look at
// interactable, so a button that is not interactable still absorbs the press and is refused only
// at this point. The count goes up before the bindings run, so they already see the new value.
void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    ++clickCount;
    for (auto& b : onClick) CallBinding(b);
}

void EventTrigger::Fire(PointerEventType type, const PointerEvent& e) {
    // Scene bindings run before code handlers, and handlers run in the order they were added.
    const auto& list = type == PointerEventType::Down ? onDown : type == PointerEventType::Drag ? onDrag : onUp;
    for (auto& b : list) CallBinding(b);
    for (auto& h : handlers)
        if (h.type == type) h.fn(e);
}

// ---------------------------------------------------------------- layout

float Canvas::ScaleFactor() const {
    // A reference side of zero or less gives a factor of 1 for that side, which avoids a division
    // by zero.
    float byWidth = referenceWidth > 0 ? float(engine().screenWidth()) / referenceWidth : 1.0f;
    float byHeight = referenceHeight > 0 ? float(engine().screenHeight()) / referenceHeight : 1.0f;
    // The followed camera overrides the match rule. On a screen 1080 high with reference height
    // 540, followSize 5 and an orthographic size of 10, the factor is 2 * 5 / 10 = 1: a camera
    // that sees twice as much halves the UI.
    if (followCamera && followCamera->orthographic && followCamera->orthographicSize > 0 && followSize > 0)
        return byHeight * followSize / followCamera->orthographicSize;
    switch (match) {
        case ScreenMatch::Width: return byWidth;
        case ScreenMatch::Height: return byHeight;
        case ScreenMatch::Fit: break;
    }
    // Fit takes the smaller factor so that neither reference side overflows: a 960x1080 screen
    // with a 960x540 reference gives min(1, 2) = 1, and Size() is then 960x1080 units.
    return std::min(byWidth, byHeight);
}

Vec2 Canvas::Size() const {
    float s = ScaleFactor();
    return {float(engine().screenWidth()) / s, float(engine().screenHeight()) / s};
}

namespace {
// The search starts at the object itself and ends at the nearest canvas. Outside any canvas it
// gives null, and the callers then use a scale of 1.
const Canvas* CanvasOf(const SceneObject* o) {
    for (; o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}
// A rectangle and the part of it clear of the screen's insets, in canvas units (origin bottom
// left).
struct Placed {
    Rect rect, safe;
};
// The part of `r` the insets leave: each edge that has an inset is kept off it.
Rect Clear(const Rect& r, const Rect& screenSafe, const ScreenInsets& in) {
    // Only edges with an inset are clipped, so a rectangle may still run off the screen on the
    // other sides. One that lies wholly under an inset gets a size of zero, not a negative one.
    float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    if (in.left > 0) x0 = std::max(x0, screenSafe.x);
    if (in.bottom > 0) y0 = std::max(y0, screenSafe.y);
    if (in.right > 0) x1 = std::min(x1, screenSafe.x + screenSafe.width);
    if (in.top > 0) y1 = std::min(y1, screenSafe.y + screenSafe.height);
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}
// Along an axis where a rectangle stretches across its whole parent it fills the parent (a
// backdrop reaches under a notch); along one where it is anchored at a point it is placed in the
// parent's safe part, so that whatever is pinned to a screen edge stays clear of the insets.
Placed Place(const SceneObject* o, float scale, const Rect& screenSafe, const ScreenInsets& in) {
    const UiRect* r = o->GetComponent<UiRect>();
    const SceneObject* p = o->parent();
    Placed parent;
    // The climb ends at a canvas or below a parent without a UiRect; from there the whole screen
    // serves as the parent rectangle.
    if (p && p->GetComponent<UiRect>() && !o->GetComponent<Canvas>()) {
        parent = Place(p, scale, screenSafe, in);
    } else {
        parent.rect = {0, 0, float(o->engine().screenWidth()) / scale, float(o->engine().screenHeight()) / scale};
        parent.safe = Clear(parent.rect, screenSafe, in);
    }
    if (!r) return parent;
    // Each axis is decided on its own: a top bar with x anchors 0 to 1 and both y anchors at 1
    // spans the full width but hangs from the top of the safe part.
    bool fillX = r->anchorMin.x <= 0 && r->anchorMax.x >= 1, fillY = r->anchorMin.y <= 0 && r->anchorMax.y >= 1;
    const Rect& fx = fillX ? parent.rect : parent.safe;
    const Rect& fy = fillY ? parent.rect : parent.safe;
    Vec2 amin{fx.x + r->anchorMin.x * fx.width, fy.y + r->anchorMin.y * fy.height};
    Vec2 amax{fx.x + r->anchorMax.x * fx.width, fy.y + r->anchorMax.y * fy.height};
    // With both anchors at one point sizeDelta is the size itself. On a stretched axis it is added
    // to the parent's span, so -20 with a centred pivot leaves 10 units free at each end.
    Vec2 size = (amax - amin) + r->sizeDelta;
    // The pivot is placed first and the rectangle is built around it. In a 960x540 parent without
    // insets, anchors and pivot at (1, 1), an offset of (-10, -10) and a size of 100x50 put the
    // pivot at (950, 530) and the rectangle's corner at (850, 480).
    Vec2 pivotPos{amin.x + (amax.x - amin.x) * r->pivot.x + r->anchoredPosition.x,
                  amin.y + (amax.y - amin.y) * r->pivot.y + r->anchoredPosition.y};
    Rect rect{pivotPos.x - size.x * r->pivot.x, pivotPos.y - size.y * r->pivot.y, size.x, size.y};
    return {rect, Clear(rect, screenSafe, in)};
}
// The rectangle in canvas units, origin bottom left.
Rect CanvasRect(const SceneObject* o) {
    const Canvas* canvas = CanvasOf(o);
    float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    const Engine& e = o->engine();
    Rect safe = e.SafeArea();
    // The safe area comes in pixels and is brought to canvas units, as Place compares it with
    // rectangles in those units. The insets need no scaling, because Clear only tests whether they
    // are above zero.
    safe = {safe.x / scale, safe.y / scale, safe.width / scale, safe.height / scale};
    return Place(o, scale, safe, e.safeAreaInsets()).rect;
}
}  // namespace

Rect UiRect::ScreenRect() const {
    const Canvas* canvas = CanvasOf(object());
    float s = canvas ? canvas->ScaleFactor() : 1.0f;
    Rect r = CanvasRect(object());
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

void UiRect::ScreenCorners(Vec2 out[4]) const {
    Rect r = ScreenRect();
    // The pivot stays fixed while each corner is scaled about it and then turned. Place knows
    // nothing of scale or rotation, so they change what is drawn and hit but not the layout of
    // children.
    Vec2 pv{r.x + r.width * pivot.x, r.y + r.height * pivot.y};
    Vec3 sc = object()->lossyScale();
    // Only the turn about the screen's normal matters for a flat UI.
    float angle = object()->eulerAngles().z * kDegToRad;
    float c = std::cos(angle), s = std::sin(angle);
    Vec2 local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    for (int i = 0; i < 4; ++i) {
        Vec2 d = local[i] - pv;
        d = {d.x * sc.x, d.y * sc.y};
        out[i] = {pv.x + d.x * c - d.y * s, pv.y + d.x * s + d.y * c};
    }
}

// The midpoint of a diagonal is the centre of the picture even after a turn, and differs from the
// pivot unless that is (0.5, 0.5).
Vec2 UiRect::ScreenCenter() const {
    Vec2 k[4];
    ScreenCorners(k);
    return {(k[0].x + k[2].x) * 0.5f, (k[0].y + k[2].y) * 0.5f};
}

// ---------------------------------------------------------------- presses

namespace {
// An inactive object hides its whole subtree. A parent goes in before its children, which puts
// them on top of it; a plain grouping object is left out, but its children are still visited.
void DrawOrder(SceneObject* o, std::vector<SceneObject*>& out) {
    if (!o->activeInHierarchy()) return;
    if (o->GetComponent<UiRect>() || o->GetComponent<Canvas>()) out.push_back(o);
    for (auto* c : o->children()) DrawOrder(c, out);
}
bool Contains(const UiRect& r, Vec2 p) {
    Vec2 k[4];
    r.ScreenCorners(k);
    // Inside the (convex) quad when on the same side of all four edges.
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        Vec2 a = k[i], b = k[(i + 1) % 4];
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        // A point on an edge's line does not decide, so the border counts as inside. If no edge
        // decides, the quad has no area and contains nothing. Either winding works, so a mirroring
        // negative scale does no harm.
        if (s == 0) continue;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return sign != 0;
}
Rect Bounds(const UiRect& r) {
    Vec2 k[4];
    r.ScreenCorners(k);
    float x0 = k[0].x, x1 = k[0].x, y0 = k[0].y, y1 = k[0].y;
    for (const Vec2& p : k) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
// One enabled graphic on the object itself is enough; those of its children are not asked, as they
// have their own turn in HitTest.
bool TakesPresses(const SceneObject& o) {
    for (auto& c : o.components())
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->enabled() && g->raycastTarget) return true;
    return false;
}
// Climbs to the nearest active button or trigger, so a press on a picture inside a button counts
// as one on the button. The canvas object is the last one asked.
SceneObject* Handler(SceneObject* hit) {
    for (SceneObject* o = hit; o; o = o->parent()) {
        if (auto* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) return o;
        if (auto* t = o->GetComponent<EventTrigger>(); t && t->isActiveAndEnabled()) return o;
        if (o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}
}  // namespace

void UiSystem::CollectDrawOrder(std::vector<SceneObject*>& out) const {
    out.clear();
    canvases_.clear();
    for (auto* r : engine().roots())
        if (auto* c = r->GetComponent<Canvas>()) canvases_.push_back({c->sortOrder, r});
    // By sort order, equal ones in scene order. An insertion sort, as there are few canvases:
    // std::stable_sort would take a buffer from the heap every frame.
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && canvases_[j].first < canvases_[j - 1].first; --j)
            std::swap(canvases_[j], canvases_[j - 1]);
    for (auto& [order, root] : canvases_) DrawOrder(root, out);
}

bool IsTouchControl(const SceneObject& o) {
    auto* b = o.GetComponent<Button>();
    auto* t = o.GetComponent<EventTrigger>();
    if (!(b && b->enabled()) && !(t && t->enabled())) return false;
    auto* r = o.GetComponent<UiRect>();
    // Only a rectangle stretched along both axes is ruled out; a bar that spans just the width
    // still counts as a control.
    return r && !(r->anchorMin.x <= 0 && r->anchorMin.y <= 0 && r->anchorMax.x >= 1 && r->anchorMax.y >= 1);
}

Rect TouchArea(const UiRect& r) {
    Rect b = Bounds(r);
    float least = kMinTouchPoints * r.engine().pixelRatio();
    // Growing keeps the centre: at a pixel ratio of 2 the least width is 88 pixels, so a box at x
    // 100 and 40 wide becomes one at 76 and 88 wide, still centred on 120.
    if (b.width < least) b = {b.x - (least - b.width) * 0.5f, b.y, least, b.height};
    if (b.height < least) b = {b.x, b.y - (least - b.height) * 0.5f, b.width, least};
    return b;
}

SceneObject* UiSystem::HitTest(Vec2 p) const {
    std::vector<SceneObject*> order;
    CollectDrawOrder(order);
    SceneObject* margin = nullptr;  // the topmost control whose grown margin holds the point
    // Goes from front to back, so the first picture that holds the point decides.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SceneObject* o = *it;
        auto* rect = o->GetComponent<UiRect>();
        if (!rect || !TakesPresses(*o)) continue;
        if (Contains(*rect, p)) {
            // A picture of a control (or a part of one) keeps its presses; a plain one drawn
            // under a margin does not.
            SceneObject* h = Handler(o);
            return margin && !(h && IsTouchControl(*h)) ? margin : o;
        }
        // The walk goes on after a margin is found, because a control further back whose own
        // picture holds the point has the better claim.
        if (!margin && IsTouchControl(*o) && TouchArea(*rect).Contains(p)) margin = o;
    }
    return margin;
}

void UiSystem::Press(int finger, Vec2 pos) {
    SceneObject* hit = HitTest(pos);
    if (!hit) return;
    pressTaken_ = true;
    SceneObject* h = Handler(hit);
    if (!h) return;  // something without a handler lies on top: it takes the press
    // The target is fixed for the life of the press: drags and the release go to it even when the
    // finger has left its rectangle.
    pressed_.push_back({finger, h, pos});
    if (auto* t = h->GetComponent<EventTrigger>()) t->Fire(PointerEventType::Down, {pos, {}, finger});
}

void UiSystem::Move(int finger, Vec2 pos) {
    for (auto& p : pressed_) {
        if (p.fingerId != finger) continue;
        if (auto* t = p.target->GetComponent<EventTrigger>(); t && p.target->activeInHierarchy())
            t->Fire(PointerEventType::Drag, {pos, pos - p.last, finger});
        // The position is kept up even while the target is inactive, so the next delta does not
        // jump.
        p.last = pos;
    }
}

void UiSystem::Release(int finger, Vec2 pos) {
    for (size_t i = 0; i < pressed_.size(); ++i) {
        // The entry is copied and erased before any callback runs, so a callback that clears
        // pressed_ does not disturb the rest of this step. At index 0 the unsigned --i wraps, and
        // the loop's ++i brings it back to 0.
        Pressed p = pressed_[i];
        if (p.fingerId != finger) continue;
        pressed_.erase(pressed_.begin() + long(i));
        --i;
        if (p.target->destroyed()) continue;
        if (auto* t = p.target->GetComponent<EventTrigger>(); t && p.target->activeInHierarchy())
            t->Fire(PointerEventType::Up, {pos, pos - p.last, finger});
        // A button clicks when the press is let go over it.
        if (auto* b = p.target->GetComponent<Button>()) {
            // The hit test comes after the Up event, so it sees the UI as the handlers left it.
            SceneObject* hit = HitTest(pos);
            if (hit && Handler(hit) == p.target) b->Click();
        }
    }
}

void UiSystem::Navigate(Input& in) {
    const Key arrows[] = {Key::Left, Key::Right, Key::Up, Key::Down};
    // Paired with arrows by index, with y going up. If several arrows go down in one frame, the
    // last in the list wins.
    const Vec2 ways[] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    int way = -1;
    for (int i = 0; i < 4; ++i)
        if (in.GetKeyDown(arrows[i])) way = i;
    bool press = in.GetKeyDown(Key::Return);
    // Frames without a key stop here and skip the hit test per button below.
    if (way < 0 && !press) return;
    // The buttons that can have the focus now, in draw order.
    std::vector<SceneObject*> order;
    CollectDrawOrder(order);
    focusable_.clear();
    for (SceneObject* o : order) {
        auto* b = o->GetComponent<Button>();
        if (!b || !b->isActiveAndEnabled() || !b->interactable) continue;
        bool navigable = false;
        for (const SceneObject* p = o; p && !navigable; p = p->parent())
            if (auto* k = p->GetComponent<KeyNavigation>(); k && k->isActiveAndEnabled()) navigable = true;
        if (!navigable) continue;
        SceneObject* hit = HitTest(o->GetComponent<UiRect>()->ScreenCenter());
        if (hit && Handler(hit) == o) focusable_.push_back(o);
    }
    // Done before Return is looked at, so the key cannot click a button that has since been
    // covered or disabled.
    if (std::find(focusable_.begin(), focusable_.end(), focused_) == focusable_.end()) focused_ = nullptr;
    if (press && focused_) {
        focused_->GetComponent<Button>()->Click();
        return;
    }
    if (way < 0 || focusable_.empty()) return;
    if (!focused_) {
        // The first key shows the focus on the top left button.
        auto topLeft = [](SceneObject* o) {
            Vec2 c = o->GetComponent<UiRect>()->ScreenCenter();
            // The lowest value wins, and height weighs four times as much as x: a button at (100,
            // 500) scores -1900 and beats one at (300, 520) with -1780, although it is slightly
            // lower.
            return c.x - 4 * c.y;
        };
        focused_ = *std::min_element(focusable_.begin(), focusable_.end(),
                                     [&](SceneObject* a, SceneObject* b) { return topLeft(a) < topLeft(b); });
        return;
    }
    // The nearest button that way, off the line counting double; none: the focus stays.
    Vec2 from = focused_->GetComponent<UiRect>()->ScreenCenter(), dir = ways[way];
    SceneObject* best = nullptr;
    float bestScore = 0;
    for (SceneObject* o : focusable_) {
        Vec2 d = o->GetComponent<UiRect>()->ScreenCenter() - from;
        float along = d.x * dir.x + d.y * dir.y, across = std::abs(d.x * dir.y - d.y * dir.x);
        // Drops the focused button itself, whatever lies behind it, and anything more than about
        // 63 degrees off the arrow's direction.
        if (along <= 1 || across > along * 2) continue;
        // A button 100 ahead and 40 aside scores 180, so one straight ahead at 150 is preferred.
        float score = along + 2 * across;
        if (!best || score < bestScore) best = o, bestScore = score;
    }
    if (best) focused_ = best;
}

void UiSystem::DispatchTaps() {
    pressTaken_ = false;
    Input* in = engine().Get<Input>();
    if (!in) return;
    if (focused_ && (focused_->destroyed() || !focused_->activeInHierarchy())) focused_ = nullptr;
    Navigate(*in);
    // Canceled input forgets the presses without an Up event or a click.
    if (in->canceled()) pressed_.clear();
    // The pointer's press, and every finger but the one the pointer mirrors.
    for (const Touch& t : in->touches()) {
        // The mirrored finger arrives below as the pointer; handling it here too would deliver its
        // press twice.
        if (t.mirrorsPointer) continue;
        if (t.phase == TouchPhase::Began) {
            Press(t.fingerId + 1, t.position);
        } else if (t.phase == TouchPhase::Moved) {
            Move(t.fingerId + 1, t.position);
        } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            Release(t.fingerId + 1, t.position);
        }
    }
    // The primary pointer is finger "0" of the UI (touch fingers are shifted by one).
    if (in->pointerDown()) Press(0, in->pointerDownPosition());
    if (in->pointerHeld() && !in->pointerDown()) Move(0, in->pointerPosition());
    if (in->pointerUp()) {
        // When press and release fall in one frame the Move above is skipped, so it is made up
        // here and a quick swipe still gives a drag before its Up.
        if (in->pointerDown()) Move(0, in->pointerPosition());
        Release(0, in->pointerPosition());
    }
}

}  // namespace rt
