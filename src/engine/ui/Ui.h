#pragma once
// The retained UI: a canvas with rectangles anchored to the screen, text labels, images,
// buttons bound to named operations, and pointer event lists. Hit testing goes in draw order
// (later siblings are drawn on top), so an image over a button takes the press.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/base/Math.h"
#include "engine/core/Registry.h"

namespace rt {

// How a canvas scales its units to the screen. Fit matches the width on screens narrower than
// the reference shape and the height on wider ones, so the whole reference rectangle is always
// on screen and anchored rectangles spread into the extra room; Width and Height always match
// that one side.
enum class ScreenMatch { Fit, Width, Height };

// The root of a screen's UI. Canvas units are scaled to pixels by the screen-match rule.
class Canvas : public Component {
    RT_COMPONENT(Canvas)
public:
    float referenceWidth = 960;
    float referenceHeight = 540;
    ScreenMatch match = ScreenMatch::Fit;
    int sortOrder = 0;
    // When set to an orthographic camera, canvas units keep their size in that camera's world
    // instead: the height match, scaled by followSize over the camera's orthographic size. A
    // canvas whose labels sit on world sprites (a button's text on its picture) then stays on
    // them whatever the screen's shape and however the camera is fitted to it.
    Camera* followCamera = nullptr;
    float followSize = 5;
    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The screen's size in canvas units.
    Vec2 Size() const;
};

// Where a UI object sits: anchors in the parent's rectangle (0..1), an offset of the pivot
// from the anchors, a size, and a pivot (0..1). Units are canvas units; y goes up.
class UiRect : public Component {
    RT_COMPONENT(UiRect)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    // The rectangle in screen pixels (origin bottom left), before rotation.
    Rect ScreenRect() const;
    // The four corners in screen pixels (bottom left, top left, top right, bottom right),
    // with the object's rotation about its pivot applied.
    void ScreenCorners(Vec2 out[4]) const;
    Vec2 ScreenCenter() const;
};

class Graphic : public Behaviour {
public:
    Color color = Color::White();
    bool raycastTarget = true;
};

class Image : public Graphic {
    RT_COMPONENT(Image)
public:
    std::string sprite;  // picture resource by name ("" draws a plain rectangle)
    float fillAmount = 1.0f;
    bool preserveAspect = false;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
    RT_COMPONENT(Text)
public:
    Text() { raycastTarget = false; }
    std::string text;
    int fontSize = 24;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    const std::string* LabelText() const override { return &text; }
};

// A named operation on a target object's scripts, with an optional argument, as a scene
// binds it: {"target": "GameController", "op": "LoadLevel", "arg": 3}.
struct UiBinding {
    SceneObject* target = nullptr;
    std::string op;
    Arg arg;
    int opId = -1;
};
// Runs the operation on every script of the target (active or not).
void CallBinding(const UiBinding& b);

template <> struct FieldCodec<UiBinding> {
    static std::string Read(const Json& j, UiBinding& b, LinkContext& ctx);
    static void Refs(UiBinding& b, RefVisitor& v) { v.Visit(b.target); }
    static constexpr bool kHasRefs = true;
};

struct PointerEvent {
    Vec2 position;  // screen pixels, origin bottom left
    Vec2 delta;
    int fingerId = 0;
};

class Button : public Behaviour {
    RT_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<UiBinding> onClick;
    // Presses the button as a tap would.
    void Click();
    int clickCount = 0;
};

// The buttons under this object can be moved between with the arrow keys and pressed with
// Return (so a gamepad's d-pad or stick and its A): a menu, a dialog. Only a button a press at
// its centre would reach takes the focus, so a dialog's backdrop keeps it off what lies behind.
class KeyNavigation : public Behaviour {
    RT_COMPONENT(KeyNavigation)
};

enum class PointerEventType { Down, Drag, Up };

// Pointer event lists: scene bindings and code handlers for down, drag and up.
class EventTrigger : public Behaviour {
    RT_COMPONENT(EventTrigger)
public:
    std::vector<UiBinding> onDown, onDrag, onUp;
    struct Handler {
        PointerEventType type;
        std::function<void(const PointerEvent&)> fn;
    };
    std::vector<Handler> handlers;
    void Add(PointerEventType type, std::function<void(const PointerEvent&)> fn) {
        handlers.push_back({type, std::move(fn)});
    }
    void Fire(PointerEventType type, const PointerEvent& e);
};

// The smallest area a control takes presses in, in points each way (a fingertip): where its
// picture is smaller, the area is grown about the picture's centre. A press on a neighbour's
// picture still goes to that neighbour, and one on a plain picture drawn over the margin is
// taken by that picture.
constexpr float kMinTouchPoints = 44.0f;
// Whether the object is a control a finger presses: it has a button or an event trigger of its
// own, and is not a surface stretched over its whole parent (a swipe area).
bool IsTouchControl(const SceneObject& o);
// Where a control takes presses, in screen pixels (origin bottom left): its rectangle's bounds,
// grown to kMinTouchPoints each way.
Rect TouchArea(const UiRect& r);

// Routes presses to the UI: the topmost raycast target under the pointer takes it (or a
// control's margin, see kMinTouchPoints); a press that lands on the UI does not reach the 3D
// colliders behind it.
class Input;

class UiSystem : public Subsystem {
public:
    explicit UiSystem(Engine& e) : Subsystem(e) {}
    void DispatchTaps() override;
    void SceneUnloading() override {
        pressed_.clear();
        focused_ = nullptr;
    }
    // The topmost UI object with a raycast target under the screen point, or nullptr.
    SceneObject* HitTest(Vec2 screenPoint) const;
    // True when the UI took this frame's press (3D taps then skip it).
    bool pressTaken() const { return pressTaken_; }
    // Every UI object in draw order (back to front), for the renderer.
    void CollectDrawOrder(std::vector<SceneObject*>& out) const;
    // The button the arrow keys moved to (see KeyNavigation), drawn with a frame; or nullptr.
    const SceneObject* focused() const { return focused_; }

private:
    struct Pressed {
        int fingerId;
        SceneObject* target;
        Vec2 last;
    };
    void Press(int finger, Vec2 pos);
    void Move(int finger, Vec2 pos);
    void Release(int finger, Vec2 pos);
    // The arrow keys move the focus, Return presses the focused button.
    void Navigate(Input& in);
    std::vector<Pressed> pressed_;
    mutable std::vector<std::pair<int, SceneObject*>> canvases_;  // scratch, reused every frame
    bool pressTaken_ = false;
    SceneObject* focused_ = nullptr;
    std::vector<SceneObject*> focusable_;  // scratch, filled when a key asks for it
};

}  // namespace rt
