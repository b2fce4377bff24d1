/*
 * Builds transform and projection matrices, then multiplies, applies and inverts them. Vectors are
 * columns: translation sits in column 3, and A * B applies B first. TRS and Ortho write only some
 * of the elements and depend on a default-constructed matrix holding identity values in the rest.
 * Results of Perspective need the divide by w that MultiplyPoint performs, while MultiplyPoint3x4
 * and MultiplyVector ignore the bottom row.
 */
#include "engine/core/Matrix4x4.h"

#include <cmath>

namespace engine {

// Scales first, then rotates, then translates. Each of the first three columns is a rotated axis
// times its scale, so q must have unit length or the axes come out distorted. For a quarter turn
// about z, q = (0, 0, 0.7071, 0.7071), column 0 becomes (0, 1, 0) * s.x: x turns into y.
Matrix4x4 Matrix4x4::TRS(Vector3 t, const Quaternion& q, Vector3 s) {
    Matrix4x4 r;
    float x = q.x, y = q.y, z = q.z, w = q.w;
    r.at(0, 0) = (1 - 2 * (y * y + z * z)) * s.x;
    r.at(1, 0) = (2 * (x * y + w * z)) * s.x;
    r.at(2, 0) = (2 * (x * z - w * y)) * s.x;
    r.at(0, 1) = (2 * (x * y - w * z)) * s.y;
    r.at(1, 1) = (1 - 2 * (x * x + z * z)) * s.y;
    r.at(2, 1) = (2 * (y * z + w * x)) * s.y;
    r.at(0, 2) = (2 * (x * z + w * y)) * s.z;
    r.at(1, 2) = (2 * (y * z - w * x)) * s.z;
    r.at(2, 2) = (1 - 2 * (x * x + y * y)) * s.z;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

// Left-handed view space (camera looks along +z) to clip space with depth -1..1.
Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
    // Each pair of bounds must differ, or its divisions are by zero. With n = 0 and f = 100 the
    // depth row is 0.02 * z - 1, taking z = 0 to -1 and z = 100 to 1.
    Matrix4x4 o;
    o.at(0, 0) = 2.0f / (r - l);
    o.at(1, 1) = 2.0f / (t - b);
    o.at(2, 2) = 2.0f / (f - n);
    o.at(0, 3) = -(r + l) / (r - l);
    o.at(1, 3) = -(t + b) / (t - b);
    o.at(2, 3) = -(f + n) / (f - n);
    return o;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float n, float f) {
    Matrix4x4 p;
    // The cotangent of half the vertical field of view: 90 degrees gives 1. Only x is divided by
    // aspect, so the vertical view stays fixed when the width changes.
    float c = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
    p.at(0, 0) = c / aspect;
    p.at(1, 1) = c;
    // These two terms give depth -1..1 after the divide by w. With n = 1 and f = 3 they are 2 and
    // -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1. With n = 0 depth would be 1 at every
    // distance, so n must be above zero.
    p.at(2, 2) = (f + n) / (f - n);
    p.at(2, 3) = -2.0f * f * n / (f - n);
    // Puts view z into w, positive ahead of the camera. The corner element is cleared so that w is
    // exactly z.
    p.at(3, 2) = 1.0f;
    p.at(3, 3) = 0.0f;
    return p;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            // Row of the left matrix times column of the right one. Sums go into a separate
            // result, so an operand may also be the target of the assignment.
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
            at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    Vector4 r = *this * Vector4(p, 1.0f);
    // A w of 0 has no finite point; the coordinates are then returned undivided.
    float w = r.w != 0.0f ? r.w : 1.0f;
    return {r.x / w, r.y / w, r.z / w};
}

// Agrees with MultiplyPoint only when the bottom row is 0, 0, 0, 1, as for TRS and Ortho, and
// saves the divide there.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// For directions and offsets: translation is left out, but scale still changes the length.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::inverse() const {
    const float* a = m;
    float inv[16];
    // Each inv element is a signed 3x3 determinant, already in transposed position, so dividing by
    // the determinant gives the inverse. This handles any 4x4 matrix, projections included, and
    // holds for row or column storage alike.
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
    // Expands along the first four stored elements, reusing the cofactors above.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // A determinant this close to zero yields the default matrix, with no error signalled. The
    // limit is absolute: a uniform scale of 1e-7 has determinant 1e-21 and falls under it, while
    // 1e-6 gives 1e-18 and is inverted.
    if (std::fabs(det) < 1e-20f) return r;
    det = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
    return r;
}

}  // namespace engine
