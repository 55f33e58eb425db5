// The frame list without pixels: what it keeps of each mesh, quad and picture, how it gathers
// meshes into instanced draws and quads into batches, the conventions every device reads from
// it, and what a device is asked to make (through a device that only records).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingDevice.h"
#include "engine/draw/FrameList.h"

namespace rt {
namespace {

// Records small frames into a FrameList and checks the lists it leaves behind, without rendering a
// pixel. A test calls Begin, makes its draw calls, calls End and only then reads items, draws,
// meshes, pictures, instances or batch vertices. Items mirror the calls that were kept, while
// draws are the gathered form that a device would carry out. The device test goes one step further
// and submits the same list again and again to a recording device, to see which meshes and
// pictures it makes anew.
constexpr int kSize = 100;

// A camera at the origin looking along +z.
Mat4 ViewProj() { return Mat4::Perspective(60.0f, 1.0f, 0.3f, 100.0f); }
// At z = 5 the 60 degree view reaches 5 * tan(30), about 2.89, to each side, so a unit box at x =
// 0 is well inside it.
Mat4 Ahead(float x = 0) { return Mat4::Translate({x, 0, 5}); }

// Takes its mesh by value, so the caller's keeps its normals. With none left, a mesh that asks for
// lighting has to fall back to the unlit pipeline.
Mesh Unnormalled(Mesh mesh) {
    mesh.normals.clear();
    return mesh;
}

// Puts the alpha in the vertex colours alone. Drawn with an opaque tint, the mesh can then be
// found blended only by looking at those colours.
Mesh Translucent(Mesh mesh) {
    mesh.colors.assign(mesh.VertexCount(), Color{1, 1, 1, 0.5f});
    return mesh;
}

// Leaves depthTest at its default, which is on: the sprite cases below expect it true and the
// batch test relies on it to split a batch. The options hold only the pointer, so the picture must
// outlive their use.
MeshOptions SpriteOptions(const Picture* picture) {
    MeshOptions o;
    o.lit = false;
    o.cullBackFaces = false;
    o.depthWrite = false;
    o.texture = picture;
    return o;
}

// Reduces the draws to their kinds, in order, so that a test can compare the whole sequence at
// once before it indexes into single draws.
std::vector<FrameList::DrawKind> Kinds(const FrameList& f) {
    std::vector<FrameList::DrawKind> kinds;
    for (const auto& d : f.draws()) kinds.push_back(d.kind);
    return kinds;
}

// Boxes and spheres alternate, so gathering has to reach past a different mesh: the red and green
// boxes, first and third of the mesh calls, become one draw of two instances. The two blended
// meshes come last and in the opposite order, sphere before box, so sorting them by mesh would
// show.
TEST(FrameListTest, OpaqueMeshesGatherIntoInstancedDrawsBlendedOnesKeepTheirOrder) {
    const Mesh box = Mesh::Box(), sphere = Mesh::Sphere(0.5f, 8);
    FrameList f;
    f.Begin(kSize, kSize);
    f.Clear(Color::Black());
    f.DrawMesh(box, Ahead(0), ViewProj(), Color{1, 0, 0, 1});
    f.DrawMesh(sphere, Ahead(1), ViewProj(), Color::White());
    f.DrawMesh(box, Ahead(2), ViewProj(), Color{0, 1, 0, 1});
    f.DrawMesh(sphere, Ahead(3), ViewProj(), Color{1, 1, 1, 0.5f});
    f.DrawMesh(box, Ahead(4), ViewProj(), Color{1, 1, 1, 0.5f});
    f.FillRect({0, 0, 10, 10}, Color::White());
    f.End();

    // The items stay in the order drawn; the draws gather the two opaque boxes.
    ASSERT_EQ(f.items().size(), 7u);
    // Item 0 is the clear and item 1 the first box, which names mesh 0; the sphere is the second
    // mesh named, hence index 1.
    EXPECT_EQ(f.items()[2].mesh, 1u);
    EXPECT_EQ(f.items()[3].color, (Color{0, 1, 0, 1}));
    using K = FrameList::DrawKind;
    EXPECT_EQ(Kinds(f), (std::vector<K>{K::Clear, K::Meshes, K::Meshes, K::Meshes, K::Meshes, K::Batch}));
    const auto& d = f.draws();
    EXPECT_EQ(f.meshes()[d[1].mesh].mesh, &box);
    EXPECT_EQ(d[1].count, 2u);
    EXPECT_FALSE(d[1].pipeline.blended);
    EXPECT_EQ(f.meshes()[d[2].mesh].mesh, &sphere);
    EXPECT_TRUE(d[3].pipeline.blended && d[4].pipeline.blended);
    EXPECT_EQ(f.meshes()[d[3].mesh].mesh, &sphere);  // the blended ones in the order drawn
    EXPECT_EQ(f.meshes()[d[4].mesh].mesh, &box);
    // The boxes' instances side by side, each with its own tint.
    ASSERT_EQ(f.instances().size(), 5u);
    // Instances are found through the draw's own first index, not by call order: red sits at first
    // and green right after it, although a sphere was drawn between them.
    EXPECT_EQ(f.instances()[d[1].first].tint[0], 1.0f);
    EXPECT_EQ(f.instances()[d[1].first + 1].tint[1], 1.0f);
    EXPECT_EQ(f.meshesDrawn(), 5);
    ASSERT_EQ(f.meshes().size(), 2u);  // each mesh named once
}

// Each case changes one or a few inputs and states the whole pipeline key, so a flag that changes
// by accident fails as well. Batching needs more than sprite options: the same options give a
// Meshes draw when the picture is missing or when the mesh is a box.
TEST(FrameListTest, PipelineKeyAndRouteFollowTheMeshAndItsOptions) {
    const Picture opaque(2, 2, {10, 20, 30, 255}), seeThrough(2, 2, {10, 20, 30, 128}), empty;
    const Mesh box = Mesh::Box(), bare = Unnormalled(Mesh::Box()), faded = Translucent(Mesh::Box());
    const Mesh quad = Mesh::Quad();
    MeshOptions unculled;
    unculled.cullBackFaces = false;
    unculled.depthTest = false;
    MeshOptions textured;
    textured.texture = &opaque;
    MeshOptions seeThroughTexture;
    seeThroughTexture.texture = &seeThrough;
    MeshOptions emptyTexture;
    emptyTexture.texture = &empty;
    using P = FrameList::Pipeline;
    struct Case {
        const char* name;
        const Mesh* mesh;
        MeshOptions options;
        float alpha;
        P pipeline;  // lit, textured, blended, cull, depthTest, depthWrite
        bool batched;
    };
    const Case cases[] = {
        {"lit box", &box, {}, 1, {true, false, false, true, true, true}, false},
        {"lit asked, no normals", &bare, {}, 1, {false, false, false, true, true, true}, false},
        {"tint with alpha", &box, {}, 0.5f, {true, false, true, true, true, true}, false},
        {"vertex colours with alpha", &faded, {}, 1, {true, false, true, true, true, true}, false},
        {"both faces, no depth test", &box, unculled, 1, {true, false, false, false, false, true}, false},
        {"opaque texture", &box, textured, 1, {true, true, false, true, true, true}, false},
        {"texture with alpha", &box, seeThroughTexture, 1, {true, true, true, true, true, true}, false},
        {"empty texture is none", &box, emptyTexture, 1, {true, false, false, true, true, true}, false},
        {"sprite", &quad, SpriteOptions(&opaque), 1, {false, true, false, false, true, false}, true},
        {"sprite without a picture",
         &quad,
         SpriteOptions(nullptr),
         1,
         {false, false, false, false, true, false},
         false},
        {"big mesh drawn like a sprite",
         &box,
         SpriteOptions(&opaque),
         1,
         {false, true, false, false, true, false},
         false},
    };
    // A new list for each case keeps the expected item and draw at index 0 and lets no picture or
    // mesh carry over from the case before.
    for (const Case& c : cases) {
        FrameList f;
        f.Begin(kSize, kSize);
        f.DrawMesh(*c.mesh, Ahead(), ViewProj(), Color{1, 1, 1, c.alpha}, c.options);
        f.End();
        ASSERT_EQ(f.items().size(), 1u) << c.name;
        EXPECT_EQ(f.items()[0].pipeline, c.pipeline) << c.name;
        // The item names a picture exactly when its pipeline is textured, so an empty picture
        // leaves kNone just as a null one does.
        EXPECT_EQ(f.items()[0].picture != FrameList::kNone, c.pipeline.textured) << c.name;
        ASSERT_EQ(f.draws().size(), 1u) << c.name;
        EXPECT_EQ(f.draws()[0].kind, c.batched ? FrameList::DrawKind::Batch : FrameList::DrawKind::Meshes) << c.name;
        // A batched sprite still has its key on the item, checked above; the draw's own pipeline
        // is compared only for Meshes draws.
        if (!c.batched) {
            EXPECT_EQ(f.draws()[0].pipeline, c.pipeline) << c.name;
        }
    }
}

// Culling takes the bounds through the model matrix. The edge case has its centre at x = 2.9, just
// outside the half width of about 2.89 at z = 5, but the box starts at 2.4 and so must stay. The
// box scaled by 10 surrounds the camera and must stay too.
TEST(FrameListTest, MeshWhollyOutsideTheViewIsCulledAndNamesNothing) {
    const Mesh box = Mesh::Box();
    const Box3 bounds = box.BoundingBox();
    MeshOptions withBounds;
    withBounds.bounds = &bounds;
    struct Case {
        const char* name;
        Mat4 model;
        bool culled;
    };
    const Case cases[] = {
        {"ahead", Ahead(), false},
        {"behind the camera", Mat4::Translate({0, 0, -5}), true},
        {"far off to the side", Ahead(40), true},
        {"beyond the far plane", Mat4::Translate({0, 0, 200}), true},
        {"across the edge of the view", Ahead(2.9f), false},
        {"around the camera", Mat4::Scale({10, 10, 10}), false},
    };
    for (const Case& c : cases) {
        FrameList f;
        f.Begin(kSize, kSize);
        f.DrawMesh(box, c.model, ViewProj(), Color::White(), withBounds);
        f.End();
        EXPECT_EQ(f.culled(), c.culled ? 1 : 0) << c.name;
        EXPECT_EQ(f.items().size(), c.culled ? 0u : 1u) << c.name;
        EXPECT_EQ(f.meshes().size(), c.culled ? 0u : 1u) << c.name;
    }
    // Without bounds nothing is culled; empty meshes are not drawn at all.
    FrameList f;
    // The box behind the camera was culled when it had bounds; here it stays as the one item. The
    // empty mesh adds neither an item nor to the culled count.
    f.Begin(kSize, kSize);
    f.DrawMesh(box, Mat4::Translate({0, 0, -5}), ViewProj(), Color::White());
    f.DrawMesh(Mesh{}, Ahead(), ViewProj(), Color::White());
    f.End();
    EXPECT_EQ(f.items().size(), 1u);
    EXPECT_EQ(f.culled(), 0);
}

// The first kUnits pictures fill batch 0. Batch 1 holds the last picture, pictures[0] again and
// the plain rectangle: three quads but two units. The sprite needs the depth test and the picture
// after it does not, so each gets a batch of its own, though both use pictures[1].
TEST(FrameListTest, BatchesSampleAtMostTheirUnitsOfPicturesAndBreakAtADepthTestedSprite) {
    constexpr int kUnits = FrameList::kBatchUnits;
    std::vector<Picture> pictures;
    // Filled completely before the first draw, because growing the vector would invalidate
    // references and pointers to its pictures, such as the one the sprite options take.
    for (int i = 0; i < kUnits + 1; ++i) pictures.emplace_back(1, 1, Rgba8{uint8_t(i), 0, 0, 255});
    FrameList f;
    f.Begin(kSize, kSize);
    for (const Picture& p : pictures) f.DrawPicture(p, {0, 0, 4, 4});
    f.DrawPicture(pictures[0], {4, 4, 4, 4});  // a unit of the second batch, not the first's
    f.FillRect({0, 0, 2, 2}, Color::White());  // untextured: takes no unit
    MeshOptions sprite = SpriteOptions(&pictures[1]);
    f.DrawMesh(Mesh::Quad(), Ahead(), ViewProj(), Color::White(), sprite);  // depth tested
    f.DrawPicture(pictures[1], {0, 0, 4, 4});
    f.End();

    using K = FrameList::DrawKind;
    ASSERT_EQ(Kinds(f), (std::vector<K>{K::Batch, K::Batch, K::Batch, K::Batch}));
    const auto& d = f.draws();
    EXPECT_EQ(d[0].units, kUnits);
    EXPECT_EQ(d[0].count, uint32_t(kUnits) * 6u);
    EXPECT_EQ(d[1].units, 2);
    EXPECT_EQ(d[1].count, 3u * 6u);
    EXPECT_EQ(d[1].first, d[0].first + d[0].count);
    EXPECT_TRUE(d[2].depthTest);
    EXPECT_EQ(d[2].wraps[0], FrameList::Wrap::Repeat);  // a sprite's UVs repeat, a quad's clamp
    EXPECT_EQ(d[3].wraps[0], FrameList::Wrap::Clamp);
    EXPECT_FALSE(d[3].depthTest);
    // Pictures 0 and 1 are drawn again but not listed again. The items count calls instead: kUnits
    // + 1 pictures, then one more picture, the rectangle, the sprite and the last picture.
    EXPECT_EQ(f.pictures().size(), size_t(kUnits) + 1);
    EXPECT_EQ(f.items().size(), size_t(kUnits) + 5);
}

TEST(FrameListTest, QuadCornersUvFlipAndDroppedIndicesAreWhatTheDrawsCarry) {
    const Picture picture(4, 4, {255, 255, 255, 255});
    FrameList f;
    f.Begin(kSize, 50);
    // Turned a quarter about the origin, then moved: (x, y) to (20 - y, x).
    Mat4 turn;
    // Row 0 gives x' = 20 - y and row 1 gives y' = x, so the corner (10, 5) lands on (15, 10).
    turn.At(0, 0) = 0, turn.At(0, 1) = -1, turn.At(1, 0) = 1, turn.At(1, 1) = 0;
    turn.At(0, 3) = 20;
    f.DrawPicture(picture, {0, 0, 10, 5}, Color::White(), turn, {0.25f, 0.5f, 0.5f, 0.25f});
    f.End();
    Vec2 corners[4];
    QuadCorners({0, 0, 10, 5}, turn, corners);
    const Vec2 expected[4] = {{20, 0}, {20, 10}, {15, 10}, {15, 0}};
    // UV rectangles count v from the bottom: this one spans 0.5 to 0.75, so its top edge becomes 1
    // - 0.75 = 0.25 and its bottom edge 1 - 0.5 = 0.5.
    const float us[4] = {0.25f, 0.75f, 0.75f, 0.25f}, vs[4] = {0.25f, 0.25f, 0.5f, 0.5f};
    ASSERT_EQ(f.batchVertices().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(corners[i], expected[i]) << i;
        const auto& v = f.batchVertices()[size_t(i)];
        // Half of the 100 x 50 frame is 50 x 25, so corner 1 at (20, 10) becomes (-0.6, 0.6). The
        // unequal sides would reveal a mix-up of width and height.
        EXPECT_FLOAT_EQ(v.position[0], expected[i].x / 50 - 1) << i;  // clip space, y up
        EXPECT_FLOAT_EQ(v.position[1], 1 - expected[i].y / 25) << i;
        EXPECT_FLOAT_EQ(v.uv[0], us[i]) << i;
        EXPECT_FLOAT_EQ(v.uv[1], vs[i]) << i;  // rows top-down
        EXPECT_EQ(v.sampler[1], FrameList::kBilinear);
    }
    EXPECT_EQ(f.batchIndices(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    // A sprite with a triangle naming a vertex it does not have: that triangle goes, as the
    // rasterizer drops it.
    Mesh quad = Mesh::Quad();
    quad.indices.insert(quad.indices.end(), {0, 1, 99});
    std::vector<uint32_t> kept;
    ForEachTriangle(quad, [&](uint32_t a, uint32_t b, uint32_t c) { kept.insert(kept.end(), {a, b, c}); });
    EXPECT_EQ(kept.size(), 6u);
    // The list is used again, so the comparison with kept also shows that Begin dropped the six
    // indices of the frame before.
    f.Begin(kSize, kSize);
    f.DrawMesh(quad, Ahead(), ViewProj(), Color::White(), SpriteOptions(&picture));
    f.End();
    EXPECT_EQ(f.batchIndices(), kept);
    EXPECT_FLOAT_EQ(f.batchVertices()[0].uv[1], FlipV(quad.uvs[0].y));
}

TEST(FrameListTest, DeviceMakesEachMeshAndPictureOnceAndAgainOnlyWhenItChanges) {
    Mesh box = Mesh::Box();
    Picture picture(2, 2, {1, 2, 3, 255});
    testing_support::RecordingDevice device;
    FrameList f;
    // These names are built once, before any edit, and are expected again afterwards: changing a
    // mesh or picture in place keeps its id, and only the device's copy is made anew.
    const std::string mesh = "mesh " + std::to_string(box.id.value());
    const std::string pic = "picture " + std::to_string(picture.Id());
    // Captures by reference, so edits between calls reach the next frame. It returns what that one
    // submission made, which is why a steady frame gives an empty list.
    auto frame = [&] {
        MeshOptions textured;
        textured.texture = &picture;
        f.Begin(kSize, kSize);
        f.DrawMesh(box, Ahead(), ViewProj(), Color::White(), textured);
        f.DrawPicture(picture, {0, 0, 4, 4});
        f.DrawPicture(picture, {4, 4, 4, 4});
        f.End();
        device.Submit(f);
        return device.made;
    };
    EXPECT_EQ(frame(), (std::vector<std::string>{mesh, pic}));
    // Three uses, as the box's texture and in two quads, still name the picture once.
    EXPECT_EQ(device.last.pictures().size(), 1u);
    EXPECT_EQ(frame(), std::vector<std::string>{});  // a steady frame makes nothing
    picture.At(0, 0) = {9, 9, 9, 255};
    EXPECT_EQ(frame(), std::vector<std::string>{pic});
    box.positions.push_back({});
    EXPECT_EQ(frame(), std::vector<std::string>{mesh});
    // Neither resource has changed since the last frame, yet both must be made again, because the
    // device has let go of its own.
    device.ReleaseResources();
    EXPECT_EQ(frame(), (std::vector<std::string>{mesh, pic}));

    // A copy is another resource; a move hands its id over.
    Picture copy = picture;
    EXPECT_NE(copy.Id(), picture.Id());
    const uint64_t id = copy.Id();
    Picture moved = std::move(copy);
    EXPECT_EQ(moved.Id(), id);
    // The picture moved from must not keep the id it gave away, or two pictures would answer to
    // one device resource.
    EXPECT_NE(copy.Id(), id);
    Mesh other = box;
    EXPECT_NE(other.id.value(), box.id.value());
}

TEST(FrameListTest, TheLightIsTheFramesOwn) {
    DirectionalLight light;
    light.intensity = 0.25f;
    light.skyAmbient = light.groundAmbient = {1, 0, 0, 1};
    FrameList f;
    f.Begin(kSize, kSize, light);
    f.End();
    EXPECT_EQ(f.light(), light);
    // Begin without a light must go back to the default; otherwise the red ambient of the frame
    // before would linger in the reused list.
    f.Begin(kSize, kSize);
    EXPECT_EQ(f.light(), DirectionalLight{});
}

}  // namespace
}  // namespace rt
