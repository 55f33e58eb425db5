/*
 * Holds the longer rotation and matrix routines. Rotations are turned into Euler angles or built
 * from directions by way of the three rotated axes, and Mat4::TRS uses those same axes as matrix
 * columns. Points and vectors go through the one Vec4 product, differing only in the w they pass
 * in and what they do with the w that comes out. Degenerate input mostly falls back to an identity
 * or a fixed axis instead of dividing by zero.
 */
#include "engine/base/Math.h"

namespace rt {

// Rotates the three axes and reads the angles from their components: fwd.y is -sin(ex), fwd.x and
// fwd.z give ey, and right.y and up.y give ez.
Vec3 Quat::EulerAngles() const {
    // Inverse of Ry * Rx * Rz.
    Quat q = Normalized();
    Vec3 fwd = q * Vec3::Forward();
    Vec3 up = q * Vec3::Up();
    Vec3 right = q * Vec3::Right();
    float sx = -fwd.y;
    // Rounding can push the sine slightly past 1, where asin would give NaN.
    sx = Clamp(sx, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    // Within about 0.8 degrees of straight up or down, y and z turn about nearly the same axis and
    // the atan2 arguments approach zero. The whole turn is then given to y, and z is set to 0.
    if (std::fabs(sx) < 0.9999f) {
        ey = std::atan2(fwd.x, fwd.z);
        ez = std::atan2(right.y, up.y);
    } else {
        ey = std::atan2(-right.z, right.x);
        ez = 0.0f;
    }
    auto wrap = [](float deg) {
        float r = std::fmod(deg, 360.0f);
        if (r < 0) r += 360.0f;
        // A tiny negative angle plus 360 can round to exactly 360; this keeps the result below
        // 360.
        if (r >= 360.0f) r -= 360.0f;
        return r;
    };
    return {wrap(ex * kRadToDeg), wrap(ey * kRadToDeg), wrap(ez * kRadToDeg)};
}

// Builds an orthonormal frame with f exact and up only a hint, then converts that matrix to a
// quaternion. A zero forward gives the identity.
Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() == 0) return Identity();
    Vec3 r = Cross(up, f);
    // With up parallel to f the cross product vanishes, so a fixed axis stands in. Looking
    // straight up, r becomes Right and u comes out as (0, 0, -1).
    if (r.SqrLength() < 1e-12f)
        r = Cross(Vec3::Right() * -1.0f, f).SqrLength() > 1e-12f ? Vec3::Right() : Vec3::Forward();
    r = r.Normalized();
    Vec3 u = Cross(f, r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch computes one component from a square root and divides by it, and the tests
    // choose one that is not near zero. A half turn about x has diagonal 1, -1, -1, so the trace
    // is -1 and the m00 branch runs: s = 4 and x = 1.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q.w = 0.25f * s;
        q.x = (m21 - m12) / s;
        q.y = (m02 - m20) / s;
        q.z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q.w = (m21 - m12) / s;
        q.x = 0.25f * s;
        q.y = (m01 + m10) / s;
        q.z = (m02 + m20) / s;
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q.w = (m02 - m20) / s;
        q.x = (m01 + m10) / s;
        q.y = 0.25f * s;
        q.z = (m12 + m21) / s;
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q.w = (m10 - m01) / s;
        q.x = (m02 + m20) / s;
        q.y = (m12 + m21) / s;
        q.z = 0.25f * s;
    }
    return q.Normalized();
}

// Shortest turn between two directions. The cross product carries the sine and d the cosine;
// adding 1 to d and normalizing halves the angle. From x to y gives (0, 0, 1, 1), normalized to 90
// degrees about z. A zero vector on either side gives the identity.
Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.Normalized(), b = to.Normalized();
    float d = Dot(a, b);
    if (d > 0.999999f) return Identity();
    // For opposite directions the cross product has no usable length, so a half turn is made about
    // an axis perpendicular to a. Up replaces Right when a itself lies along Right.
    if (d < -0.999999f) {
        Vec3 axis = Cross(Vec3::Right(), a);
        if (axis.SqrLength() < 1e-6f) axis = Cross(Vec3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Cross(a, b);
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quat Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping b makes the blend take the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal rotations would divide by a sine close to zero, so they are blended linearly
    // and normalized.
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .Normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// The dot product is the cosine of half the angle, hence the factor 2. Its absolute value treats q
// and -q alike, so the result lies in 0 to 180 degrees.
float Angle(Quat a, Quat b) {
    float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRadToDeg;
}

// Signed shortest turn in (-180, 180]. From 350 to 10: fmod gives -340, adding 360 gives 20.
float DeltaAngle(float current, float target) {
    float d = std::fmod(target - current, 360.0f);
    if (d < 0) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

// Scales first, then rotates, then translates. The columns are the scaled axes after rotation,
// with the translation in the last one.
Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
    Mat4 M;
    Vec3 cx = r * Vec3{s.x, 0, 0};
    Vec3 cy = r * Vec3{0, s.y, 0};
    Vec3 cz = r * Vec3{0, 0, s.z};
    M.m[0] = cx.x;
    M.m[1] = cx.y;
    M.m[2] = cx.z;
    M.m[3] = 0;
    M.m[4] = cy.x;
    M.m[5] = cy.y;
    M.m[6] = cy.z;
    M.m[7] = 0;
    M.m[8] = cz.x;
    M.m[9] = cz.y;
    M.m[10] = cz.z;
    M.m[11] = 0;
    M.m[12] = t.x;
    M.m[13] = t.y;
    M.m[14] = t.z;
    M.m[15] = 1;
    return M;
}

// Left-handed perspective: camera looks down +z, clip z in [-1, 1].
Mat4 Mat4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    Mat4 M;
    // Mat4 starts as the identity; the 1 left in the last corner would otherwise add to the clip
    // w.
    for (float& v : M.m) v = 0;
    float f = 1.0f / std::tan(fovYDeg * kDegToRad * 0.5f);
    M.At(0, 0) = f / aspect;
    M.At(1, 1) = f;
    // Together with row 3 below, this maps zNear to -1 and zFar to 1 after the divide. With 1 and
    // 3 the entries are 2 and -3: z = 1 gives -1 / 1, and z = 3 gives 3 / 3.
    M.At(2, 2) = (zFar + zNear) / (zFar - zNear);
    M.At(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    M.At(3, 2) = 1.0f;
    return M;
}

// Maps the box linearly to [-1, 1] on each axis, so the two bounds of a pair must differ. With l =
// 0 and r = 800, x = 800 gives 2 - 1 = 1. The last row stays that of the identity, so w remains 1.
Mat4 Mat4::Ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 M;
    M.At(0, 0) = 2.0f / (r - l);
    M.At(1, 1) = 2.0f / (t - b);
    M.At(2, 2) = 2.0f / (f - n);
    M.At(0, 3) = -(r + l) / (r - l);
    M.At(1, 3) = -(t + b) / (t - b);
    M.At(2, 3) = -(f + n) / (f - n);
    return M;
}

// The product applies o first, then this matrix.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 R;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += At(r, k) * o.At(k, c);
            R.At(r, c) = s;
        }
    return R;
}

Vec4 Mat4::operator*(Vec4 v) const {
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z + At(0, 3) * v.w,
            At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z + At(1, 3) * v.w,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z + At(2, 3) * v.w,
            At(3, 0) * v.x + At(3, 1) * v.y + At(3, 2) * v.z + At(3, 3) * v.w};
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    Vec4 r = *this * Vec4{p.x, p.y, p.z, 1};
    // A point with w = 0 has no finite projection; it is returned undivided.
    if (r.w == 0) return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vec3 Mat4::MultiplyPoint3x4(Vec3 p) const {
    Vec4 r = *this * Vec4{p.x, p.y, p.z, 1};
    return {r.x, r.y, r.z};
}

// The w of 0 leaves the translation out, as directions and offsets need.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
    Vec4 r = *this * Vec4{v.x, v.y, v.z, 0};
    return {r.x, r.y, r.z};
}

// Fills inv with the transposed cofactors, then divides by the determinant, which reuses four of
// them. A determinant of exactly 0 returns the identity, so the caller gets no sign that there was
// no inverse.
Mat4 Mat4::Inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 R;
    if (det == 0) return R;
    det = 1.0f / det;
    for (int i = 0; i < 16; ++i) R.m[i] = inv[i] * det;
    return R;
}

}  // namespace rt
