/*
 * Ties JSON field names to the members of the three drawable components; only the shape needs a
 * parser of its own, which returns an error text, or an empty string once the value is set.
 */
#include "engine/draw/Render.h"

#include <nlohmann/json.hpp>

namespace rt {

RT_REGISTER(MeshRenderer) {
    AddEnabledField(c);
    c.FieldFn("shape", [](MeshRenderer& m, const Json& j, LinkContext&) -> std::string {
        // Kept in the order of MeshShape, because the index found is cast to it: "capsule" is at
        // 2, MeshShape::Capsule.
        static const char* names[] = {"box", "sphere", "capsule", "cylinder", "plane", "quad"};
        if (!j.is_string()) return "expected one of box, sphere, capsule, cylinder, plane, quad";
        for (int i = 0; i < 6; ++i)
            if (j.get<std::string>() == names[i]) {
                m.shape = MeshShape(i);
                return {};
            }
        // Matching is exact, so "Box" ends here too, and the shape keeps its earlier value.
        return "expected one of box, sphere, capsule, cylinder, plane, quad";
    });
    c.Field("color", &MeshRenderer::color);
    c.Field("lit", &MeshRenderer::lit);
    c.Field("texture", &MeshRenderer::texture);
}

RT_REGISTER(BlobShadow) {
    AddEnabledField(c);
    c.Field("size", &BlobShadow::size);
    c.Field("ground", &BlobShadow::ground);
    c.Field("rest", &BlobShadow::rest);
}

RT_REGISTER(SpriteRenderer) {
    AddEnabledField(c);
    c.Field("sprite", &SpriteRenderer::sprite);
    c.Field("color", &SpriteRenderer::color);
    c.Field("size", &SpriteRenderer::size);
    c.Field("sortingOrder", &SpriteRenderer::sortingOrder);
}

}  // namespace rt
