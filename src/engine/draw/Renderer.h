#pragma once
// Draws the frame: the main camera's 3D view (meshes, then sprites), the retained UI, the GUI
// pass's commands and, over everything, the advert panel. The same code draws for the window
// and for captures, so a capture is what the player saw. It records the frame into a FrameList
// and hands it to a Device: the software one it owns, or another set with SetDevice (the GPU).
//
// In software the 3D scene is rasterized at the quality level's fraction of the screen size and
// scaled up; text and the UI are drawn over it at the screen's own pixels. The GPU draws the
// scene at the screen's size at every level, multisampled from the middle level up (Quality::
// samples). Headless, drawing happens only when it is needed: when a capture asks for a frame,
// or every frame after SetDrawEveryFrame(true) (the window build's default).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/draw/Device.h"
#include "engine/draw/Font.h"
#include "engine/draw/FrameList.h"
#include "engine/draw/Pictures.h"
#include "engine/draw/Render.h"
#include "engine/draw/SoftwareDevice.h"

namespace rt {

struct GuiCommand;
class Camera;
class Image;
class Text;

class Renderer : public Subsystem {
public:
    explicit Renderer(Engine& e);
    ~Renderer() override;

    void SetDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    bool drawEveryFrame() const { return drawEveryFrame_; }

    void Draw() override;
    // Every picture the new scene names, hidden objects' among them, is read when its first
    // frame is drawn (a run that draws nothing reads none): showing a dialog later reads no
    // file and allocates nothing in the frame. Each scene's light is decided at load, from its
    // main camera (LightFor).
    void SceneLoaded() override;

    // Frames are drawn by `device` (the GPU) instead of the software device; nullptr goes back
    // to software. The device outlives its use here.
    void SetDevice(Device* device);
    Device* device() const { return device_; }

    // The scene's light, which every device draws with (until the next scene starts).
    void SetLight(const DirectionalLight& light) { light_ = light; }
    const DirectionalLight& light() const { return light_; }
    // The light a scene seen by `camera` gets: the sky is its clear colour, the up-facing half
    // of the ambient leans toward it, the down-facing half is a darker earth tone, and a
    // perspective view fades into that colour with distance. No camera: the plain default.
    static DirectionalLight LightFor(const Camera* camera);
    // Whether frames may ask for the sun's shadow map where the quality level has one (on by
    // default; the device comparison turns it off, as the software device draws none).
    void SetSunShadow(bool on) { sunShadow_ = on; }

    // Draws the scene as it is now, at `factor` times the screen size.
    void DrawFrame(int factor = 1);
    // The last drawn frame, at the screen size (times the factor it was drawn at), read back
    // from the device the first time it is asked for (empty when it cannot be read).
    const Framebuffer& frame();
    // The frame list of the last frame drawn.
    const FrameList& frameList() const { return frame_; }
    // The size the last frame's 3D scene was rasterized at, before it was scaled up.
    int renderWidth() const { return renderWidth_; }
    int renderHeight() const { return renderHeight_; }
    // The frame count of the last frame drawn (-1 before the first).
    long lastDrawnFrame() const { return lastDrawnFrame_; }

    // The last frame (drawing one first when there is none, or at another factor) as the bytes
    // of a PNG of `factor` times the screen size.
    bool Capture(std::string& png, int factor);

    Pictures& pictures() { return pictures_; }
    // Threads that share the rasterizing of a frame (0: one per core, at most a few). The
    // pixels come out the same with any number.
    void SetDrawThreads(int threads) { software_.SetThreads(threads); }

    // A line or two of figures (frame times, draw calls) drawn over everything, in screen
    // pixels, on a panel placed where it hides the least of the frame's UI (the top left when
    // nothing is there); empty: none. The text is copied into a buffer kept between frames.
    void SetOverlay(std::string_view text) { overlay_.assign(text); }
    const std::string& overlay() const { return overlay_; }

    // The advert panel's close button of the window build, in GUI pixels of the screen (origin
    // top left): in the safe area's top right corner, a fingertip wide at least.
    static Rect AdvertCloseButton(const Engine& engine);
    // The colour of the figures' panel.
    static constexpr Color kOverlayBackground{0, 0, 0, 0.6f};

private:
    struct SpriteItem {
        const SpriteRenderer* sprite;
        float depth;  // distance along the camera's view
        int index;    // scene order, to keep equal sprites stable
    };
    struct CachedMesh {
        MeshShape shape;
        int segments;
        std::unique_ptr<Mesh> mesh;
        Box3 bounds;  // the mesh's BoundingBox()
    };
    void Collect(const SceneObject* o);
    // The light of this frame: the scene's, with the sun's shadow map when it has one.
    DirectionalLight FrameLight() const;
    void DrawBlobShadows(FrameList& r, const Mat4& viewProj);
    const CachedMesh& MeshFor(MeshShape shape, int segments);
    void DrawScene(FrameList& list);
    // Reads the picture of that name and makes room for it in the frame list.
    void Prepare(const std::string& picture);
    void PrepareScene();
    bool ReadBack();
    void DrawWorld(FrameList& r);
    void DrawUi(FrameList& r);
    void DrawFocusFrame(FrameList& r, const Mat4& unit);
    void DrawUiImage(FrameList& r, const Image& image, const Mat4& unitToPixels, size_t slot, bool greyed);
    void DrawUiText(FrameList& r, const Text& text, float pixelScale, const Mat4& unitToPixels);
    void DrawGui(FrameList& r);
    void DrawGuiText(FrameList& r, const GuiCommand& c, Color tint, HAlign h, VAlign v);
    void DrawAdvert(FrameList& r);
    void DrawOverlay(FrameList& r);
    Rect OverlayPlace(const FrameList& r, float width, float height) const;
    Pictures::Slot& SlotAt(std::vector<Pictures::Slot>& slots, size_t i);

    bool drawEveryFrame_ = false;
    long lastDrawnFrame_ = -1;
    long drawStepFrame_ = -1;  // the frame whose drawing step ran last
    int drawnFactor_ = 0;
    int drawnWidth_ = 0, drawnHeight_ = 0;  // the screen-sized frame's size at the last drawing
    FrameList frame_;
    bool sceneToPrepare_ = false;
    SoftwareDevice software_;
    Device* device_ = &software_;
    DirectionalLight light_;
    bool sunShadow_ = true;
    bool readBack_ = false;               // shown_ holds the device's last frame
    const Framebuffer* shown_ = nullptr;  // the device's frame
    int renderWidth_ = 0, renderHeight_ = 0;
    float scaleX_ = 1, scaleY_ = 1;  // frame pixels per screen pixel (the capture factor)

    Pictures pictures_;
    Font font_;
    bool fontTried_ = false;
    std::string overlay_;

    std::vector<CachedMesh> meshes_;
    Mesh blobMesh_ = Mesh::Blob();
    Box3 blobBounds_ = blobMesh_.BoundingBox();

    // Per-frame lists, kept to reuse their storage.
    std::vector<const MeshRenderer*> meshRenderers_;
    std::vector<SpriteItem> sprites_;
    std::vector<const BlobShadow*> blobs_;
    std::vector<SceneObject*> uiOrder_;
    std::vector<const GuiCommand*> guiOrder_;
    std::vector<Pictures::Slot> meshSlots_, spriteSlots_, uiSlots_, guiSlots_;
};

}  // namespace rt
