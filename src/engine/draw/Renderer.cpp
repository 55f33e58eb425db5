#include "engine/draw/Renderer.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Files.h"
#include "engine/services/Adverts.h"
#include "engine/core/Camera.h"
#include "engine/ui/Gui.h"
#include "engine/services/Quality.h"
#include "engine/ui/Ui.h"

namespace rt {

RT_SUBSYSTEM(Renderer, 90);

namespace {

// Round shapes when there is no quality service.
constexpr int kDefaultSegments = 24;

// The GUI's looks: box and button backgrounds, the greying of disabled controls.
constexpr Color kGuiBoxColor{0.1f, 0.1f, 0.12f, 0.7f};
constexpr Color kGuiButtonColor{0.25f, 0.27f, 0.32f, 0.9f};
constexpr float kGuiTextPaddingPx = 4;
constexpr float kDisabledAlpha = 0.5f;
// A UI button that cannot be pressed shows its image darker.
constexpr Color kNotInteractableTint{0.6f, 0.6f, 0.6f, 0.8f};

// The advert panel, in screen pixels at a 540-pixel-high screen.
constexpr Color kAdvertBackground{0.08f, 0.08f, 0.1f, 1};
constexpr Color kAdvertText{0.95f, 0.95f, 0.95f, 1};
constexpr float kAdvertReferenceHeightPx = 540;
constexpr float kAdvertTitleSizePx = 64;
constexpr float kAdvertCountdownSizePx = 40;
constexpr float kAdvertCloseSizePx = 48;
constexpr float kAdvertCloseMarginPx = 16;

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// How bright a colour looks, 0 to 1.
float Brightness(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

Color Greyed(Color c) {
    float grey = Brightness(c);
    return {Lerp(c.r, grey, 0.6f), Lerp(c.g, grey, 0.6f), Lerp(c.b, grey, 0.6f), c.a * kDisabledAlpha};
}

// The affine map of the unit square onto a quad in GUI pixels: (0, 0) to the top left corner,
// (1, 0) to the top right, (0, 1) to the bottom left.
Mat4 UnitSquareTo(Vec2 topLeft, Vec2 topRight, Vec2 bottomLeft) {
    Mat4 m;
    m.At(0, 0) = topRight.x - topLeft.x;
    m.At(1, 0) = topRight.y - topLeft.y;
    m.At(0, 1) = bottomLeft.x - topLeft.x;
    m.At(1, 1) = bottomLeft.y - topLeft.y;
    m.At(0, 3) = topLeft.x;
    m.At(1, 3) = topLeft.y;
    return m;
}

// Maps `box` onto the unit square (the inverse of UnitSquareTo for an upright box).
Mat4 BoxToUnitSquare(Rect box) {
    Mat4 m;
    m.At(0, 0) = 1 / box.width;
    m.At(1, 1) = 1 / box.height;
    m.At(0, 3) = -box.x / box.width;
    m.At(1, 3) = -box.y / box.height;
    return m;
}

void AlignmentOf(TextAnchor a, TextStyle& style) {
    int i = int(a);
    style.horizontal = HAlign(i % 3);
    style.vertical = VAlign(i / 3);
}

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// ---- The scene's light
// The ambient of a scene without a sky of its own. The up-facing half of each scene's ambient
// takes kSkyAmbientShare of its sky's hue at that ambient's brightness (so a bright sky tints
// it without washing it out); the down-facing half is that ambient darkened toward an earth
// tone.
constexpr Color kBaseAmbient{0.35f, 0.35f, 0.4f, 1};
constexpr float kSkyAmbientShare = 0.5f;
constexpr Color kGroundTone{0.8f, 0.72f, 0.62f, 1};
// Fog over a perspective view: clear up to kFogStartM, wholly the sky colour at kFogEndM (or
// at the camera's far plane when that is nearer), so distant things fade in instead of
// appearing at a hard horizon.
constexpr float kFogStartM = 45;
constexpr float kFogEndM = 170;
// The part of the view the sun's shadow map covers, and how far toward the sun casters are
// gathered from beyond it.
constexpr float kSunShadowDistanceM = 40;
constexpr float kSunCasterReachM = 60;

// The scene's clip space carried into the sun's: an orthographic view along the light that
// holds the camera's view out to kSunShadowDistanceM. Its size is the bounding sphere of that
// part of the view, and its place moves in whole texels of the map, so shadow edges stay put
// while the camera turns and moves.
Mat4 ClipToSun(const Camera& camera, const Mat4& viewProj, Vec3 direction) {
    const Mat4 toWorld = viewProj.Inverse();
    const float span = std::max(camera.farClip - camera.nearClip, 1e-3f);
    const float t = Clamp01((kSunShadowDistanceM - camera.nearClip) / span);
    Vec3 corners[8];
    Vec3 centre = Vec3::Zero();
    for (int i = 0; i < 4; ++i) {
        const float x = i & 1 ? 1.0f : -1.0f, y = i & 2 ? 1.0f : -1.0f;
        const Vec3 near = toWorld.MultiplyPoint({x, y, -1}), far = toWorld.MultiplyPoint({x, y, 1});
        corners[i] = near;
        corners[i + 4] = Lerp(near, far, t);
    }
    for (Vec3 c : corners) centre = centre + c * 0.125f;
    float radius = 1e-3f;
    for (Vec3 c : corners) radius = std::max(radius, (c - centre).Length());
    const Vec3 forward = direction.Normalized();
    const Vec3 up0 = std::fabs(forward.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Vec3 right = Cross(up0, forward).Normalized(), up = Cross(forward, right);
    const float texel = 2 * radius / float(DirectionalLight::kSunMapSize);
    const float cx = std::floor(Dot(centre, right) / texel) * texel;
    const float cy = std::floor(Dot(centre, up) / texel) * texel;
    const float nearest = Dot(centre, forward) - radius - kSunCasterReachM, depth = 2 * radius + kSunCasterReachM;
    Mat4 sun;
    const Vec3 rows[3] = {right * (1 / radius), up * (1 / radius), forward * (2 / depth)};
    const float offsets[3] = {-cx / radius, -cy / radius, -2 * nearest / depth - 1};
    for (int row = 0; row < 3; ++row) {
        sun.At(row, 0) = rows[row].x;
        sun.At(row, 1) = rows[row].y;
        sun.At(row, 2) = rows[row].z;
        sun.At(row, 3) = offsets[row];
    }
    return sun * toWorld;
}

// ---- Blob shadows
constexpr float kBlobOpacity = 0.45f;
constexpr float kBlobLiftM = 0.03f;       // above the ground, clear of road markings
constexpr float kBlobFadeHeightM = 3.0f;  // gone at this height above where it stands
constexpr float kBlobShrink = 0.4f;       // the share of its size lost by then
constexpr float kBlobSinkM = 0.25f;       // below the ground by this much (a pit): gone

// `v` flattened onto the ground and of unit length, or `fallback` when it is upright.
Vec3 GroundAxis(Vec3 v, Vec3 fallback) {
    const Vec3 flat{v.x, 0, v.z};
    const float length = flat.Length();
    return length > 1e-4f ? flat * (1 / length) : fallback;
}

}  // namespace

DirectionalLight Renderer::LightFor(const Camera* camera) {
    DirectionalLight light;  // the sun's direction, colour and strength are the same everywhere
    if (!camera) return light;
    const Color sky = camera->background;
    const float k = Brightness(kBaseAmbient) / std::max(Brightness(sky), 1e-3f);
    light.skyAmbient = {Lerp(kBaseAmbient.r, std::min(sky.r * k, 1.0f), kSkyAmbientShare),
                        Lerp(kBaseAmbient.g, std::min(sky.g * k, 1.0f), kSkyAmbientShare),
                        Lerp(kBaseAmbient.b, std::min(sky.b * k, 1.0f), kSkyAmbientShare), 1};
    light.groundAmbient = Mul(kBaseAmbient, kGroundTone);
    if (camera->orthographic) return light;
    light.fog = {sky.r, sky.g, sky.b, 1};
    light.fogEnd = std::min(kFogEndM, camera->farClip);
    light.fogStart = std::min(kFogStartM, light.fogEnd * 0.5f);
    return light;
}

DirectionalLight Renderer::FrameLight() const {
    DirectionalLight light = light_;
    light.sunShadow = false;
    light.clipToSun = Mat4{};
    auto* quality = engine().Get<Quality>();
    const Camera* camera = Camera::main(engine());
    if (!sunShadow_ || !quality || !quality->sunShadow() || !camera || camera->orthographic) return light;
    light.sunShadow = true;
    light.clipToSun = ClipToSun(*camera, camera->drawnProjection() * camera->drawnView(), light.direction);
    return light;
}

Renderer::Renderer(Engine& e) : Subsystem(e), pictures_(e.config().contentDir, e.log()) {
    drawEveryFrame_ = !e.headless();
    e.SetCaptureHandler([this](std::string& png, int factor) { return Capture(png, factor); });
}

Renderer::~Renderer() {
    engine().SetCaptureHandler({});
    device_->ReleaseResources();
}

Rect Renderer::AdvertCloseButton(const Engine& engine) {
    float k = float(engine.screenHeight()) / kAdvertReferenceHeightPx;
    float size = std::max(kAdvertCloseSizePx * k, kMinTouchPoints * engine.pixelRatio());
    float margin = kAdvertCloseMarginPx * k;
    Rect safe = engine.SafeArea();
    float top = float(engine.screenHeight()) - safe.y - safe.height;
    return {safe.x + safe.width - margin - size, top + margin, size, size};
}

void Renderer::Prepare(const std::string& picture) {
    if (!picture.empty()) frame_.Prepare(pictures_.Get(picture));
}

void Renderer::SceneLoaded() {
    sceneToPrepare_ = true;
    light_ = LightFor(Camera::main(engine()));
}

void Renderer::PrepareScene() {
    sceneToPrepare_ = false;
    Engine& e = engine();
    for (const Image* image : e.FindObjectsOfType<Image>(true)) Prepare(image->sprite);
    for (const SpriteRenderer* s : e.FindObjectsOfType<SpriteRenderer>(true)) Prepare(s->sprite);
    for (const MeshRenderer* m : e.FindObjectsOfType<MeshRenderer>(true)) Prepare(m->texture);
}

void Renderer::Draw() {
    drawStepFrame_ = long(engine().time().frameCount);
    if (drawEveryFrame_) DrawFrame(1);
}

void Renderer::DrawFrame(int factor) {
    // The font is read on the first drawing, so engines that never draw never read it.
    if (!fontTried_) {
        fontTried_ = true;
        std::string path = engine().config().contentDir + "/" + Font::kContentPath;
        std::string why;
        if (!font_.Load(path, &why))
            engine().log().Warning("font " + path + " refused (" + why + "): text is not drawn");
    }
    factor = std::max(factor, 1);
    int outW = std::max(engine().screenWidth(), 1) * factor;
    int outH = std::max(engine().screenHeight(), 1) * factor;
    // Only the 3D scene is drawn smaller, and only in software: the GPU draws it at the screen's
    // size at every level. Text and the UI are always drawn at the screen's own pixels.
    auto* quality = engine().Get<Quality>();
    float scale = quality && device_ == &software_ ? quality->renderScale() : 1.0f;
    renderWidth_ = std::max(1, int(std::lround(float(outW) * scale)));
    renderHeight_ = std::max(1, int(std::lround(float(outH) * scale)));
    scaleX_ = float(outW) / float(std::max(engine().screenWidth(), 1));
    scaleY_ = float(outH) / float(std::max(engine().screenHeight(), 1));
    frame_.Begin(outW, outH, FrameLight());
    DrawScene(frame_);
    frame_.End();
    device_->SetSamples(quality ? quality->samples() : 1);
    device_->Submit(frame_);
    if (std::string why = device_->TakeWarning(); !why.empty()) engine().log().Warning(why);
    readBack_ = false;
    lastDrawnFrame_ = long(engine().time().frameCount);
    drawnFactor_ = factor;
    drawnWidth_ = outW;
    drawnHeight_ = outH;
}

void Renderer::SetDevice(Device* device) {
    if (!device) device = &software_;
    if (device_ != device) {
        device_->ReleaseResources();
        frame_.ForgetResources();
    }
    device_ = device;
    lastDrawnFrame_ = -1;
    readBack_ = false;
}

// The device's last frame.
bool Renderer::ReadBack() {
    if (readBack_) return true;
    const Framebuffer* drawn = device_->ReadFrame();
    if (!drawn || drawn->Width() != drawnWidth_ || drawn->Height() != drawnHeight_) return false;
    shown_ = drawn;
    readBack_ = true;
    return true;
}

const Framebuffer& Renderer::frame() {
    if (!ReadBack()) {
        static const Framebuffer kNone;
        return kNone;
    }
    return *shown_;
}

void Renderer::DrawScene(FrameList& r) {
    if (sceneToPrepare_) PrepareScene();
    DrawWorld(r);
    r.EndScene(renderWidth_, renderHeight_);
    DrawUi(r);
    DrawGui(r);
    DrawAdvert(r);
    DrawOverlay(r);
}

Pictures::Slot& Renderer::SlotAt(std::vector<Pictures::Slot>& slots, size_t i) {
    if (slots.size() <= i) slots.resize(i + 1);
    return slots[i];
}

// ---------------------------------------------------------------- the 3D view

const Renderer::CachedMesh& Renderer::MeshFor(MeshShape shape, int segments) {
    bool round = shape == MeshShape::Sphere || shape == MeshShape::Capsule || shape == MeshShape::Cylinder;
    if (!round) segments = 0;
    for (auto& m : meshes_)
        if (m.shape == shape && m.segments == segments) return m;
    Mesh mesh;
    switch (shape) {
        case MeshShape::Box: mesh = Mesh::Box(); break;
        case MeshShape::Sphere: mesh = Mesh::Sphere(0.5f, segments); break;
        case MeshShape::Capsule: mesh = Mesh::Capsule(0.5f, 2.0f, segments); break;
        case MeshShape::Cylinder: mesh = Mesh::Cylinder(0.5f, 2.0f, segments); break;
        case MeshShape::Plane: mesh = Mesh::Plane(); break;
        case MeshShape::Quad: mesh = Mesh::Quad(); break;
    }
    Box3 bounds = mesh.BoundingBox();
    meshes_.push_back({shape, segments, std::make_unique<Mesh>(std::move(mesh)), bounds});
    return meshes_.back();
}

void Renderer::Collect(const SceneObject* o) {
    if (!o->activeInHierarchy()) return;
    // Matched by class (none has subclasses), which is cheaper than a cast per component.
    const ClassInfoBase& meshClass = MeshRenderer::StaticClass();
    const ClassInfoBase& spriteClass = SpriteRenderer::StaticClass();
    const ClassInfoBase& blobClass = BlobShadow::StaticClass();
    for (auto& c : o->components()) {
        const ClassInfoBase& type = c->Class();
        if (&type == &meshClass) {
            auto* m = static_cast<const MeshRenderer*>(c.get());
            if (m->enabled()) meshRenderers_.push_back(m);
        } else if (&type == &spriteClass) {
            auto* s = static_cast<const SpriteRenderer*>(c.get());
            if (s->enabled()) sprites_.push_back({s, 0, int(sprites_.size())});
        } else if (&type == &blobClass) {
            auto* b = static_cast<const BlobShadow*>(c.get());
            if (b->enabled()) blobs_.push_back(b);
        }
    }
    for (auto* child : o->children()) Collect(child);
}

void Renderer::DrawWorld(FrameList& r) {
    Camera* camera = Camera::main(engine());
    r.Clear(camera ? camera->background : Color::Black());
    if (!camera) return;
    meshRenderers_.clear();
    sprites_.clear();
    blobs_.clear();
    for (auto* root : engine().roots()) Collect(root);

    auto* quality = engine().Get<Quality>();
    int segments = quality ? quality->meshSegments() : kDefaultSegments;
    Mat4 view = camera->drawnView();
    Mat4 viewProj = camera->drawnProjection() * view;
    for (size_t i = 0; i < meshRenderers_.size(); ++i) {
        const MeshRenderer& m = *meshRenderers_[i];
        MeshOptions options;
        options.lit = m.lit;
        // What glows (the sun, lamps) keeps its colour at any distance.
        options.fogged = m.lit;
        if (m.shape == MeshShape::Quad) options.cullBackFaces = false;
        if (!m.texture.empty()) options.texture = &pictures_.Resolve(SlotAt(meshSlots_, i), m.texture);
        const CachedMesh& cached = MeshFor(m.shape, segments);
        options.bounds = &cached.bounds;
        r.DrawMesh(*cached.mesh, m.object()->localToWorld(), viewProj, m.color, options);
    }
    DrawBlobShadows(r, viewProj);

    // Sprites: by sorting order, then from far to near, each blended over what is behind it.
    for (auto& s : sprites_) s.depth = view.MultiplyPoint3x4(s.sprite->object()->position()).z;
    std::sort(sprites_.begin(), sprites_.end(), [](const SpriteItem& a, const SpriteItem& b) {
        if (a.sprite->sortingOrder != b.sprite->sortingOrder) return a.sprite->sortingOrder < b.sprite->sortingOrder;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.index < b.index;
    });
    const CachedMesh& quad = MeshFor(MeshShape::Quad, 0);
    MeshOptions spriteOptions;
    spriteOptions.bounds = &quad.bounds;
    spriteOptions.lit = false;
    spriteOptions.cullBackFaces = false;
    spriteOptions.depthWrite = false;
    spriteOptions.fogged = false;
    for (size_t i = 0; i < sprites_.size(); ++i) {
        const SpriteRenderer& s = *sprites_[i].sprite;
        spriteOptions.texture = s.sprite.empty() ? nullptr : &pictures_.Resolve(SlotAt(spriteSlots_, i), s.sprite);
        Mat4 model = s.object()->localToWorld() * Mat4::Scale({s.size.x, s.size.y, 1});
        r.DrawMesh(*quad.mesh, model, viewProj, s.color, spriteOptions);
    }
}

// Over the opaque meshes drawn before them, in one instanced draw on the GPU.
void Renderer::DrawBlobShadows(FrameList& r, const Mat4& viewProj) {
    MeshOptions options;
    options.lit = false;
    options.cullBackFaces = false;
    options.depthWrite = false;
    options.bounds = &blobBounds_;
    for (const BlobShadow* b : blobs_) {
        const Mat4 world = b->object()->localToWorld();
        const float height = world.At(1, 3) - b->ground - b->rest;
        if (height < -kBlobSinkM) continue;
        const float rise = Clamp01(height / kBlobFadeHeightM);
        const float opacity = kBlobOpacity * (1 - rise), scale = 1 - kBlobShrink * rise;
        if (opacity <= 0) continue;
        const Vec3 across = GroundAxis({world.At(0, 0), 0, world.At(2, 0)}, {1, 0, 0}) * (b->size.x * scale);
        const Vec3 along = GroundAxis({world.At(0, 2), 0, world.At(2, 2)}, {0, 0, 1}) * (b->size.y * scale);
        Mat4 model;
        const Vec3 columns[4] = {across, {0, 1, 0}, along, {world.At(0, 3), b->ground + kBlobLiftM, world.At(2, 3)}};
        for (int col = 0; col < 4; ++col) {
            model.At(0, col) = columns[col].x;
            model.At(1, col) = columns[col].y;
            model.At(2, col) = columns[col].z;
        }
        r.DrawMesh(blobMesh_, model, viewProj, {0, 0, 0, opacity}, options);
    }
}

// ---------------------------------------------------------------- the retained UI

void Renderer::DrawUi(FrameList& r) {
    auto* ui = engine().Get<UiSystem>();
    if (!ui) return;
    ui->CollectDrawOrder(uiOrder_);
    float screenH = float(engine().screenHeight());
    auto toPixels = [&](Vec2 screen) { return Vec2{screen.x * scaleX_, (screenH - screen.y) * scaleY_}; };
    size_t imageSlot = 0;
    for (SceneObject* o : uiOrder_) {
        const UiRect* rect = o->GetComponent<UiRect>();
        if (!rect) continue;
        Vec2 k[4];  // bottom left, top left, top right, bottom right
        rect->ScreenCorners(k);
        Mat4 unit = UnitSquareTo(toPixels(k[1]), toPixels(k[2]), toPixels(k[0]));
        const Canvas* canvas = o->GetComponentInParent<Canvas>();
        float pixelScale = (canvas ? canvas->ScaleFactor() : 1.0f) * scaleY_;
        const Button* button = o->GetComponent<Button>();
        bool greyed = button && button->enabled() && !button->interactable;
        for (auto& c : o->components()) {
            if (auto* image = dynamic_cast<const Image*>(c.get()); image && image->enabled())
                DrawUiImage(r, *image, unit, imageSlot++, greyed);
            else if (auto* text = dynamic_cast<const Text*>(c.get()); text && text->enabled())
                DrawUiText(r, *text, pixelScale, unit);
        }
        if (o == ui->focused()) DrawFocusFrame(r, unit);
    }
}

// A frame around the button the arrow keys (a gamepad) moved to, just outside its rectangle.
void Renderer::DrawFocusFrame(FrameList& r, const Mat4& unit) {
    constexpr float kFramePx = 5;
    float w = Length({unit.At(0, 0), unit.At(1, 0)}), h = Length({unit.At(0, 1), unit.At(1, 1)});
    if (w <= 0 || h <= 0) return;
    float tx = kFramePx * scaleY_ / w, ty = kFramePx * scaleY_ / h;
    constexpr Color kFocus{1, 1, 1, 0.95f};
    r.FillRect({-tx, -ty, 1 + 2 * tx, ty}, kFocus, unit);
    r.FillRect({-tx, 1, 1 + 2 * tx, ty}, kFocus, unit);
    r.FillRect({-tx, 0, tx, 1}, kFocus, unit);
    r.FillRect({1, 0, tx, 1}, kFocus, unit);
}

void Renderer::DrawUiImage(FrameList& r, const Image& image, const Mat4& unit, size_t slot, bool greyed) {
    Color tint = greyed ? Mul(image.color, kNotInteractableTint) : image.color;
    float fill = Clamp01(image.fillAmount);
    if (fill <= 0 || tint.a <= 0) return;
    if (image.sprite.empty()) {
        r.FillRect({0, 0, fill, 1}, tint, unit);
        return;
    }
    const Picture& picture = pictures_.Resolve(SlotAt(uiSlots_, slot), image.sprite);
    Rect dst{0, 0, 1, 1};
    if (image.preserveAspect && !picture.Empty()) {
        // Fit the picture inside the rectangle, centred.
        float w = Length({unit.At(0, 0), unit.At(1, 0)}), h = Length({unit.At(0, 1), unit.At(1, 1)});
        float rectAspect = h > 0 ? w / h : 1, pictureAspect = float(picture.Width()) / float(picture.Height());
        if (rectAspect > pictureAspect)
            dst = {(1 - pictureAspect / rectAspect) / 2, 0, pictureAspect / rectAspect, 1};
        else
            dst = {0, (1 - rectAspect / pictureAspect) / 2, 1, rectAspect / pictureAspect};
    }
    // The fill cuts the picture from the left.
    dst.width *= fill;
    r.DrawPicture(picture, dst, tint, unit, {0, 0, fill, 1});
}

void Renderer::DrawUiText(FrameList& r, const Text& text, float pixelScale, const Mat4& unit) {
    if (text.text.empty() || text.color.a <= 0) return;
    Rect s = text.object()->GetComponent<UiRect>()->ScreenRect();
    float screenH = float(engine().screenHeight());
    Rect box{s.x * scaleX_, (screenH - s.y - s.height) * scaleY_, s.width * scaleX_, s.height * scaleY_};
    if (box.width <= 0 || box.height <= 0) return;
    TextStyle style;
    AlignmentOf(text.alignment, style);
    style.wrap = true;
    // The upright box carried onto the object's (possibly turned) corners.
    font_.DrawText(r, text.text, box, float(text.fontSize) * pixelScale, text.color, style,
                   unit * BoxToUnitSquare(box));
}

// ---------------------------------------------------------------- the GUI pass

void Renderer::DrawGui(FrameList& r) {
    auto* gui = engine().Get<Gui>();
    if (!gui) return;
    for (const std::string& name : gui->TakePreparedPictures()) Prepare(name);
    gui->Sorted(guiOrder_);
    Mat4 toPixels = Mat4::Scale({scaleX_, scaleY_, 1});
    for (size_t i = 0; i < guiOrder_.size(); ++i) {
        const GuiCommand& c = *guiOrder_[i];
        Color tint = c.enabled ? c.color : Greyed(c.color);
        Mat4 transform = toPixels * c.matrix;
        switch (c.kind) {
            case GuiCommandKind::Texture:
                if (!c.texture.empty())
                    r.DrawPicture(pictures_.Resolve(SlotAt(guiSlots_, i), c.texture), c.rect, tint, transform);
                break;
            case GuiCommandKind::Box:
                if (c.style.hasBackground) r.FillRect(c.rect, Mul(kGuiBoxColor, tint), transform);
                DrawGuiText(r, c, tint, HAlign::Center, VAlign::Top);
                break;
            case GuiCommandKind::Label: DrawGuiText(r, c, tint, HAlign::Left, VAlign::Top); break;
            case GuiCommandKind::Button:
                if (c.style.hasBackground) r.FillRect(c.rect, Mul(kGuiButtonColor, tint), transform);
                DrawGuiText(r, c, tint, HAlign::Center, VAlign::Middle);
                break;
        }
    }
}

void Renderer::DrawGuiText(FrameList& r, const GuiCommand& c, Color tint, HAlign h, VAlign v) {
    if (c.text.empty()) return;
    // Laid out in render pixels, so the glyphs are baked at the size they are drawn.
    Rect box{(c.rect.x + kGuiTextPaddingPx) * scaleX_, (c.rect.y + kGuiTextPaddingPx) * scaleY_,
             (c.rect.width - 2 * kGuiTextPaddingPx) * scaleX_, (c.rect.height - 2 * kGuiTextPaddingPx) * scaleY_};
    if (box.width <= 0 || box.height <= 0) return;
    Mat4 transform = Mat4::Scale({scaleX_, scaleY_, 1}) * c.matrix * Mat4::Scale({1 / scaleX_, 1 / scaleY_, 1});
    TextStyle style;
    style.horizontal = h;
    style.vertical = v;
    style.wrap = true;
    font_.DrawText(r, c.text, box, float(c.style.fontSize) * scaleY_, Mul(c.style.textColor, tint), style, transform);
}

// ---------------------------------------------------------------- the figures overlay

namespace {

// The area of the overlap of two rectangles.
float OverlapArea(Rect a, Rect b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

Rect Renderer::OverlayPlace(const FrameList& r, float width, float height) const {
    // Where the panel may go, most wanted first: the corners, the middles of the edges, then
    // the rest of a grid of three columns and five rows.
    constexpr int kColumns = 3, kRows = 5;
    constexpr int kOrder[kColumns * kRows][2] = {{0, 0}, {2, 0}, {0, 4}, {2, 4}, {1, 0}, {1, 4}, {0, 2}, {2, 2},
                                                 {0, 1}, {2, 1}, {0, 3}, {2, 3}, {1, 1}, {1, 3}, {1, 2}};
    const float frameW = float(r.Width()), frameH = float(r.Height());
    Rect places[kColumns * kRows];
    float covered[kColumns * kRows] = {};
    for (int i = 0; i < kColumns * kRows; ++i) {
        const float x = std::max(0.0f, (frameW - width) * float(kOrder[i][0]) / float(kColumns - 1));
        const float y = std::max(0.0f, (frameH - height) * float(kOrder[i][1]) / float(kRows - 1));
        places[i] = {x, y, width, height};
    }
    // The UI and GUI drawn so far, as the bounds of their quads. Nearly clear ones and those
    // as large as a third of the frame (backgrounds, dimming) are not what the panel would hide.
    const auto& items = r.items();
    for (size_t k = r.sceneItems(); k < items.size(); ++k) {
        const FrameList::Item& item = items[k];
        if (item.kind != FrameList::ItemKind::Quad || item.color.a < 0.05f) continue;
        Vec2 corners[4];
        QuadCorners(item.rect, item.transform, corners);
        float left = corners[0].x, right = left, top = corners[0].y, bottom = top;
        for (const Vec2& c : corners) {
            left = std::min(left, c.x);
            right = std::max(right, c.x);
            top = std::min(top, c.y);
            bottom = std::max(bottom, c.y);
        }
        const Rect bounds{left, top, right - left, bottom - top};
        if (bounds.width * bounds.height > frameW * frameH / 3) continue;
        for (int i = 0; i < kColumns * kRows; ++i) covered[i] += OverlapArea(places[i], bounds);
    }
    int best = 0;
    for (int i = 1; i < kColumns * kRows; ++i)
        if (covered[i] < covered[best]) best = i;
    return places[best];
}

void Renderer::DrawOverlay(FrameList& r) {
    if (overlay_.empty()) return;
    constexpr float kTextPx = 16, kPaddingPx = 6, kWidthPx = 430, kLineHeightPx = 20;
    int lines = 1 + int(std::count(overlay_.begin(), overlay_.end(), '\n'));
    // Screen pixels, whatever the quality level's resolution: the text stays the same size. The
    // panel goes where it hides the least of the screen's UI.
    const Rect panel = OverlayPlace(r, (kWidthPx + 2 * kPaddingPx) * scaleX_,
                                    (kLineHeightPx * float(lines) + 2 * kPaddingPx) * scaleY_);
    r.FillRect(panel, kOverlayBackground);
    Rect box{panel.x + kPaddingPx * scaleX_, panel.y + kPaddingPx * scaleY_, kWidthPx * scaleX_,
             kLineHeightPx * float(lines) * scaleY_};
    TextStyle style;
    style.horizontal = HAlign::Left;
    style.vertical = VAlign::Top;
    font_.DrawText(r, overlay_, box, kTextPx * scaleY_, Color{1, 1, 0.6f, 1}, style, Mat4{});
}

// ---------------------------------------------------------------- the advert panel

void Renderer::DrawAdvert(FrameList& r) {
    auto* ads = engine().Get<Adverts>();
    if (!ads || !ads->showing()) return;
    float w = float(r.Width()), h = float(r.Height());
    float k = float(engine().screenHeight()) / kAdvertReferenceHeightPx * scaleY_;
    r.FillRect({0, 0, w, h}, kAdvertBackground);
    TextStyle centred;
    centred.horizontal = HAlign::Center;
    centred.vertical = VAlign::Middle;
    font_.DrawText(r, "Advert", {0, 0, w, h * 0.5f}, kAdvertTitleSizePx * k, kAdvertText, centred);
    char countdown[16];
    std::snprintf(countdown, sizeof countdown, "%d", int(std::ceil(std::max(ads->secondsLeft(), 0.0f))));
    font_.DrawText(r, countdown, {0, h * 0.5f, w, h * 0.25f}, kAdvertCountdownSizePx * k, kAdvertText, centred);
    if (engine().headless()) return;
    Rect close = AdvertCloseButton(engine());
    Rect px{close.x * scaleX_, close.y * scaleY_, close.width * scaleX_, close.height * scaleY_};
    r.FillRect(px, kGuiButtonColor);
    font_.DrawText(r, "X", px, kAdvertCountdownSizePx * k * 0.8f, kAdvertText, centred);
}

// ---------------------------------------------------------------- captures

bool Renderer::Capture(std::string& png, int factor) {
    factor = std::max(factor, 1);
    // Before this frame's drawing step the last frame is the one before; after it, this one.
    long now = long(engine().time().frameCount);
    long last = drawStepFrame_ == now ? now : now - 1;
    bool fresh = lastDrawnFrame_ >= 0 && lastDrawnFrame_ >= last && drawnFactor_ == factor &&
                 drawnWidth_ == engine().screenWidth() * factor && drawnHeight_ == engine().screenHeight() * factor;
    if (!fresh) DrawFrame(factor);
    if (!ReadBack()) {
        engine().log().Warning("cannot read the frame back for a capture");
        return false;
    }
    return shown_->EncodePng(png);
}

}  // namespace rt
